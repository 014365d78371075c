/*
 * Hashes bytes in words of eight and builds a file's fingerprint from its size, modification time
 * and hash. ContentHash::Add mixes in full words and keeps up to seven left-over bytes in the tail
 * for the next call to complete. Value works on a copy of the state, so more bytes may be added
 * after it.
 */
#include "text/file_fingerprint.h"

#include <algorithm>
#include <cstring>

namespace soranix {

namespace {

// The primes and the final mix of xxHash64, one lane.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// r must lie between 1 and 63, since a shift by 64 is undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t Word(const unsigned char* p) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];  // little endian on every machine
  return word;
}

}  // namespace

void ContentHash::Round(std::uint64_t word) {
  state_ ^= Rotl(word * kPrime2, 31) * kPrime1;
  state_ = Rotl(state_, 27) * kPrime1 + kPrime3;
}

void ContentHash::Add(std::string_view bytes) {
  length_ += bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  if (tailSize_ > 0) {
    // With 5 bytes in the tail and 10 new ones, 3 complete the word and the other 7 become the new
    // tail.
    const std::size_t take = std::min(left, 8 - tailSize_);
    std::memcpy(tail_ + tailSize_, p, take);
    tailSize_ += take;
    p += take;
    left -= take;
    if (tailSize_ < 8) return;
    Round(Word(tail_));
    tailSize_ = 0;
  }
  for (; left >= 8; p += 8, left -= 8) Round(Word(p));
  std::memcpy(tail_, p, left);
  tailSize_ = left;
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t h = state_ + length_;
  for (std::size_t i = 0; i < tailSize_; ++i) h = Rotl(h ^ (tail_[i] * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

Status ReadFingerprinted(const std::string& path, std::string& bytes, FileFingerprint& fingerprint) {
  // Cleared before the read, so that a failure leaves no bytes, size or hash of an earlier file.
  fingerprint = {};
  bytes.clear();
  Result<std::string> read = ReadWholeFile(path, &fingerprint.modifiedNs);
  if (!read) return read.status();
  bytes = std::move(read).value();
  ContentHash hash;
  hash.Add(bytes);
  // Size and hash both come from the bytes in memory, so they describe the same content even if
  // the file changes meanwhile.
  fingerprint.size = bytes.size();
  fingerprint.hash = hash.Value();
  return {};
}

std::optional<FileFingerprint> FingerprintOf(const std::string& path) {
  std::string bytes;
  FileFingerprint fingerprint;
  if (!ReadFingerprinted(path, bytes, fingerprint)) return std::nullopt;
  return fingerprint;
}

}  // namespace soranix
