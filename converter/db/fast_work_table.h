#pragma once
// The work table for large files: the same rows, results and work table as the plain one,
// with far fewer round trips. It keeps every row's name and current address in memory,
// indexed by the texts the merger list will search for, and decides each record's candidates
// there, under the same character-aware LIKE conditions as the database search. The rows the
// run changes are written to CUSTOMERS once each, in key order, when the searches are done
// (or when the run commits or disconnects first); loading goes through several connections.

#include <vector>

#include "db/work_database.h"
#include "engine/address_index.h"
#include "engine/work_table.h"

namespace soranix {

// The prefectures and second old names that the records of a merger list search for.
std::vector<std::string> SearchTexts(const std::vector<std::string>& dataLines);

// The codes of the rows the database search would find, in key order: the joined address
// holds both values under LIKE '%value%' (character-aware). With a record, leaves out the
// rows whose address already shows its new names.
std::vector<long> MatchingRows(const AddressIndex& index, const std::string& prefecture, const std::string& oldName2,
                               const MergerRecord* record);

class FastWorkTable : public WorkTable {
 public:
  explicit FastWorkTable(db::WorkDatabase& database) : database_(database) {}

  // Lets the copy of the rows in memory go once the run has written its changes: a batch run
  // needs only its results and the file from here, and writing the file back is its peak.
  // A later search needs a new load.
  void ForgetRows() {
    if (changed_.empty()) index_ = AddressIndex();
  }

  void Connect() override;
  void Disconnect() override;
  // Also while changed rows wait to be written, so that the run's end steps commit them.
  bool TransactionActive() const override;
  void Commit() override;
  void LoadCustomerRows(const ImportSettings& settings) override;
  std::optional<FileFingerprint> LoadedSource() const override { return database_.LoadedSource(); }
  void PrepareSearches(const std::vector<std::string>& dataLines) override;
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override;
  // Leaves out the rows whose address already shows the record's new names.
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override;
  void StoreNewAddress(const std::string& lineIndex, const AddressParts& parts) override;
  bool RowHasStandIns(long lineIndex) const override { return database_.RowHasStandIns(lineIndex); }
  void FinishSearches() override;

 private:
  std::vector<RowInput> Search(const std::string& prefecture, const std::string& oldName2, const MergerRecord* record);
  void WriteChangedRows();

  db::WorkDatabase& database_;
  AddressIndex index_;
  std::vector<long> changed_;  // codes of rows changed since the last write, in store order
};

}  // namespace soranix
