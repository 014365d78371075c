#include "engine/postal_check.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/rewrite.h"
#include "text/sjis.h"

namespace soranix {

namespace {

// Shift-JIS: ヶ 83 96 -> ケ 83 50, ヵ 83 95 -> カ 83 4A.
constexpr unsigned char kSmallKe = 0x96;
constexpr unsigned char kSmallKa = 0x95;

std::string AreaKey(std::uint32_t municipality, std::string_view area) {
  std::string key(sizeof municipality, '\0');
  std::memcpy(key.data(), &municipality, sizeof municipality);
  key.append(area);
  return key;
}

bool StartsWithNumber(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] >= '0' && text[0] <= '9') return true;
  static const std::string kNumerals = sjis::Literal("０１２３４５６７８９一二三四五六七八九十〇");
  return text.size() >= 2 && sjis::CharLength(text, 0) == 2 && sjis::Find(kNumerals, text.substr(0, 2)) != sjis::npos;
}

bool IsKana(std::string_view text) {
  if (text.size() < 2 || sjis::CharLength(text, 0) != 2) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto trail = static_cast<unsigned char>(text[1]);
  return (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) ||  // ぁ-ん
         (lead == 0x83 && trail >= 0x40 && trail <= 0x96);    // ァ-ヶ
}

// Whether the character at the start of text could go on with a place name: a kanji or
// kana other than those that start a lot number or a label after the area (一, 甲, イ, 番,
// 丁目, 字, 第…地割, 無番地, a kana lot letter such as ソ or は before its number), or a
// repeat mark. The area must end where its name ends: 竜王 is a current area of 甲斐市,
// 竜王篠原 is not.
bool ContinuesName(std::string_view text) {
  if (text.empty() || sjis::CharLength(text, 0) != 2) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto trail = static_cast<unsigned char>(text[1]);
  static const std::string kLotStarts = sjis::Literal("一二三四五六七八九十〇百千甲乙丙丁番字第地号イロハニホヘトチリヌルヲ");
  static const std::string kNoLot = sjis::Literal("無番地");
  static const std::string kWideDash = sjis::Literal("－");
  if (sjis::Find(kLotStarts, text.substr(0, 2)) != sjis::npos) return false;
  if (text.starts_with(kNoLot)) return false;
  // Lots are lettered with every kana (ヤ123, ソ-4, は23), the iroha order being only the
  // commonest; a kana followed by more name is a name (篠原ニュータウン).
  const std::string_view next = IsKana(text) ? text.substr(2) : std::string_view();
  if (StartsWithNumber(next) || next.starts_with("-") || next.starts_with(kWideDash)) return false;
  if (lead == 0x81) return trail >= 0x52 && trail <= 0x59 && trail != 0x56;  // ヽヾゝゞ仝々〆, not 〃
  if (lead == 0x82) return trail >= 0x9F;                                    // hiragana
  if (lead == 0x83) return trail <= 0x96;                                    // katakana
  return (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) || (lead >= 0xED && lead <= 0xEE) ||
         (lead >= 0xFA && lead <= 0xFC);  // kanji, with the NEC and IBM extensions
}

// Every prefix of text that ends on a character boundary, up to `longest` bytes, longest last.
template <typename Visit>
bool AnyPrefix(std::string_view text, std::size_t longest, Visit visit) {
  for (std::size_t end = 0; end < text.size() && end < longest;) {
    end += sjis::CharLength(text, end);
    if (end <= longest && visit(text.substr(0, end))) return true;
  }
  return false;
}

}  // namespace

std::string FoldPlaceName(std::string_view text) {
  std::string folded(text);
  for (std::size_t p = 0; p < folded.size(); p += sjis::CharLength(folded, p)) {
    if (sjis::CharLength(folded, p) != 2 || static_cast<unsigned char>(folded[p]) != 0x83) continue;
    const auto trail = static_cast<unsigned char>(folded[p + 1]);
    if (trail == kSmallKe) folded[p + 1] = static_cast<char>(0x50);
    if (trail == kSmallKa) folded[p + 1] = static_cast<char>(0x4A);
  }
  return folded;
}

PostalCheck::PostalCheck(const PostalAreas& areas) {
  for (const PostalPrefecture& prefecture : areas.prefectures) {
    const auto prefectureNumber = static_cast<std::uint32_t>(prefectures_.size());
    prefectures_.push_back(FoldPlaceName(prefecture.name));
    for (const PostalMunicipality& municipality : prefecture.municipalities) {
      const auto number = static_cast<std::uint32_t>(municipalities_.size());
      municipalities_.push_back({prefectureNumber, municipality.numberFollows,
                                 municipality.areas.empty() && !municipality.numberFollows, municipality.areas});
      for (const std::string& form : municipality.forms) {
        std::string folded = FoldPlaceName(form);
        longestForm_ = std::max(longestForm_, folded.size());
        auto& holders = byForm_[std::move(folded)];
        if (holders.empty() || holders.back() != number) holders.push_back(number);
      }
      for (const std::string& area : municipality.areas) {
        longestArea_ = std::max(longestArea_, area.size());
        areas_.insert(AreaKey(number, FoldPlaceName(area)));
      }
    }
  }
}

template <typename Visit>
bool PostalCheck::VisitMunicipalities(std::string_view folded, Visit visit) const {
  std::string_view rest = folded;
  std::uint32_t prefecture = UINT32_MAX;  // none: a municipality of any prefecture
  for (std::uint32_t p = 0; p < prefectures_.size(); ++p) {
    if (rest.starts_with(prefectures_[p])) {
      prefecture = p;
      rest.remove_prefix(prefectures_[p].size());
      break;
    }
  }
  const std::size_t head = folded.size() - rest.size();
  return AnyPrefix(rest, longestForm_, [&](std::string_view form) {
    const auto found = byForm_.find(std::string(form));
    if (found == byForm_.end()) return false;
    for (const std::uint32_t municipality : found->second) {
      if (prefecture != UINT32_MAX && municipalities_[municipality].prefecture != prefecture) continue;
      if (visit(municipality, head + form.size())) return true;
    }
    return false;
  });
}

PostalCheckResult PostalCheck::Check(std::string_view address) const {
  const std::string folded = FoldPlaceName(address);
  bool municipalityFound = false;
  const bool current = VisitMunicipalities(folded, [&](std::uint32_t municipality, std::size_t end) {
    municipalityFound = true;
    return StartsWithArea(municipality, std::string_view(folded).substr(end));
  });
  if (current) return PostalCheckResult::Current;
  return municipalityFound ? PostalCheckResult::UnknownArea : PostalCheckResult::UnknownMunicipality;
}

PostalReview ReviewNewAddress(const PostalCheck& check, const AddressParts& address, std::string_view oldName2,
                              bool hasAlternatives) {
  PostalReview review;
  review.check = check.Check(address[0] + address[1] + address[2]);
  if (review.check == PostalCheckResult::UnknownArea && !hasAlternatives) {
    review.todaysAddresses = check.Candidates(address, oldName2, kTodaysAddressLimit);
  }
  return review;
}

PostalCheckFile SharedPostalCheck() {
  // The window's run asks for it on its own thread, the window's review on the window's.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  static std::shared_ptr<const PostalCheck> shared;
  if (shared) return shared;
  const Result<PostalAreas> areas = LoadPostalAreas();
  if (!areas) return Failure{areas.error()};
  shared = std::make_shared<const PostalCheck>(*areas);
  return shared;
}

namespace {

// The label 大字 or 字 at the start of text, or none.
std::size_t LabelLength(std::string_view text) {
  for (const std::string& label : {OazaLabel(), AzaLabel()}) {
    if (text.starts_with(label)) return label.size();
  }
  return 0;
}

bool EndsWithWhole(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.ends_with(end) && sjis::IsCharBoundary(text, text.size() - end.size());
}

}  // namespace

bool PostalCheck::StartsWithArea(std::uint32_t municipality, std::string_view rest) const {
  const Municipality& m = municipalities_[municipality];
  if (m.anyText) return true;
  if (m.numberFollows && StartsWithNumber(rest)) return true;
  if (StartsWithAreaName(municipality, rest)) return true;
  // The postal data leave out the labels 大字 and 字 that many addresses still write: before
  // the area (大字篠原), or inside it after the former town's name that the area keeps
  // (御津大字野々口 for 御津野々口, 八尾町大字福島 for 八尾町福島).
  if (const std::size_t label = LabelLength(rest); label > 0 && StartsWithAreaName(municipality, rest.substr(label))) {
    return true;
  }
  for (const std::string& label : {OazaLabel(), AzaLabel()}) {
    for (std::size_t at = sjis::Find(rest, label, 1); at != sjis::npos && at < longestArea_;
         at = sjis::Find(rest, label, at + label.size())) {
      std::string joined(rest.substr(0, at));
      joined.append(rest.substr(at + label.size()));
      if (StartsWithAreaName(municipality, joined, at)) return true;
    }
  }
  return false;
}

bool PostalCheck::StartsWithAreaName(std::uint32_t municipality, std::string_view rest, std::size_t longerThan) const {
  std::string key = AreaKey(municipality, {});
  const std::size_t head = key.size();
  return AnyPrefix(rest, longestArea_, [&](std::string_view name) {
    if (name.size() <= longerThan) return false;
    key.resize(head);
    key.append(name);
    return areas_.contains(key) && !ContinuesName(rest.substr(name.size()));
  });
}

std::vector<AddressParts> PostalCheck::Candidates(const AddressParts& address, std::string_view formerTown,
                                                  std::size_t limit) const {
  const std::string joined = address[0] + address[1] + address[2];
  const std::string folded = FoldPlaceName(joined);  // same length: folding swaps trail bytes
  const std::string former = FoldPlaceName(formerTown);
  std::vector<AddressParts> found;
  std::unordered_set<std::string> seen;
  // The address with the joined bytes [from, to) replaced by area, if that stays in one part
  // and passes the check.
  const auto offer = [&](std::size_t from, std::size_t to, const std::string& area) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < address.size(); start += address[k].size(), ++k) {
      const std::size_t end = start + address[k].size();
      const bool inside = from < end || (from == joined.size() && from == end && !address[k].empty());
      if (from < start || !inside) continue;
      if (to > end) return;
      AddressParts parts = address;
      parts[k].replace(from - start, to - from, area);
      const std::string candidate = parts[0] + parts[1] + parts[2];
      if (Check(candidate) == PostalCheckResult::Current && seen.insert(candidate).second) found.push_back(parts);
      return;
    }
  };
  VisitMunicipalities(folded, [&](std::uint32_t municipality, std::size_t end) {
    const Municipality& m = municipalities_[municipality];
    const std::size_t nameStart = end + LabelLength(std::string_view(folded).substr(end));
    std::size_t nameEnd = nameStart;
    while (nameEnd < folded.size() && ContinuesName(std::string_view(folded).substr(nameEnd))) {
      nameEnd += sjis::CharLength(folded, nameEnd);
    }
    const std::string name = folded.substr(nameStart, nameEnd - nameStart);
    static const std::string kTownSuffixes[] = {sjis::Literal("町"), sjis::Literal("村")};
    for (const std::string& area : m.areas) {
      if (found.size() >= limit) return true;
      const std::string foldedArea = FoldPlaceName(area);
      const bool endsWithName = !name.empty() && EndsWithWhole(foldedArea, name);
      const bool addsSuffix = !name.empty() && std::ranges::any_of(kTownSuffixes, [&](const std::string& suffix) {
        return foldedArea.size() == name.size() + suffix.size() && foldedArea.starts_with(name) && foldedArea.ends_with(suffix);
      });
      if (endsWithName || addsSuffix) offer(end, nameEnd, area);
      if (found.size() < limit && !former.empty() && EndsWithWhole(foldedArea, former)) offer(end, end, area);
    }
    return found.size() >= limit;
  });
  return found;
}

}  // namespace soranix
