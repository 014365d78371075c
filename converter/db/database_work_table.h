/*
 * Adapts db::WorkDatabase to the WorkTable interface: each call is forwarded, and only the rows of
 * a search are converted on the way, by ToRowInputs.
 */
#pragma once
// The conversion run's view of the work database.

#include "db/work_database.h"
#include "engine/work_table.h"

namespace soranix {

// The rows of a search as the rewriting takes them.
inline std::vector<RowInput> ToRowInputs(std::vector<db::SearchRow> found) {
  std::vector<RowInput> rows;
  rows.reserve(found.size());
  // The vector was taken by value so that names and addresses can be moved out of it rather than
  // copied.
  for (db::SearchRow& row : found) rows.push_back({row.LineIndex, std::move(row.Name), std::move(row.Address)});
  return rows;
}

class DatabaseWorkTable : public WorkTable {
 public:
  explicit DatabaseWorkTable(db::WorkDatabase& database) : database_(database) {}

  void Connect() override { database_.Connect(); }
  void Disconnect() override { database_.Disconnect(); }
  bool TransactionActive() const override { return database_.TransactionActive(); }
  void Commit() override { database_.Commit(); }
  void LoadCustomerRows(const ImportSettings& settings) override { database_.LoadCustomerRows(settings); }
  std::optional<FileFingerprint> LoadedSource() const override { return database_.LoadedSource(); }
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override {
    return ToRowInputs(database_.FindCandidates(prefecture, oldName2));
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override { database_.StoreNewAddress(lineIndex, parts); }
  bool RowHasStandIns(RowKey lineIndex) const override { return database_.RowHasStandIns(lineIndex); }

 private:
  // Not owned: the database must outlive this table. No other state is kept here, so connection
  // and transaction are those of the caller's object.
  db::WorkDatabase& database_;
};

}  // namespace soranix
