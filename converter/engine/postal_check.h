#pragma once
// Does an address start the way today's postal addresses do? A rewritten address must
// start with a current prefecture (or none), a current municipality of it (with or
// without its county) and a current town area of that municipality (or any text, for a
// municipality without areas). Exact and character-aware; "ヶ" and "ケ" count as one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/postal_areas.h"

namespace soranix {

enum class PostalCheckResult {
  Current,              // prefecture (or none), municipality and area are today's
  UnknownMunicipality,  // no current municipality follows the prefecture (or starts the address)
  UnknownArea,          // the municipality is today's, the text after it starts no current area
};

class PostalCheck {
 public:
  explicit PostalCheck(const PostalAreas& areas);

  // `address` is the three address parts written together, Shift-JIS.
  PostalCheckResult Check(std::string_view address) const;

  std::size_t MunicipalityCount() const { return municipalities_.size(); }

 private:
  struct Municipality {
    std::uint32_t prefecture;
    bool numberFollows;
    bool anyText;  // no areas in the postal data: whatever follows the name is fine
  };
  bool StartsWithArea(std::uint32_t municipality, std::string_view rest) const;
  bool StartsWithAreaName(std::uint32_t municipality, std::string_view rest) const;

  std::vector<std::string> prefectures_;
  std::vector<Municipality> municipalities_;
  // Every form of every municipality -> the municipalities written so.
  std::unordered_map<std::string, std::vector<std::uint32_t>> byForm_;
  // The municipality's number (4 bytes) followed by the area name.
  std::unordered_set<std::string> areas_;
  std::size_t longestForm_ = 0;
  std::size_t longestArea_ = 0;
};

struct PostalCheckFile {
  std::shared_ptr<const PostalCheck> check;  // null when the index could not be read
  std::string error;                         // names the file when it could not be read
};

// The index beside the running executable, read at the first call and kept after that.
PostalCheckFile SharedPostalCheck();

// "ヶ" written as "ケ", "ヵ" as "カ", so that both spellings of a place compare equal.
std::string FoldPlaceName(std::string_view text);

}  // namespace soranix
