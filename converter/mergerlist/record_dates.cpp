/*
 * Collects the effective dates of the lines that parse as records, then answers questions about
 * them without reading the list again.
 */
#include "mergerlist/record_dates.h"

#include <algorithm>

#include "mergerlist/merger_record.h"
#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

std::optional<Date> RecordDates::First() const {
  // min_element returns end() for an empty range, which must not be dereferenced.
  if (dates.empty()) return std::nullopt;
  return *std::min_element(dates.begin(), dates.end());
}

std::size_t RecordDates::Outside(const Date& from, const Date& to) const {
  // Both bounds count as inside. If `from` is later than `to`, every date is outside.
  return static_cast<std::size_t>(
      std::count_if(dates.begin(), dates.end(), [&](const Date& date) { return date < from || to < date; }));
}

RecordDates ReadRecordDates(const std::vector<std::string>& lines) {
  RecordDates result;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view trimmed = sjis::Trim(lines[i]);
    if (trimmed.empty() || trimmed.starts_with("//") || trimmed.front() == '#') continue;
    const Result<MergerRecord> parsed = ParseMergerRecord(SplitCommaText(lines[i]), i);
    // A line that fails to parse is dropped without a message, be it the closing line or a record
    // with an invalid date.
    if (parsed) result.dates.push_back(parsed->EffectiveDate);
  }
  return result;
}

}  // namespace soranix
