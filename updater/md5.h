#pragma once
// MD5 message digest (RFC 1321), used to check fetched files against the digests that the
// update information gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tornel {

using MD5Digest = std::array<std::uint8_t, 16>;

// One MD5 computation: start (construction), add buffers, finish.
class MD5Context {
 public:
  MD5Context();
  void Add(const void* data, std::size_t length);
  // Pads the message and returns the digest; the context is spent afterwards.
  MD5Digest Finish();

 private:
  void Transform(const std::uint8_t block[64]);

  std::array<std::uint32_t, 4> state_;
  std::uint64_t bitCount_ = 0;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
};

MD5Digest ComputeMD5(const void* data, std::size_t length);

// The digest of a file's whole content, read once through a read-only mapping. An empty
// file gives the digest of empty input; nothing when the file cannot be opened or read.
std::optional<MD5Digest> ComputeFileMD5(const std::string& path);

// 32 lower-case hexadecimal digits, high four bits first.
std::string MD5ToHex(const MD5Digest& digest);

}  // namespace tornel
