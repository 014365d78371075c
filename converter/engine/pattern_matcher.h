#pragma once
// Finds many texts in one pass over an address (Aho-Corasick over bytes), keeping only
// matches that start on a character boundary, as every search of address text must.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soranix {

class PatternMatcher {
 public:
  // Empty patterns are ignored; equal patterns share one id (the first one's).
  explicit PatternMatcher(const std::vector<std::string>& patterns);

  // The ids of the patterns that occur in `text`, each once, in no particular order.
  void Find(std::string_view text, std::vector<std::uint32_t>& found) const;

 private:
  static constexpr std::int32_t kNone = -1;
  // The trie's child of `state` by `byte`, or kNone.
  std::int32_t Child(std::int32_t state, unsigned char byte) const;
  // Where the automaton goes from `state` on `byte`, following failure links.
  std::int32_t Next(std::int32_t state, unsigned char byte) const;

  std::array<std::int32_t, 256> rootNext_{};  // the root's children (0: none), its many bytes at once
  std::vector<std::uint32_t> edgeStart_;      // state -> its first edge; one past the last state at the end
  std::vector<unsigned char> edgeBytes_;      // edges of each state, sorted by byte
  std::vector<std::int32_t> edgeTargets_;
  std::vector<std::int32_t> fail_;      // state -> longest proper suffix state
  std::vector<std::int32_t> output_;    // state -> pattern ending here, or kNone
  std::vector<std::int32_t> dictLink_;  // state -> nearest suffix state with an output, or kNone
  std::vector<std::size_t> lengths_;    // pattern id -> length in bytes
};

}  // namespace soranix
