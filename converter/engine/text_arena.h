#pragma once
// Texts of many rows kept in blocks of their own, each entry's bytes together: a million rows
// cost their bytes and one number each, and growing never copies what is already in.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace soranix {

class TextArena {
 public:
  // Where an entry lies: its block in the high half, its place in the block in the low one.
  using Offset = std::uint64_t;

  // Room for an entry of `bytes` bytes, in one block; its offset is set to where it lies.
  char* Allocate(std::size_t bytes, Offset& at) {
    if (blocks_.empty() || blockSize_ - used_ < bytes) {
      blockSize_ = bytes > kBlockBytes ? bytes : kBlockBytes;
      blocks_.push_back(std::unique_ptr<char[]>(new char[blockSize_]));  // written before it is read
      used_ = 0;
    }
    at = (static_cast<Offset>(blocks_.size() - 1) << 32) | used_;
    char* room = blocks_.back().get() + used_;
    used_ += bytes;
    return room;
  }
  Offset Add(std::string_view bytes) {
    Offset at = 0;
    char* room = Allocate(bytes.size(), at);
    if (!bytes.empty()) std::memcpy(room, bytes.data(), bytes.size());
    return at;
  }
  // The entry's first byte; `at` must come from Allocate or Add.
  const char* Data(Offset at) const { return blocks_[static_cast<std::size_t>(at >> 32)].get() + (at & 0xFFFFFFFFu); }
  std::size_t Blocks() const { return blocks_.size(); }
  // Takes the blocks of `other` after its own, without copying them: an offset `at` of
  // `other` is Moved(at, shift) here, with the shift this returns.
  std::size_t Adopt(TextArena&& other) {
    other.ShrinkLastBlock();
    const std::size_t shift = blocks_.size();
    for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
    other.Clear();
    used_ = blockSize_;  // the next entry starts a block of its own
    return shift;
  }
  static Offset Moved(Offset at, std::size_t shift) { return at + (static_cast<Offset>(shift) << 32); }
  // Gives up the room left in the last block: for an arena that takes no more entries.
  void ShrinkLastBlock() {
    if (blocks_.empty() || used_ == blockSize_) return;
    auto exact = std::unique_ptr<char[]>(new char[used_ > 0 ? used_ : 1]);
    std::memcpy(exact.get(), blocks_.back().get(), used_);
    blocks_.back() = std::move(exact);
    blockSize_ = used_;
  }
  void Clear() {
    blocks_.clear();
    blockSize_ = used_ = 0;
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockSize_ = 0;
  std::size_t used_ = 0;
};

// An entry's lengths are written before its texts, 7 bits a byte, the high bit set on every
// byte but the last: most take one byte.
inline std::size_t LengthBytes(std::size_t length) {
  std::size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}
inline void PutLength(char*& at, std::size_t length) {
  for (; length >= 0x80; length >>= 7) *at++ = static_cast<char>((length & 0x7F) | 0x80);
  *at++ = static_cast<char>(length);
}
inline void PutLength(std::string& out, std::size_t length) {
  for (; length >= 0x80; length >>= 7) out += static_cast<char>((length & 0x7F) | 0x80);
  out += static_cast<char>(length);
}
inline std::size_t TakeLength(const char*& at) {
  std::size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    length |= std::size_t{byte & 0x7Fu} << shift;
    if (!(byte & 0x80)) return length;
  }
}

}  // namespace soranix
