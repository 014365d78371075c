#pragma once
// The records of the merger list and the sub-rules that refine them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/date.h"
#include "text/result.h"

namespace soranix {

struct MergerRecord {
  std::string Prefecture;
  std::string OldName1;
  std::string OldName2;
  std::string NewName1;
  std::string NewName2;
  std::string EffectiveDateText;  // as the results list shows it
  Date EffectiveDate;
  std::optional<std::string> LabelRule;      // field 6, when present
  std::optional<std::string> NewPrefecture;  // field 7, when present
  std::vector<std::string> ExclusionWords;   // fields 8 and later, empty words included
  std::vector<std::string> SubRuleLines;     // raw sub-rule lines in file order
};

struct SubRule {
  std::string Marker;  // trimmed
  std::string PlaceName;
  std::string Replacement;
  std::vector<std::string> ExclusionWords;  // fields 4 and later
};

// A record from the fields of its line. Fails with a message that names `lineNumber`
// (0-based, as the lines are numbered) when a required field is missing or the date is not a date.
Result<MergerRecord> ParseMergerRecord(const std::vector<std::string>& fields, std::size_t lineNumber);

Result<SubRule> ParseSubRule(const std::vector<std::string>& fields, std::string_view line);

// The record as the progress line shows it: prefecture, " - ", both old names together.
std::string RecordCaption(const std::vector<std::string>& fields);

enum class LineKind { Header, Comment, Blank, SubRule, Record };

// The kind of a line of the merger list. `recordOpen` says whether a record line came before.
LineKind ClassifyLine(std::string_view line, std::size_t lineNumber, bool recordOpen);

}  // namespace soranix
