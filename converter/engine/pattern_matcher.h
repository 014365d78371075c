#pragma once
// Finds many texts in one pass over an address (Aho-Corasick over bytes), keeping only
// matches that start on a character boundary, as every search of address text must.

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
  std::vector<std::int32_t> next_;      // state * 256 + byte -> state (a complete automaton)
  std::vector<std::int32_t> output_;    // state -> pattern ending here, or kNone
  std::vector<std::int32_t> dictLink_;  // state -> nearest suffix state with an output, or kNone
  std::vector<std::size_t> lengths_;    // pattern id -> length in bytes
};

}  // namespace soranix
