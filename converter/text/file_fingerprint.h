#pragma once
// What a file was when it was read: its size, its modification time and a hash of its bytes.
// Loading takes it while it reads the file anyway; writing back compares it before it trusts
// the file to be the one whose lines the results name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/file_read.h"

namespace soranix {

// A fast 64-bit hash of a stream of bytes, the same however the stream is cut into pieces.
// It tells an edited file from the one that was read; it is no defence against an attacker.
class ContentHash {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  void Round(std::uint64_t word);

  std::uint64_t state_ = 0x27D4EB2F165667C5ull;
  std::uint64_t length_ = 0;
  unsigned char tail_[8] = {};
  std::size_t tailSize_ = 0;
};

struct FileFingerprint {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // the modification time, in nanoseconds since the epoch
  std::uint64_t hash = 0;
  bool operator==(const FileFingerprint&) const = default;
};

// Reads a whole file into `bytes` (ReadWholeFile) and takes its fingerprint; after a failure
// `bytes` is empty.
Status ReadFingerprinted(const std::string& path, std::string& bytes, FileFingerprint& fingerprint);

// The fingerprint of a file as it is now; nothing when it cannot be read.
std::optional<FileFingerprint> FingerprintOf(const std::string& path);

}  // namespace soranix
