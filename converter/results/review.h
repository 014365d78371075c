#pragma once
// Working through a long results list: which rows a filter keeps and how many each one
// holds, the orders the view can show them in, the search over the addresses, and what an
// edit or a picked alternative does to a row (the postal check again: mark and reason).
// None of it moves a row of the list: writing back goes in the list's own order.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/postal_check.h"
#include "results/results_list.h"

namespace soranix {

// Whether "next warning" stops at the row: it carries a mark and the user has not checked it.
bool NeedsReview(const ConversionResult& row);

// The filters of the view, in the order the view offers them.
enum class ResultFilter {
  All,
  NotCurrent,      // ？
  Alternatives,    // ▽
  OldNameMissing,  // ！
  LeftUnchanged,   // ×
  Edited,          // the user set the new address
  Unchecked,       // marked and not checked: what "next warning" still stops at
};
inline constexpr std::size_t kResultFilterCount = 7;

bool FilterAccepts(ResultFilter filter, const ConversionResult& row);

// How many rows each filter keeps, indexed by ResultFilter.
using FilterCounts = std::array<std::size_t, kResultFilterCount>;
FilterCounts CountFilters(const ResultsList& results);

// A search over the old and the new address of a row: the text (Shift-JIS) occurs in the
// three old parts or in the three new parts written together. Character-aware and exact,
// except that ヶ and ケ (ヵ and カ) count as one, as in the postal check.
class AddressSearch {
 public:
  explicit AddressSearch(std::string_view text = {});
  bool Empty() const { return text_.empty(); }
  bool Matches(const ConversionResult& row) const;

 private:
  std::string text_;  // folded
};

// The order of two rows when the view is sorted by `column` (of the results view,
// kResultColumns): below zero when `a` comes first. The line number sorts by number, the
// date as a date, the mark and reason column by mark (？ ！ ▽ × then none, unchecked before
// checked), texts by their bytes (for Shift-JIS, kana and the common kanji in reading order);
// an address part that ties goes on by the whole address. Equal rows compare 0: the caller
// keeps their list order.
int CompareForColumn(const ConversionResult& a, const ConversionResult& b, int column);

// What orders a row by a column, taken out of the row once: sorting many rows then compares
// keys instead of unpacking two rows of the list for every comparison.
struct ColumnKey {
  RowKey line = 0;    // the line number
  int rank = 0;       // the mark's rank, unchecked before checked
  std::string text;   // the name, the address part or the date text
  std::string whole;  // the whole address of an address part
};
ColumnKey KeyForColumn(const ConversionResult& row, int column);
// The order CompareForColumn gives the rows of the two keys.
int CompareKeys(const ColumnKey& a, const ColumnKey& b, int column);

// Whether the row is the last result of its source line: the only one the run checked
// against today's postal areas, the others show addresses that later records changed.
bool IsLastOfLine(const ResultsList& results, std::size_t row);

// The row after the user set its new address, by typing or by picking an alternative. It
// counts as edited when the address differs; when it is the last result of its line and `check` is given, today's
// postal areas judge the new address again, as the run did: a current address takes the ？
// and its reason off, another puts them on (with today's addresses offered, for a row that
// has no alternatives yet). A row whose address now passes counts as checked, so that "next
// warning" passes it; a row left unchanged (×) keeps its mark.
ConversionResult EditedRow(const ConversionResult& row, const AddressParts& parts, const PostalCheck* check, bool lastOfLine);

}  // namespace soranix
