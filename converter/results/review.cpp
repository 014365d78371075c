/*
 * Tests and orders single result rows for a view and works out what an edit makes of one.
 * Filtering and searching are yes/no questions on one row. Sorting takes two steps, KeyForColumn
 * and then CompareKeys; both switch on the same column numbers, so a column's case must fill the
 * key fields that its comparison reads. EditedRow changes a copy, and the Mark and Checked it
 * returns are what NeedsReview, the filters and the sort rank read next.
 */
#include "results/review.h"

#include "text/date.h"
#include "text/sjis.h"

namespace soranix {

namespace {

std::string Joined(const AddressParts& parts) { return parts[0] + parts[1] + parts[2]; }

int Sign(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// ？ ！ ▽ × and then the rows without a mark: what needs the most care first.
int MarkRank(ResultMark mark) {
  switch (mark) {
    case ResultMark::rmNotCurrentAddress:
      return 0;
    case ResultMark::rmOldNameMissing:
      return 1;
    case ResultMark::rmHasAlternatives:
      return 2;
    case ResultMark::rmNotShiftJis:
    case ResultMark::rmTooLong:
      return 3;
    case ResultMark::rmNone:
      break;
  }
  return 4;
}

// The merger list writes its dates "YYYY/MM/DD", which compare as bytes; any other
// writing is read as a date.
int CompareDates(const std::string& a, const std::string& b) {
  // Looks only at the length and the slashes. "2005/3/22" has 9 characters, so a pair with it goes
  // through ParseDate on both sides.
  const auto standard = [](const std::string& text) { return text.size() == 10 && text[4] == '/' && text[7] == '/'; };
  if (standard(a) && standard(b)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  const auto dateA = ParseDate(a);
  const auto dateB = ParseDate(b);
  if (dateA && dateB) return Sign(*dateA, *dateB);
  if (dateA || dateB) return dateA ? -1 : 1;  // a date before a text that is none
  return Sign(a, b);
}

}  // namespace

bool NeedsReview(const ConversionResult& row) { return row.Mark != ResultMark::rmNone && !row.Checked; }

bool FilterAccepts(ResultFilter filter, const ConversionResult& row) {
  switch (filter) {
    case ResultFilter::All:
      return true;
    case ResultFilter::NotCurrent:
      return row.Mark == ResultMark::rmNotCurrentAddress;
    case ResultFilter::Alternatives:
      return row.Mark == ResultMark::rmHasAlternatives;
    case ResultFilter::OldNameMissing:
      return row.Mark == ResultMark::rmOldNameMissing;
    case ResultFilter::LeftUnchanged:
      return LeftUnchanged(row.Mark);
    case ResultFilter::Edited:
      return row.Edited;
    case ResultFilter::Unchecked:
      return NeedsReview(row);
  }
  return false;
}

FilterCounts CountFilters(const ResultsList& results) {
  FilterCounts counts{};
  for (std::size_t i = 0; i < results.Count(); ++i) {
    const ConversionResult& row = results.At(i);
    // The cast needs the enumerators to run from 0 without gaps up to kResultFilterCount. One row
    // can count several times: an unchecked ？ row adds to All, NotCurrent and Unchecked.
    for (std::size_t f = 0; f < kResultFilterCount; ++f) counts[f] += FilterAccepts(static_cast<ResultFilter>(f), row);
  }
  return counts;
}

// Folded once here; Matches folds the addresses the same way, or the two sides could not meet.
AddressSearch::AddressSearch(std::string_view text) : text_(FoldPlaceName(text)) {}

bool AddressSearch::Matches(const ConversionResult& row) const {
  if (text_.empty()) return true;
  // Joining the parts first finds a text that runs across two of them; old and new stay apart, so
  // no match spans both.
  return sjis::Contains(FoldPlaceName(Joined(row.OldAddress)), text_) ||
         sjis::Contains(FoldPlaceName(Joined(row.NewAddress)), text_);
}

ColumnKey KeyForColumn(const ConversionResult& row, int column) {
  ColumnKey key;
  switch (column) {
    case 0:
      key.line = row.LineIndex;
      break;
    case 1:
      key.text = row.Name;
      break;
    case 2:
    case 3:
    case 4:
      // Columns 2 to 4 become parts 0 to 2, so column 3 reads OldAddress[1].
      key.text = row.OldAddress[static_cast<std::size_t>(column - 2)];
      key.whole = Joined(row.OldAddress);
      break;
    case 5:
    case 6:
    case 7:
      key.text = row.NewAddress[static_cast<std::size_t>(column - 5)];
      key.whole = Joined(row.NewAddress);
      break;
    case 8:
      key.text = row.MergerDate;
      break;
    case 9:
      // Doubling leaves room for the checked bit inside each mark: ！ gives 2 unchecked and 3
      // checked, and ▽ starts at 4.
      key.rank = MarkRank(row.Mark) * 2 + (row.Checked ? 1 : 0);
      break;
  }
  return key;
}

int CompareKeys(const ColumnKey& a, const ColumnKey& b, int column) {
  switch (column) {
    case 0:
      return Sign(a.line, b.line);
    case 1:
      return Sign(a.text, b.text);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      if (const int part = Sign(a.text, b.text); part != 0) return part;
      return Sign(a.whole, b.whole);
    case 8:
      return CompareDates(a.text, b.text);
    case 9:
      return Sign(a.rank, b.rank);
  }
  return 0;
}

int CompareForColumn(const ConversionResult& a, const ConversionResult& b, int column) {
  return CompareKeys(KeyForColumn(a, column), KeyForColumn(b, column), column);
}

// Scans forward for a later row with the same line number, so the cost grows with the rows that
// follow. A row past the end gives false.
bool IsLastOfLine(const ResultsList& results, std::size_t row) {
  if (row >= results.Count()) return false;
  const RowKey line = results.LineIndexAt(row);
  for (std::size_t later = row + 1; later < results.Count(); ++later) {
    if (results.LineIndexAt(later) == line) return false;
  }
  return true;
}

ConversionResult EditedRow(const ConversionResult& row, const AddressParts& parts, const PostalCheck* check, bool lastOfLine) {
  ConversionResult edited = row;
  edited.NewAddress = parts;
  // Once set, the flag stays, even when a later edit types the first address back in.
  edited.Edited = row.Edited || parts != row.NewAddress;
  if (check && lastOfLine && !LeftUnchanged(row.Mark)) {
    const PostalReview review = ReviewNewAddress(*check, parts, row.OldName2, row.Alternatives.has_value());
    SetAddressCheck(edited, review.check);
    OfferTodaysAddresses(edited, review.todaysAddresses);
  }
  // Also reached when the check above was skipped; the AddressCheck copied from the row then
  // decides.
  if (edited.AddressCheck == PostalCheckResult::Current) edited.Checked = true;
  return edited;
}

}  // namespace soranix
