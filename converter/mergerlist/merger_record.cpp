/*
 * Sorts the lines of a merger list into kinds and turns their split fields into records and
 * sub-rules. Both parsers check the field count before they index, and report failure as a Result
 * with a message.
 */
#include "mergerlist/merger_record.h"

#include "text/sjis.h"

namespace soranix {

Result<MergerRecord> ParseMergerRecord(const std::vector<std::string>& fields, std::size_t lineNumber) {
  if (fields.size() < 6) {
    return Failure{"line " + std::to_string(lineNumber) + ": a record needs six fields, it has " + std::to_string(fields.size())};
  }
  const auto date = ParseDate(fields[5]);
  if (!date) return Failure{"line " + std::to_string(lineNumber) + ": '" + fields[5] + "' is not a valid date"};
  MergerRecord record;
  record.Prefecture = fields[0];
  record.OldName1 = fields[1];
  record.OldName2 = fields[2];
  record.NewName1 = fields[3];
  record.NewName2 = fields[4];
  record.EffectiveDateText = fields[5];
  record.EffectiveDate = *date;
  // A missing field leaves the optional unset, while a present but empty one gives an empty
  // string, so callers can tell them apart.
  if (fields.size() > 6) record.LabelRule = fields[6];
  if (fields.size() > 7) record.NewPrefecture = fields[7];
  // With ten fields, fields 8 and 9 become the exclusion words.
  if (fields.size() > 8) record.ExclusionWords.assign(fields.begin() + 8, fields.end());
  return record;
}

Result<SubRule> ParseSubRule(const std::vector<std::string>& fields, std::string_view line) {
  if (fields.size() < 3) {
    return Failure{"sub-rule '" + std::string(line) + "' needs three fields, it has " + std::to_string(fields.size())};
  }
  SubRule rule;
  rule.Marker = std::string(sjis::Trim(fields[0]));
  rule.PlaceName = fields[1];
  rule.Replacement = fields[2];
  // Field 3 is neither stored nor checked; five fields give one word, field 4.
  if (fields.size() > 4) rule.ExclusionWords.assign(fields.begin() + 4, fields.end());
  return rule;
}

std::string RecordCaption(const std::vector<std::string>& fields) {
  // Missing fields read as empty, so a line with the single field 以上 gives "以上 - " rather than an
  // out-of-range read.
  auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  return field(0) + " - " + field(1) + field(2);
}

LineKind ClassifyLine(std::string_view line, std::size_t lineNumber, bool recordOpen) {
  if (lineNumber == 0) return LineKind::Header;
  const std::string_view trimmed = sjis::Trim(line);
  if (trimmed.empty()) return LineKind::Blank;
  if (trimmed.starts_with("//")) return LineKind::Comment;
  // The blank test above guarantees a first character for front(). A '#' line before any record
  // falls through to Record.
  if (recordOpen && trimmed.front() == '#') return LineKind::SubRule;
  return LineKind::Record;
}

}  // namespace soranix
