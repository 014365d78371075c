/*
 * Checks a merger list held as lines, closes it, and turns it into the bytes of its file. Checking
 * and closing both look for the last record line, because a record is applied only once another
 * record line follows it. Checking collects messages and leaves the lines alone, while closing
 * appends to the caller's list. Packing checks nothing, so a list should be checked and closed
 * first.
 */
#include "data/data_check.h"

#include <algorithm>

#include "data/comma_text.h"
#include "data/conversion_data.h"
#include "data/merger_record.h"
#include "settings/share.h"
#include "settings/sjis.h"

namespace soranix {

std::string ClosingLine() { return sjis::Literal("以上,,"); }

bool IsClosingLine(std::string_view line) {
  // Only the first field decides; whatever follows it is ignored.
  const auto fields = SplitCommaText(line);
  return !fields.empty() && fields[0] == sjis::Literal("以上");
}

namespace {

bool IsPrefecture(const std::string& name) {
  const auto& table = PrefectureTable();
  return std::find(table.begin(), table.end(), name) != table.end();
}

// Index of the last record line, or -1.
long LastRecordLine(const std::vector<std::string>& lines) {
  long last = -1;
  bool recordOpen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ClassifyLine(lines[i], i, recordOpen) == LineKind::Record) {
      last = static_cast<long>(i);
      recordOpen = true;
    }
  }
  return last;
}

}  // namespace

std::vector<std::string> CheckConversionData(const std::vector<std::string>& lines) {
  std::vector<std::string> problems;
  auto report = [&](std::size_t line, const std::string& text) {
    problems.push_back("line " + std::to_string(line) + ": " + text);
  };
  if (lines.empty()) {
    problems.push_back("line 0: the list is empty; it needs a header line");
    return problems;
  }
  bool recordOpen = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const LineKind kind = ClassifyLine(lines[i], i, recordOpen);
    if (kind == LineKind::SubRule) {
      const auto fields = SplitCommaText(lines[i]);
      if (fields.size() < 3) report(i, "a sub-rule needs three fields, it has " + std::to_string(fields.size()));
    } else if (kind == LineKind::Record) {
      recordOpen = true;
      // A closing line is classified as a record, but its three fields would be reported as too
      // few if it were parsed.
      if (IsClosingLine(lines[i])) continue;
      const auto fields = SplitCommaText(lines[i]);
      const auto parsed = ParseMergerRecord(fields, i);
      if (!parsed.record) {
        // Added without the "line N" prefix, since the parser was given the index for its own
        // message.
        problems.push_back(parsed.error);
        continue;
      }
      if (!IsPrefecture(parsed.record->Prefecture)) report(i, "the prefecture is not one of the 47");
      if (parsed.record->NewPrefecture && !parsed.record->NewPrefecture->empty() && !IsPrefecture(*parsed.record->NewPrefecture)) {
        report(i, "the new prefecture is not one of the 47");
      }
    }
  }
  const long last = LastRecordLine(lines);
  if (last > 0 && !IsClosingLine(lines[static_cast<std::size_t>(last)])) {
    report(static_cast<std::size_t>(last), "the last record is never applied: no closing line follows it");
  }
  return problems;
}

bool EnsureClosingLine(std::vector<std::string>& lines) {
  const long last = LastRecordLine(lines);
  // -1 means no record was found and 0 is the header, so there is nothing to close.
  if (last <= 0 || IsClosingLine(lines[static_cast<std::size_t>(last)])) return false;
  lines.push_back(ClosingLine());
  return true;
}

std::string PackConversionData(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return Scramble(text);
}

}  // namespace soranix
