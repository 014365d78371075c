/*
 * Runs a merger list over rows held in memory. Replay holds each record back until the next record
 * line arrives, because its sub-rules follow it, and then hands both to ApplyOne. A second vector,
 * indexed like the rows, keeps each address joined; both are updated together, so a later record
 * searches what an earlier one wrote. ReviewReplayed is a pass for afterwards and relies on the
 * change count, old name and alternatives flag left in the rows.
 */
#include "replay.h"

#include "text/comma_text.h"
#include "text/sjis.h"

namespace mergerlist {

namespace {

using namespace soranix;

// The candidate search: the three parts joined contain the prefecture and the second old name.
// A byte search first, since most rows hold neither; the character-aware search decides.
bool IsCandidate(const std::string& joined, const std::string& prefecture, const std::string& oldName2) {
  auto contains = [&](const std::string& what) {
    if (what.empty()) return !joined.empty();  // the pattern "%%" matches every address
    // A byte match can start on the second byte of a two-byte Shift-JIS character, so a hit still
    // needs the character-aware search.
    return joined.find(what) != std::string::npos && sjis::Contains(joined, what);
  };
  return contains(oldName2) && contains(prefecture);
}

std::string ApplyOne(const std::string& recordLine, std::size_t lineNumber, const std::vector<std::string>& subRuleLines,
                     const ReplayRange& range, const std::string& defaultPrefecture, std::vector<ReplayRow>& rows,
                     std::vector<std::string>& joined) {
  auto parsed = ParseMergerRecord(SplitCommaText(recordLine), lineNumber);
  if (!parsed) return parsed.error();
  MergerRecord& record = *parsed;
  // Both ends of the range are included. Parsing comes first, so a malformed record stops the run
  // even when its date lies outside.
  if (record.EffectiveDate < range.from || range.to < record.EffectiveDate) return {};

  const std::string searched = record.Prefecture == defaultPrefecture ? std::string() : record.Prefecture;
  // Parallel lists: candidates[k] was made from rows[found[k]]. A row that ApplyRecord declines
  // enters neither.
  std::vector<std::size_t> found;
  std::vector<CandidateRow> candidates;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!IsCandidate(joined[i], searched, record.OldName2)) continue;
    auto candidate = ApplyRecord(record, RowInput{static_cast<RowKey>(i), {}, rows[i].address});
    if (!candidate) continue;
    found.push_back(i);
    candidates.push_back(std::move(*candidate));
  }
  // Runs before any row is written, so an error here leaves this record's rows untouched, though
  // earlier records' changes stay.
  if (const Status applied = ApplySubRules(subRuleLines, candidates); !applied) return applied.error();
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const CandidateRow& candidate = candidates[k];
    // An unchanged address with alternatives is still stored and counts as a change.
    if (candidate.NewAddress == candidate.OldAddress && !candidate.Alternatives) continue;
    ReplayRow& row = rows[found[k]];
    row.address = candidate.NewAddress;
    joined[found[k]] = row.address[0] + row.address[1] + row.address[2];
    ++row.changes;
    row.oldName2 = record.OldName2;
    if (candidate.Alternatives) {
      row.hadAlternatives = true;
      row.offered.clear();
      for (const std::string& alternative : *candidate.Alternatives) {
        // Joined without commas, "A,B,C" becoming "ABC", to be comparable with a joined address.
        std::string text;
        for (const std::string& part : SplitCommaText(alternative)) text += part;
        row.offered.push_back(text);
      }
    }
  }
  return {};
}

}  // namespace

void ReviewReplayed(const PostalCheck& postal, std::vector<ReplayRow>& rows) {
  for (ReplayRow& row : rows) {
    if (row.changes == 0 && !row.hadAlternatives) continue;  // the run lists no such row
    const PostalReview review = ReviewNewAddress(postal, row.address, row.oldName2, row.hadAlternatives);
    row.postalCheck = review.check;
    if (review.todaysAddresses.empty()) continue;
    // Replaces the list's own offers: two addresses of today give three entries.
    row.offered = {row.address[0] + row.address[1] + row.address[2]};
    for (const AddressParts& address : review.todaysAddresses) row.offered.push_back(address[0] + address[1] + address[2]);
  }
}

std::string Replay(const std::vector<std::string>& lines, const ReplayRange& range, std::vector<ReplayRow>& rows,
                   const std::string& defaultPrefecture) {
  bool recordOpen = false;
  std::string recordLine;
  std::size_t recordNumber = 0;
  std::vector<std::string> subRuleLines;
  // Each row's parts written together, kept up to date, so that the search does not join them
  // again for every record.
  std::vector<std::string> joined;
  joined.reserve(rows.size());
  for (const ReplayRow& row : rows) joined.push_back(row.address[0] + row.address[1] + row.address[2]);
  for (std::size_t j = 1; j < lines.size(); ++j) {
    switch (ClassifyLine(lines[j], j, recordOpen)) {
      case LineKind::Header:
      case LineKind::Comment:
      case LineKind::Blank:
        break;
      case LineKind::SubRule:
        subRuleLines.push_back(lines[j]);
        break;
      case LineKind::Record:
        if (recordOpen) {
          std::string error = ApplyOne(recordLine, recordNumber, subRuleLines, range, defaultPrefecture, rows, joined);
          if (!error.empty()) return error;
        }
        recordOpen = true;
        recordLine = lines[j];
        recordNumber = j;
        subRuleLines.clear();
        break;
    }
  }
  return {};  // the record still open at the end is the closing line, never applied
}

}  // namespace mergerlist
