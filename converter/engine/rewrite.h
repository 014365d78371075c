#pragma once
// Rewriting the address parts of one customer row by one merger record and its sub-rules.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/row_key.h"
#include "mergerlist/merger_record.h"

namespace soranix {

using AddressParts = std::array<std::string, 3>;
using PartOffsets = std::array<std::size_t, 3>;

struct CandidateRow {
  RowKey LineIndex = 0;
  std::string Name;
  AddressParts OldAddress;
  AddressParts NewAddress;
  PartOffsets EndPos{0, 0, 0};
  int FirstChangedPart = 0;  // 1-3, or 0 for none
  std::size_t FirstChangedPos = 0;
  bool SubRuleApplied = false;
  std::optional<std::vector<std::string>> Alternatives;
};

// What the candidate search hands to ApplyRecord.
struct RowInput {
  RowKey LineIndex = 0;
  std::string Name;
  AddressParts Address;
};

// The place-name labels 大字 and 字, in Shift-JIS.
const std::string& OazaLabel();
const std::string& AzaLabel();

// Replaces the first occurrence of `find` in `source` after `offset` bytes. On a match the
// offset moves to just after the inserted text and `changed` is set.
std::string ReplaceFirst(std::string_view find, std::string_view replacement, std::string_view source, std::size_t& offset,
                         bool& changed);

// ReplaceFirst on the first part (1, 2, then 3) that holds `find` after its offset.
bool ReplaceInFirstPart(std::string_view find, std::string_view replacement, AddressParts& parts, PartOffsets& offsets);

// Whether an address (its three parts written together) already shows the record's new
// names, so that the record leaves it alone.
bool AlreadyConverted(const MergerRecord& record, std::string_view joined);

// The row rewritten by the record, or nothing when the record excludes the row.
std::optional<CandidateRow> ApplyRecord(const MergerRecord& record, const RowInput& row);

// Applies the record's sub-rules to its rows, in place. Fails (with a message naming the
// line) when a sub-rule too short to use is tried on a row; rows may then be half done.
Status ApplySubRules(const std::vector<std::string>& subRuleLines, std::vector<CandidateRow>& rows);
// The same with the sub-rules read once (ParseSubRules), for a record applied many times.
Status ApplySubRules(const std::vector<Result<SubRule>>& rules, std::vector<CandidateRow>& rows);
std::vector<Result<SubRule>> ParseSubRules(const std::vector<std::string>& subRuleLines);

// Deletes the first occurrence of `name` in the first new part that holds it twice.
void RemoveDoubledName(CandidateRow& row, std::string_view name);

}  // namespace soranix
