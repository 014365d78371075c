#include "engine/postal_check.h"

#include <cstring>

#include "settings/sjis.h"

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

// Whether the character at the start of text could go on with a place name: a kanji or
// kana other than those that start a lot number or a label after the area (一, 甲, イ, 番,
// 丁目, 字, 第…地割), or a repeat mark. The area must end where its name ends: 竜王 is
// a current area of 甲斐市, 竜王篠原 is not.
bool ContinuesName(std::string_view text) {
  if (text.empty() || sjis::CharLength(text, 0) != 2) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto trail = static_cast<unsigned char>(text[1]);
  static const std::string kLotStarts = sjis::Literal("一二三四五六七八九十〇百千甲乙丙丁番字第地号イロハニホヘトチリヌルヲ");
  if (sjis::Find(kLotStarts, text.substr(0, 2)) != sjis::npos) return false;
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
      municipalities_.push_back(
          {prefectureNumber, municipality.numberFollows, municipality.areas.empty() && !municipality.numberFollows});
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

PostalCheckResult PostalCheck::Check(std::string_view address) const {
  const std::string folded = FoldPlaceName(address);
  std::string_view rest = folded;
  std::uint32_t prefecture = UINT32_MAX;  // none: a municipality of any prefecture
  for (std::uint32_t p = 0; p < prefectures_.size(); ++p) {
    if (rest.starts_with(prefectures_[p])) {
      prefecture = p;
      rest.remove_prefix(prefectures_[p].size());
      break;
    }
  }
  bool municipalityFound = false;
  const bool current = AnyPrefix(rest, longestForm_, [&](std::string_view form) {
    const auto found = byForm_.find(std::string(form));
    if (found == byForm_.end()) return false;
    for (const std::uint32_t municipality : found->second) {
      if (prefecture != UINT32_MAX && municipalities_[municipality].prefecture != prefecture) continue;
      municipalityFound = true;
      if (StartsWithArea(municipality, rest.substr(form.size()))) return true;
    }
    return false;
  });
  if (current) return PostalCheckResult::Current;
  return municipalityFound ? PostalCheckResult::UnknownArea : PostalCheckResult::UnknownMunicipality;
}

PostalCheckFile SharedPostalCheck() {
  static std::shared_ptr<const PostalCheck> shared;
  if (shared) return {shared, {}};
  const PostalAreas areas = LoadPostalAreas();
  if (!areas.ok()) return {nullptr, areas.error};
  shared = std::make_shared<const PostalCheck>(areas);
  return {shared, {}};
}

bool PostalCheck::StartsWithArea(std::uint32_t municipality, std::string_view rest) const {
  const Municipality& m = municipalities_[municipality];
  if (m.anyText) return true;
  if (m.numberFollows && StartsWithNumber(rest)) return true;
  if (StartsWithAreaName(municipality, rest)) return true;
  // The postal data leave out the labels 大字 and 字 that many addresses still write.
  static const std::string kOaza = sjis::Literal("大字");
  static const std::string kAza = sjis::Literal("字");
  for (const std::string& label : {kOaza, kAza}) {
    if (rest.starts_with(label) && StartsWithAreaName(municipality, rest.substr(label.size()))) return true;
  }
  return false;
}

bool PostalCheck::StartsWithAreaName(std::uint32_t municipality, std::string_view rest) const {
  std::string key = AreaKey(municipality, {});
  const std::size_t head = key.size();
  return AnyPrefix(rest, longestArea_, [&](std::string_view name) {
    key.resize(head);
    key.append(name);
    return areas_.contains(key) && !ContinuesName(rest.substr(name.size()));
  });
}

}  // namespace soranix
