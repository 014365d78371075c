#pragma once
// The conversion run's record loop, in memory: the merger list's records in file order, each
// applied to the rows whose joined address holds its prefecture and second old name, every
// changed row stored before the next record is read, so successive mergers chain.

#include <string>
#include <vector>

#include "data/merger_record.h"
#include "engine/rewrite.h"
#include "settings/date.h"

namespace mergerlist {

struct ReplayRow {
  soranix::AddressParts address;     // current parts, Shift-JIS
  bool hadAlternatives = false;      // some record offered alternatives for the row
  std::vector<std::string> offered;  // the alternatives' joined parts, from the last record that offered any
  int changes = 0;                   // how many records changed the row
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

}  // namespace mergerlist
