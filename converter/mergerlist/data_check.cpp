/*
 * Walks a merger list and collects errors and warnings instead of stopping at the first bad line.
 * One pass finds the last record line, which closes the list and is held to other rules than the
 * records before it. A second pass checks sub-rules and records, leaving the field and date rules
 * to ParseMergerRecord. Both passes must track recordOpen alike, or they would disagree on which
 * line is the closing one.
 */
#include "mergerlist/data_check.h"

#include <algorithm>

#include "mergerlist/conversion_data.h"
#include "mergerlist/merger_record.h"
#include "text/comma_text.h"
#include "text/import_settings.h"
#include "text/sjis.h"

namespace soranix {

namespace {

// The name must equal a table entry byte for byte; nothing is trimmed here.
bool IsPrefecture(const std::string& name) {
  const auto& table = PrefectureTable();
  return std::find(table.begin(), table.end(), name) != table.end();
}

// Index of the last record line, or 0 when there is none.
std::size_t LastRecordLine(const std::vector<std::string>& lines) {
  std::size_t last = 0;
  bool recordOpen = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Until a record opens, a '#' line counts as a record itself, so it can be the index returned.
    if (ClassifyLine(lines[i], i, recordOpen) == LineKind::Record) {
      last = i;
      recordOpen = true;
    }
  }
  return last;
}

}  // namespace

ListCheck CheckConversionData(const std::vector<std::string>& lines) {
  ListCheck check;
  const auto message = [](std::size_t line, const std::string& text) { return "line " + std::to_string(line) + ": " + text; };
  if (lines.empty()) {
    check.warnings.push_back("line 0: the list is empty; it has no header line and no record");
    return check;
  }
  // With no record line this is 0, which the loop below never reaches as it starts at 1.
  const std::size_t closing = LastRecordLine(lines);
  bool recordOpen = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const LineKind kind = ClassifyLine(lines[i], i, recordOpen);
    if (kind == LineKind::SubRule) {
      const auto fields = SplitCommaText(lines[i]);
      if (fields.size() < 3)
        check.errors.push_back(message(i, "a sub-rule needs three fields, it has " + std::to_string(fields.size())));
      continue;
    }
    if (kind != LineKind::Record) continue;
    recordOpen = true;
    const auto fields = SplitCommaText(lines[i]);
    if (i == closing) {
      // The run shows every record line it reads, the closing one too, by its first three fields.
      if (fields.size() < 3)
        check.errors.push_back(message(i, "the closing line needs three fields, it has " + std::to_string(fields.size())));
      // A closing line is whatever is not meant as a record; six fields look like one.
      if (fields.size() >= 6 && fields[0] != sjis::Literal("以上")) {
        check.warnings.push_back(message(i, "the last record is never applied: no closing line follows it"));
        // A parse failure is only a warning here, since this line is not applied; its text already
        // names the line, so message() is not used.
        if (const auto parsed = ParseMergerRecord(fields, i); !parsed) check.warnings.push_back(parsed.error());
      }
      continue;
    }
    const auto parsed = ParseMergerRecord(fields, i);
    if (!parsed) {
      check.errors.push_back(parsed.error());
      continue;
    }
    if (!IsPrefecture(parsed->Prefecture)) check.warnings.push_back(message(i, "the prefecture is not one of the 47"));
    // An absent or empty field 7 passes without a warning.
    if (parsed->NewPrefecture && !parsed->NewPrefecture->empty() && !IsPrefecture(*parsed->NewPrefecture)) {
      check.warnings.push_back(message(i, "the new prefecture is not one of the 47"));
    }
  }
  return check;
}

std::string PackConversionData(std::string_view text) { return Scramble(text); }

}  // namespace soranix
