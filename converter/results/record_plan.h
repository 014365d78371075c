#pragma once
// The records of a merger list as a run walks them, read once before any row is searched,
// and what applying one of them to rows gives. The run applies them record by record over
// the whole table, or hands them to parts of the rows on threads of their own.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/work_table.h"
#include "mergerlist/merger_record.h"
#include "results/results_list.h"
#include "text/import_settings.h"
#include "text/result.h"

namespace soranix {

// A record line as the walk meets it: shown in the progress line when the walk reaches it,
// applied when the line after its sub-rules closes it (the list's closing line never is).
struct PlannedRecord {
  std::string caption;                 // as the progress line shows the record
  std::size_t lineNumber = 0;          // counted from 0, as the list's lines are
  std::optional<MergerRecord> record;  // a closed record that reads
  bool searched = false;               // its date lies in the run's range
  std::string prefecture;              // what its search asks for beside the second old name
  std::vector<Result<SubRule>> subRules;
};

struct RecordPlan {
  std::vector<PlannedRecord> records;  // in the list's order, up to the first fault
  std::size_t lineCount = 0;
  // The list's fault that ends the walk at the last record (Shift-JIS); empty for none.
  std::string error;
  // Every sub-rule line reads, so that applying a record fails on no row.
  bool subRulesRead = true;
};

RecordPlan PlanRecords(const std::vector<std::string>& lines, const ImportSettings& settings);

// Where a record's rows come from and where what it changes goes: the whole work table, or a
// part of its rows.
struct RecordTarget {
  RowPart& rows;
  ResultsList& results;
  std::set<RowKey>& leftUnchanged;  // rows listed as left unchanged: one entry a row
};

// Applies a closed record that reads to its candidates among the target's rows: lists every
// row it changes and stores the row's new address, or lists once a row that cannot change.
Status ApplyPlannedRecord(const PlannedRecord& planned, RecordTarget target);

// A whole work table as a target of records.
class WholeTable : public RowPart {
 public:
  explicit WholeTable(WorkTable& table) : table_(table) {}
  std::size_t Number() const override { return 0; }
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override {
    return table_.FindRecordCandidates(record, prefecture);
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override { table_.StoreNewAddress(lineIndex, parts); }
  bool RowHasStandIns(RowKey lineIndex) const override { return table_.RowHasStandIns(lineIndex); }
  bool StopRequested() const override { return false; }

 private:
  WorkTable& table_;
};

}  // namespace soranix
