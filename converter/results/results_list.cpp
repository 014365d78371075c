/*
 * Keeps the changed rows of a run in packed form and decides their marks, colours and reasons.
 * Pack turns a ConversionResult into a small fixed-size row that points into a text arena, a table
 * of shared texts and a list of alternatives; At builds the full result again. An edit therefore
 * unpacks a row, changes the copy and packs it back, handing Pack the old row so that unchanged
 * texts and the alternatives' place are used again. The observer is told after the rows have
 * changed, so it can read the new state.
 */
#include "results/results_list.h"

#include <algorithm>

#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

ResultMark MarkFor(bool hasAlternatives, const std::string& oldName1, const AddressParts& oldAddress) {
  if (hasAlternatives) return ResultMark::rmHasAlternatives;
  // The parts are joined before the search, so a name that runs across two parts is found too.
  if (!oldName1.empty() && !sjis::Contains(oldAddress[0] + oldAddress[1] + oldAddress[2], oldName1)) {
    return ResultMark::rmOldNameMissing;
  }
  return ResultMark::rmNone;
}

namespace {

constexpr std::uint8_t kChecked = 1;
constexpr std::uint8_t kEdited = 2;
// Bits 2-4: the new part is the old part, and its text is not kept twice.
constexpr std::uint8_t SameNewPart(std::size_t part) { return static_cast<std::uint8_t>(4u << part); }

// Reads one length and the text after it, and leaves `at` on the next length, so calls in a row
// walk through a packed row.
std::string TakeText(const char*& at) {
  const std::size_t length = TakeLength(at);
  std::string text(at, length);
  at += length;
  return text;
}

}  // namespace

std::uint32_t ResultsList::Share(const std::string& text) {
  // The size before the insert is the place a new text will get; for a known text try_emplace
  // changes nothing and its old place is returned.
  const auto [place, added] = sharedPlace_.try_emplace(text, static_cast<std::uint32_t>(shared_.size()));
  if (added) shared_.push_back(text);
  return place->second;
}

// Writes the name, the three old parts, then only the new parts that differ, each after its
// length. Old A, B, C with new A, X, C stores the name, A, B, C, X and sets flags 4 and 16.
// UnpackTexts must read in this same order, as nothing else tells which text is which.
TextArena::Offset ResultsList::PackTexts(const ConversionResult& result, std::uint8_t& flags) {
  // One buffer a thread, cleared but not given up, so that packing many rows need not allocate for
  // each.
  thread_local std::string packed;
  packed.clear();
  PutLength(packed, result.Name.size());
  packed += result.Name;
  for (const std::string& part : result.OldAddress) {
    PutLength(packed, part.size());
    packed += part;
  }
  for (std::size_t p = 0; p < 3; ++p) {
    if (result.NewAddress[p] == result.OldAddress[p]) {
      flags |= SameNewPart(p);
      continue;
    }
    PutLength(packed, result.NewAddress[p].size());
    packed += result.NewAddress[p];
  }
  return texts_.Add(packed);
}

ResultsList::RowTexts ResultsList::UnpackTexts(const StoredResult& stored) const {
  RowTexts texts;
  const char* at = texts_.Data(stored.texts);
  texts.name = TakeText(at);
  for (std::string& part : texts.oldAddress) part = TakeText(at);
  for (std::size_t p = 0; p < 3; ++p) {
    texts.newAddress[p] = (stored.flags & SameNewPart(p)) ? texts.oldAddress[p] : TakeText(at);
  }
  return texts;
}

// `before` is the row being replaced, or null for a new one. It is only read here, so it may point
// into rows_ at the place the caller then assigns.
ResultsList::StoredResult ResultsList::Pack(ConversionResult result, const StoredResult* before) {
  StoredResult stored;
  stored.lineIndex = result.LineIndex;
  stored.mergerDate = Share(result.MergerDate);
  stored.oldName2 = Share(result.OldName2);
  stored.mark = static_cast<std::uint8_t>(result.Mark);
  stored.markBeforeCheck = static_cast<std::uint8_t>(result.MarkBeforeCheck);
  stored.addressCheck = static_cast<std::uint8_t>(result.AddressCheck);
  stored.flags = static_cast<std::uint8_t>((result.Checked ? kChecked : 0) | (result.Edited ? kEdited : 0));
  // A row put back with the texts it had (a check, a mark, a flag) keeps them where they are.
  bool sameTexts = false;
  if (before) {
    const RowTexts texts = UnpackTexts(*before);
    sameTexts = texts.name == result.Name && texts.oldAddress == result.OldAddress && texts.newAddress == result.NewAddress;
  }
  if (sameTexts) {
    stored.texts = before->texts;
    // PackTexts is not run here, so its same-part flags must be carried over; without them
    // UnpackTexts would look for texts that were not stored.
    stored.flags |= static_cast<std::uint8_t>(before->flags & (SameNewPart(0) | SameNewPart(1) | SameNewPart(2)));
  } else {
    stored.texts = PackTexts(result, stored.flags);
  }
  if (result.Alternatives) {
    // The row's own slot is overwritten, so repeated edits do not make the list grow. A result
    // without alternatives leaves the number at 0.
    if (before && before->alternatives != 0) {
      stored.alternatives = before->alternatives;
      alternatives_[before->alternatives - 1] = std::move(*result.Alternatives);
    } else {
      alternatives_.push_back(std::move(*result.Alternatives));
      stored.alternatives = static_cast<std::uint32_t>(alternatives_.size());
    }
  }
  return stored;
}

// Throws std::out_of_range for a row past the end, unlike the editing methods, which ignore it.
ConversionResult ResultsList::At(std::size_t row) const {
  const StoredResult& stored = rows_.at(row);
  RowTexts texts = UnpackTexts(stored);
  ConversionResult result;
  result.LineIndex = stored.lineIndex;
  result.Name = std::move(texts.name);
  result.OldAddress = std::move(texts.oldAddress);
  result.NewAddress = std::move(texts.newAddress);
  result.MergerDate = shared_[stored.mergerDate];
  if (stored.alternatives != 0) result.Alternatives = alternatives_[stored.alternatives - 1];
  result.Mark = static_cast<ResultMark>(stored.mark);
  result.AddressCheck = static_cast<PostalCheckResult>(stored.addressCheck);
  result.OldName2 = shared_[stored.oldName2];
  result.MarkBeforeCheck = static_cast<ResultMark>(stored.markBeforeCheck);
  result.Checked = (stored.flags & kChecked) != 0;
  result.Edited = (stored.flags & kEdited) != 0;
  return result;
}

void ResultsList::Append(ConversionResult result) {
  rows_.push_back(Pack(std::move(result)));
  if (observer_.appended) observer_.appended(rows_.size() - 1);
}

void ResultsList::TakeRows(ResultsList&& other) {
  const std::size_t first = rows_.size();
  if (rows_.empty() && texts_.Blocks() == 0 && shared_.empty() && alternatives_.empty()) {
    // Nothing to renumber: the storage changes hands as it is.
    rows_ = std::move(other.rows_);
    texts_ = std::move(other.texts_);
    shared_ = std::move(other.shared_);
    sharedPlace_ = std::move(other.sharedPlace_);
    alternatives_ = std::move(other.alternatives_);
  } else {
    // The rows of `other` hold places in its own storage, so each place is translated: texts by
    // the arena's shift, alternatives by the count here before the merge, shared texts through a
    // table. With 5 alternatives here, number 1 of `other` becomes 6, which is alternatives_[5].
    const std::size_t shift = texts_.Adopt(std::move(other.texts_));
    const auto alternativesBefore = static_cast<std::uint32_t>(alternatives_.size());
    for (auto& alternatives : other.alternatives_) alternatives_.push_back(std::move(alternatives));
    std::vector<std::uint32_t> sharedHere(other.shared_.size());
    // Share returns the existing place of a text both lists hold, so each text is still kept once.
    for (std::size_t i = 0; i < sharedHere.size(); ++i) sharedHere[i] = Share(other.shared_[i]);
    for (StoredResult stored : other.rows_) {
      stored.texts = TextArena::Moved(stored.texts, shift);
      if (stored.alternatives != 0) stored.alternatives += alternativesBefore;
      stored.mergerDate = sharedHere[stored.mergerDate];
      stored.oldName2 = sharedHere[stored.oldName2];
      rows_.push_back(stored);
    }
  }
  other.rows_ = {};
  other.texts_.Clear();
  other.shared_ = {};
  other.sharedPlace_ = {};
  other.alternatives_ = {};
  other.source_ = {};
  // Told only once all rows are in and `other` is emptied.
  if (observer_.appended) {
    for (std::size_t row = first; row < rows_.size(); ++row) observer_.appended(row);
  }
}

// `order` must be a permutation, as a cycle ends only on coming back to its start. Rows A, B, C
// with order 2, 0, 1: A is set aside, C goes to 0, B to 2, and A to 1, giving C, A, B.
void ResultsList::Reorder(const std::vector<std::uint32_t>& order) {
  // In place, cycle by cycle: a list of millions of rows is not held twice.
  std::vector<bool> placed(order.size(), false);
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (placed[start]) continue;
    const StoredResult first = rows_.at(start);
    std::size_t at = start;
    for (;;) {
      placed[at] = true;
      const std::size_t from = order.at(at);
      if (from == start) {
        rows_[at] = first;
        break;
      }
      rows_[at] = rows_.at(from);
      at = from;
    }
  }
}

void ResultsList::Reserve(std::size_t rows) { rows_.reserve(rows); }

void ResultsList::Reset() {
  rows_ = {};
  texts_.Clear();
  shared_ = {};
  sharedPlace_ = {};
  alternatives_ = {};
  source_ = {};
  if (observer_.reset) observer_.reset();
}

// Removes only the packed row; its texts and alternatives stay in storage. Later rows move up by
// one, and an undo needs a copy taken with At beforehand.
void ResultsList::Exclude(std::size_t row) {
  if (row >= rows_.size()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  if (observer_.removed) observer_.removed(row);
}

void ResultsList::Insert(std::size_t row, ConversionResult result) {
  // A place past the end means the end, and the observer gets the place really used.
  row = std::min(row, rows_.size());
  StoredResult stored = Pack(std::move(result));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), stored);
  if (observer_.inserted) observer_.inserted(row);
}

// Changes the address alone: the mark, the check and the Edited flag stay as they were, and
// setting them is up to the caller.
void ResultsList::SetNewAddress(std::size_t row, const AddressParts& parts) {
  if (row >= rows_.size()) return;
  ConversionResult result = At(row);
  result.NewAddress = parts;
  rows_[row] = Pack(std::move(result), &rows_[row]);
  if (observer_.changed) observer_.changed(row);
}

std::optional<AddressParts> AlternativeParts(std::string_view commaText) {
  const auto parts = SplitCommaText(commaText);
  if (parts.size() < 2) return std::nullopt;
  // Parts after the third are ignored.
  return AddressParts{parts[0], parts[1], parts.size() > 2 ? parts[2] : std::string()};
}

bool ResultsList::ApplyAlternative(std::size_t row, const std::string& commaText) {
  const auto parts = AlternativeParts(commaText);
  // Also false for a row past the end; nothing has changed by then.
  if (!parts || row >= rows_.size()) return false;
  SetNewAddress(row, *parts);
  return true;
}

void ResultsList::Replace(std::size_t row, ConversionResult result) {
  if (row >= rows_.size()) return;
  rows_[row] = Pack(std::move(result), &rows_[row]);
  if (observer_.changed) observer_.changed(row);
}

// The check is stored even where the mark stays, since MarkReason reads it. A row marked
// rmOldNameMissing that fails becomes rmNotCurrentAddress with the former mark kept; a later
// Current brings rmOldNameMissing back.
void SetAddressCheck(ConversionResult& result, PostalCheckResult check) {
  if (LeftUnchanged(result.Mark)) return;
  result.AddressCheck = check;
  if (check == PostalCheckResult::Current) {
    if (result.Mark == ResultMark::rmNotCurrentAddress) result.Mark = result.MarkBeforeCheck;
    return;
  }
  // A second failure must stop here, or MarkBeforeCheck would become rmNotCurrentAddress and the
  // first mark would be lost.
  if (result.Mark == ResultMark::rmHasAlternatives || result.Mark == ResultMark::rmNotCurrentAddress) return;
  result.MarkBeforeCheck = result.Mark;
  result.Mark = ResultMark::rmNotCurrentAddress;
}

void OfferTodaysAddresses(ConversionResult& result, const std::vector<AddressParts>& addresses) {
  if (addresses.empty() || result.Alternatives) return;
  // Joined as comma text because ApplyAlternative splits it again; entry 0 lets the user go back
  // to the address the row had.
  std::vector<std::string> alternatives{JoinCommaText({result.NewAddress.begin(), result.NewAddress.end()})};
  for (const AddressParts& address : addresses) alternatives.push_back(JoinCommaText({address.begin(), address.end()}));
  result.Alternatives = std::move(alternatives);
}

void ResultsList::MarkNotCurrent(std::size_t row, PostalCheckResult why) {
  if (row >= rows_.size() || why == PostalCheckResult::Current) return;
  ConversionResult result = At(row);
  SetAddressCheck(result, why);
  rows_[row] = Pack(std::move(result), &rows_[row]);
  if (observer_.changed) observer_.changed(row);
}

void ResultsList::OfferTodaysAddresses(std::size_t row, const std::vector<AddressParts>& addresses) {
  // Looks at the packed number first, so a row with nothing to do is not unpacked.
  if (row >= rows_.size() || addresses.empty() || rows_[row].alternatives != 0) return;
  ConversionResult result = At(row);
  // Qualified because the member of the same name hides the free function.
  soranix::OfferTodaysAddresses(result, addresses);
  rows_[row] = Pack(std::move(result), &rows_[row]);
  if (observer_.changed) observer_.changed(row);
}

std::array<std::vector<std::string>, 3> AlternativeChoices(const ConversionResult& result) {
  std::array<std::vector<std::string>, 3> choices;
  if (!result.Alternatives) return choices;
  for (const std::string& alternative : *result.Alternatives) {
    const auto parts = SplitCommaText(alternative);
    for (std::size_t i = 0; i < 3; ++i) {
      // A missing part counts as an empty value: "A,B" and "A,C,D" give the lists A; B, C; and
      // empty, D.
      const std::string value = i < parts.size() ? parts[i] : std::string();
      if (std::find(choices[i].begin(), choices[i].end(), value) == choices[i].end()) choices[i].push_back(value);
    }
  }
  return choices;
}

// Columns 2 to 4 show the old parts and 5 to 7 the new ones, each with its own tint. The mark then
// darkens that tint: a new part's 240, 255, 255 becomes 206, 255, 221 for a row with alternatives.
// The lowest value reached is 240 - 0x30 = 192, so no colour falls below 0.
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
    // Both kinds of unchanged row share one sign; MarkReason tells them apart.
    case ResultMark::rmNotShiftJis:
    case ResultMark::rmTooLong:
      return sjis::Literal("×");
    case ResultMark::rmNone:
      break;
  }
  return {};
}

// The mark and the address check are tested separately, so a row with alternatives whose address
// also failed the check gets two reasons, joined by a comma sign. rmNotCurrentAddress adds no text
// of its own beyond the hint about alternatives; its reason comes from the check.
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
