/*
 * Turns the lines of a merger list into a plan of records, and applies one planned record to a
 * target's rows. The walk keeps one record open, gathers the # lines after it and reads it in full
 * only when the next record line comes, so a record still open at the end holds no MergerRecord.
 * Applying runs from search through candidates to sub-rules; each changed row is then listed in
 * the results and its new address stored in the rows.
 */
#include "results/record_plan.h"

#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

RecordPlan PlanRecords(const std::vector<std::string>& lines, const ImportSettings& settings) {
  RecordPlan plan;
  plan.lineCount = lines.size();
  PlannedRecord* open = nullptr;
  std::vector<std::string> subRuleLines;  // of the open record
  for (std::size_t j = 1; j < lines.size(); ++j) {
    const std::string_view trimmed = sjis::Trim(lines[j]);
    if (trimmed.empty() || trimmed.starts_with("//")) continue;
    if (open && trimmed.front() == '#') {
      subRuleLines.push_back(lines[j]);
      continue;
    }
    if (open) {
      // This line closes the open record; a record that does not read ends the walk there.
      auto parsed = ParseMergerRecord(SplitCommaText(lines[open->lineNumber]), open->lineNumber);
      if (!parsed) {
        plan.error = parsed.error();
        return plan;
      }
      open->record = std::move(*parsed);
      open->searched = DateInRange(open->record->EffectiveDate, settings);
      if (!SearchWithoutPrefecture(open->record->Prefecture, settings)) open->prefecture = open->record->Prefecture;
      open->subRules = ParseSubRules(subRuleLines);
      // One sub-rule that does not read makes this false for the whole plan, but the walk goes on.
      for (const Result<SubRule>& rule : open->subRules) plan.subRulesRead = plan.subRulesRead && rule.ok();
      subRuleLines.clear();
    }
    const std::vector<std::string> fields = SplitCommaText(lines[j]);
    if (fields.size() < 3) {
      plan.error = "line " + std::to_string(j) + ": a record needs six fields, it has " + std::to_string(fields.size());
      return plan;
    }
    // Growing the vector may move the records, so the old `open` must not be used from here on; it
    // is set to the new record below.
    PlannedRecord& next = plan.records.emplace_back();
    next.caption = RecordCaption(fields);
    next.lineNumber = j;
    open = &next;
  }
  return plan;
}

Status ApplyPlannedRecord(const PlannedRecord& planned, RecordTarget target) {
  // The record must hold a value: a record the walk never closed may not be passed.
  const MergerRecord& record = *planned.record;
  std::vector<RowInput> found;
  if (planned.searched) found = target.rows.FindRecordCandidates(record, planned.prefecture);

  std::vector<CandidateRow> candidates;
  candidates.reserve(found.size());
  for (const RowInput& row : found) {
    if (auto candidate = ApplyRecord(record, row)) candidates.push_back(std::move(*candidate));
  }
  // A failing sub-rule returns before any row is listed or stored.
  if (Status applied = ApplySubRules(planned.subRules, candidates); !applied) return applied;

  for (CandidateRow& row : candidates) {
    if (row.NewAddress == row.OldAddress && !row.Alternatives) continue;
    const RowKey lineIndex = row.LineIndex;
    std::optional<ResultMark> unchangeable;
    // Tested before the length, so a row with both faults is listed as rmNotShiftJis.
    if (target.rows.RowHasStandIns(lineIndex)) unchangeable = ResultMark::rmNotShiftJis;
    for (const std::string& part : row.NewAddress) {
      if (!unchangeable && part.size() > kWorkTextBytes) unchangeable = ResultMark::rmTooLong;
    }
    ConversionResult result;
    result.LineIndex = lineIndex;
    result.Name = std::move(row.Name);
    result.MergerDate = record.EffectiveDateText;
    if (unchangeable) {
      // The address stays as loaded, so later records would find the row again.
      if (!target.leftUnchanged.insert(lineIndex).second) continue;
      result.OldAddress = row.OldAddress;
      result.NewAddress = std::move(row.OldAddress);
      result.Mark = *unchangeable;
      target.results.Append(std::move(result));
      continue;
    }
    // NewAddress is copied, not moved, because StoreNewAddress still needs it; MarkFor reads the
    // old address from `result`, since the row's has been moved out.
    result.OldAddress = std::move(row.OldAddress);
    result.NewAddress = row.NewAddress;
    result.Mark = MarkFor(row.Alternatives.has_value(), record.OldName1, result.OldAddress);
    result.Alternatives = std::move(row.Alternatives);
    result.OldName2 = record.OldName2;
    target.results.Append(std::move(result));
    target.rows.StoreNewAddress(lineIndex, row.NewAddress);
  }
  return {};
}

}  // namespace soranix
