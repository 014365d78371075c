#pragma once
// MD5 message digest (RFC 1321), used to check fetched files against the digests that the
// update information gives. The digest itself is Qt's (QCryptographicHash).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tornel {

using MD5Digest = std::array<std::uint8_t, 16>;

MD5Digest ComputeMD5(const void* data, std::size_t length);

// The digest of a file's whole content, read once through a read-only mapping. An empty
// file gives the digest of empty input; nothing when the file cannot be opened or read.
std::optional<MD5Digest> ComputeFileMD5(const std::string& path);

// 32 lower-case hexadecimal digits, high four bits first.
std::string MD5ToHex(const MD5Digest& digest);

}  // namespace tornel
