#pragma once
// Does an address start the way today's postal addresses do? A rewritten address must
// start with a current prefecture (or none), a current municipality of it (with or
// without its county) and a current town area of that municipality (or any text, for a
// municipality without areas). Exact and character-aware; "ヶ" and "ケ" count as one.
//
// What addresses write that the postal data leave out is let through: the labels 大字 and
// 字 before the area or inside it (御津大字野々口 for the area 御津野々口), and after the
// area a 字 name, a lot letter (甲, イ, ソ, は followed by a number) or 無番地. Any other
// name right after an area means the area is not today's (竜王篠原 is no area of 甲斐市).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/rewrite.h"
#include "mergerlist/postal_areas.h"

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

  // Today's addresses that a refused address may have meant, at most `limit`, each one
  // the check lets through, in the order of the postal data:
  //  - the name right after the municipality (and its label) replaced by an area of that
  //    municipality that ends with it or adds 町 or 村 to it (前橋市大字鼻毛石 -> 前橋市鼻毛石町,
  //    岡山市北区野々口 -> 岡山市北区御津野々口);
  //  - an area that ends with `formerTown` inserted after the municipality, for the town
  //    that a merger turned into an area (新町 of 多野郡新町: 高崎市1080 -> 高崎市新町1080).
  // Every other byte stays in its part; a name that runs over two parts is left alone.
  std::vector<AddressParts> Candidates(const AddressParts& address, std::string_view formerTown, std::size_t limit) const;

  std::size_t MunicipalityCount() const { return municipalities_.size(); }

 private:
  struct Municipality {
    std::uint32_t prefecture;
    bool numberFollows;
    bool anyText;                    // no areas in the postal data: whatever follows the name is fine
    std::vector<std::string> areas;  // as the postal data write them, for the candidates
  };
  // Calls visit(municipality, bytes before the text after its name) for every current
  // municipality the folded address starts with; stops at the first visit that says true.
  template <typename Visit>
  bool VisitMunicipalities(std::string_view folded, Visit visit) const;
  bool StartsWithArea(std::uint32_t municipality, std::string_view rest) const;
  // `longerThan`: the area must be longer than that many bytes.
  bool StartsWithAreaName(std::uint32_t municipality, std::string_view rest, std::size_t longerThan = 0) const;

  std::vector<std::string> prefectures_;
  std::vector<Municipality> municipalities_;
  // Every form of every municipality -> the municipalities written so.
  std::unordered_map<std::string, std::vector<std::uint32_t>> byForm_;
  // The municipality's number (4 bytes) followed by the area name.
  std::unordered_set<std::string> areas_;
  std::size_t longestForm_ = 0;
  std::size_t longestArea_ = 0;
};

// The check, or an error that names the file when the index could not be read.
using PostalCheckFile = Result<std::shared_ptr<const PostalCheck>>;

// What the check says of a converted address that a run lists, and today's addresses it
// offers for it: none when the address passes, when the municipality is not today's, or
// when the row has alternatives of its own. The conversion run and the merger list's replay
// both decide by this, so that the list's evaluation sees the marks the user sees.
struct PostalReview {
  PostalCheckResult check = PostalCheckResult::Current;
  std::vector<AddressParts> todaysAddresses;  // at most kTodaysAddressLimit
};
inline constexpr std::size_t kTodaysAddressLimit = 8;  // a short menu; the user can still type
// `oldName2`: the second old name of the record that made the address (the merged town).
PostalReview ReviewNewAddress(const PostalCheck& check, const AddressParts& address, std::string_view oldName2,
                              bool hasAlternatives);

// The index beside the running executable, read at the first call and kept after that.
PostalCheckFile SharedPostalCheck();

// "ヶ" written as "ケ", "ヵ" as "カ", so that both spellings of a place compare equal.
std::string FoldPlaceName(std::string_view text);

}  // namespace soranix
