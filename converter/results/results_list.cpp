#include "results/results_list.h"

#include <algorithm>

#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

ResultMark MarkFor(bool hasAlternatives, const std::string& oldName1, const AddressParts& oldAddress) {
  if (hasAlternatives) return ResultMark::rmHasAlternatives;
  if (!oldName1.empty() && !sjis::Contains(oldAddress[0] + oldAddress[1] + oldAddress[2], oldName1)) {
    return ResultMark::rmOldNameMissing;
  }
  return ResultMark::rmNone;
}

void ResultsList::Append(ConversionResult result) {
  rows_.push_back(std::make_unique<ConversionResult>(std::move(result)));
  if (observer_.appended) observer_.appended(rows_.size() - 1);
}

void ResultsList::Reset() {
  rows_.clear();
  source_ = {};
  if (observer_.reset) observer_.reset();
}

void ResultsList::Exclude(std::size_t row) {
  if (row >= rows_.size()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  if (observer_.removed) observer_.removed(row);
}

void ResultsList::Insert(std::size_t row, ConversionResult result) {
  row = std::min(row, rows_.size());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), std::make_unique<ConversionResult>(std::move(result)));
  if (observer_.inserted) observer_.inserted(row);
}

void ResultsList::SetNewAddress(std::size_t row, const AddressParts& parts) {
  if (row >= rows_.size()) return;
  rows_[row]->NewAddress = parts;
  if (observer_.changed) observer_.changed(row);
}

std::optional<AddressParts> AlternativeParts(std::string_view commaText) {
  const auto parts = SplitCommaText(commaText);
  if (parts.size() < 2) return std::nullopt;
  return AddressParts{parts[0], parts[1], parts.size() > 2 ? parts[2] : std::string()};
}

bool ResultsList::ApplyAlternative(std::size_t row, const std::string& commaText) {
  const auto parts = AlternativeParts(commaText);
  if (!parts || row >= rows_.size()) return false;
  SetNewAddress(row, *parts);
  return true;
}

void ResultsList::Replace(std::size_t row, ConversionResult result) {
  if (row >= rows_.size()) return;
  *rows_[row] = std::move(result);
  if (observer_.changed) observer_.changed(row);
}

void SetAddressCheck(ConversionResult& result, PostalCheckResult check) {
  if (LeftUnchanged(result.Mark)) return;
  result.AddressCheck = check;
  if (check == PostalCheckResult::Current) {
    if (result.Mark == ResultMark::rmNotCurrentAddress) result.Mark = result.MarkBeforeCheck;
    return;
  }
  if (result.Mark == ResultMark::rmHasAlternatives || result.Mark == ResultMark::rmNotCurrentAddress) return;
  result.MarkBeforeCheck = result.Mark;
  result.Mark = ResultMark::rmNotCurrentAddress;
}

void OfferTodaysAddresses(ConversionResult& result, const std::vector<AddressParts>& addresses) {
  if (addresses.empty() || result.Alternatives) return;
  std::vector<std::string> alternatives{JoinCommaText({result.NewAddress.begin(), result.NewAddress.end()})};
  for (const AddressParts& address : addresses) alternatives.push_back(JoinCommaText({address.begin(), address.end()}));
  result.Alternatives = std::move(alternatives);
}

void ResultsList::MarkNotCurrent(std::size_t row, PostalCheckResult why) {
  if (row >= rows_.size() || why == PostalCheckResult::Current) return;
  SetAddressCheck(*rows_[row], why);
  if (observer_.changed) observer_.changed(row);
}

void ResultsList::OfferTodaysAddresses(std::size_t row, const std::vector<AddressParts>& addresses) {
  if (row >= rows_.size() || addresses.empty() || rows_[row]->Alternatives) return;
  soranix::OfferTodaysAddresses(*rows_[row], addresses);
  if (observer_.changed) observer_.changed(row);
}

std::array<std::vector<std::string>, 3> AlternativeChoices(const ConversionResult& result) {
  std::array<std::vector<std::string>, 3> choices;
  if (!result.Alternatives) return choices;
  for (const std::string& alternative : *result.Alternatives) {
    const auto parts = SplitCommaText(alternative);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string value = i < parts.size() ? parts[i] : std::string();
      if (std::find(choices[i].begin(), choices[i].end(), value) == choices[i].end()) choices[i].push_back(value);
    }
  }
  return choices;
}

CellStyle CellStyleFor(const ConversionResult& result, int column) {
  CellStyle style{{255, 255, 255}, false};
  if (column >= 5 && column <= 7) {
    const std::size_t part = static_cast<std::size_t>(column - 5);
    style.blueBold = result.NewAddress[part] != result.OldAddress[part];
    style.background = {240, 255, 255};
  } else if (column >= 2 && column <= 4) {
    style.background = {255, 240, 255};
  }
  if (result.Mark == ResultMark::rmHasAlternatives) {
    style.background.red -= 0x22;
    style.background.blue -= 0x22;
  } else if (result.Mark == ResultMark::rmOldNameMissing || result.Mark == ResultMark::rmNotCurrentAddress) {
    style.background.red -= 0x22;
    style.background.green -= 0x20;
    style.background.blue -= 2;
  } else if (LeftUnchanged(result.Mark)) {
    style.background = {style.background.red - 0x30, style.background.green - 0x30, style.background.blue - 0x30};
  }
  return style;
}

std::string ReportMark(ResultMark mark) {
  switch (mark) {
    case ResultMark::rmHasAlternatives:
      return sjis::Literal("▽");
    case ResultMark::rmOldNameMissing:
      return sjis::Literal("！");
    case ResultMark::rmNotCurrentAddress:
      return sjis::Literal("？");
    case ResultMark::rmNotShiftJis:
    case ResultMark::rmTooLong:
      return sjis::Literal("×");
    case ResultMark::rmNone:
      break;
  }
  return {};
}

std::string MarkReason(const ConversionResult& result) {
  std::string reason;
  const auto add = [&reason](const char* utf8) {
    if (!reason.empty()) reason += sjis::Literal("、");
    reason += sjis::Literal(utf8);
  };
  if (result.Mark == ResultMark::rmHasAlternatives) add("候補が複数あります");
  if (result.Mark == ResultMark::rmOldNameMissing) add("旧住所に旧市区町村名がありません");
  if (result.Mark == ResultMark::rmNotShiftJis) add("住所に Shift-JIS で表せない文字があるため、この行は変更しません");
  if (result.Mark == ResultMark::rmTooLong) add("変換後の住所が作業用テーブルに入らない長さのため、この行は変更しません");
  if (result.AddressCheck == PostalCheckResult::UnknownMunicipality) add("新住所の市区町村が今の郵便番号データにありません");
  if (result.AddressCheck == PostalCheckResult::UnknownArea) add("新住所の町域が今の郵便番号データにありません");
  if (result.Mark == ResultMark::rmNotCurrentAddress && result.Alternatives) add("今の住所の候補から選べます");
  return reason;
}

}  // namespace soranix
