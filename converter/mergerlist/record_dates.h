#pragma once
// The effective dates of the merger list's records: where the list begins, for the default
// start of the date range, and how many records a chosen range leaves out.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/date.h"

namespace soranix {

struct RecordDates {
  std::vector<Date> dates;  // one a record, in file order

  std::optional<Date> First() const;
  // The records dated before `from` or after `to`, which a run over that range skips.
  std::size_t Outside(const Date& from, const Date& to) const;
};

// The dates of the records of the list's lines (line 0 the header); sub-rules, comments,
// blank lines and lines that are no record (the closing line) have none.
RecordDates ReadRecordDates(const std::vector<std::string>& lines);

}  // namespace soranix
