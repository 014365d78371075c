#pragma once
// The work table for large files: the same rows, results and statements' conditions as the
// plain one, with far fewer round trips. It keeps every row's current address in memory and
// indexes it by the texts the merger list will search for, so a record reads only the rows
// that can hold its names (by key, still through the LIKE conditions, so the database's answer
// stays the authority); loads and stores many rows a statement; and stores the rows of one
// records together, before the next search that reads the database.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "db/work_database.h"
#include "engine/address_index.h"
#include "engine/work_table.h"

namespace soranix {

class FastWorkTable : public WorkTable {
 public:
  explicit FastWorkTable(db::WorkDatabase& database) : database_(database) {}

  void Connect() override;
  void Disconnect() override;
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

 private:
  std::vector<RowInput> Search(const std::string& prefecture, const std::string& oldName2, const MergerRecord* record);
  void FlushStores(bool commit = true);

  db::WorkDatabase& database_;
  AddressIndex index_;
  std::vector<std::pair<long, std::array<std::string, 3>>> pendingStores_;
};

// Whether a value has the LIKE wildcards "%" or "_" as characters, which the index cannot
// answer for.
bool HasWildcard(const std::string& value);

}  // namespace soranix
