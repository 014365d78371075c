#pragma once
// The conversion run's record loop, in memory: the merger list's records in file order, each
// applied to the rows whose joined address holds its prefecture and second old name, every
// changed row stored before the next record is read, so successive mergers chain.

#include <string>
#include <vector>

#include "engine/postal_check.h"
#include "engine/rewrite.h"
#include "mergerlist/merger_record.h"
#include "text/date.h"

namespace mergerlist {

struct ReplayRow {
  soranix::AddressParts address;     // current parts, Shift-JIS
  bool hadAlternatives = false;      // some record offered alternatives for the row
  std::vector<std::string> offered;  // the alternatives' joined parts, from the last record that offered any
  int changes = 0;                   // how many records changed the row
  std::string oldName2;              // the second old name of the last record that changed the row
  // After ReviewReplayed: what the postal check says of the address the row ends with.
  soranix::PostalCheckResult postalCheck = soranix::PostalCheckResult::Current;
};

struct ReplayRange {
  soranix::Date from;
  soranix::Date to;
};

// Walks the list's lines (line 0 the header) and rewrites the rows in place. Returns an
// error text when a record or a used sub-rule is malformed; the rows are then half done.
// With a default prefecture, the records of that prefecture search without it, as the run
// does for a file whose addresses leave it out.
std::string Replay(const std::vector<std::string>& lines, const ReplayRange& range, std::vector<ReplayRow>& rows,
                   const std::string& defaultPrefecture = {});

// The converter's check after its run, on the replayed rows: every row a record listed is
// reviewed by the same function, its verdict kept in postalCheck; a row that gets today's
// addresses offered has them in `offered` (its own address first), as the converter's
// alternatives, so a right address among them counts as offered. Rows that no record
// changed, and rows with alternatives of their own, keep their offers.
void ReviewReplayed(const soranix::PostalCheck& postal, std::vector<ReplayRow>& rows);

}  // namespace mergerlist
