#pragma once
// What the conversion run needs of the work database. The database layer provides it; a
// failure is thrown as an exception derived from std::exception.

#include <functional>
#include <string>
#include <vector>

#include "engine/rewrite.h"
#include "text/file_fingerprint.h"
#include "text/import_settings.h"

namespace soranix {

// Bytes a text column of the work table holds (db/schema.sql). A longer address cannot be
// stored: the run leaves such a row unchanged and marks it.
inline constexpr std::size_t kWorkTextBytes = 500;

// A part of the loaded rows, a range of keys, which the records search and change on its own:
// a record's effect on a row depends on that row alone.
class RowPart {
 public:
  virtual ~RowPart() = default;
  // The part's place among the parts, counted from 0 in key order.
  virtual std::size_t Number() const = 0;
  // The candidates of a record among the part's rows, in key order, as WorkTable gives them.
  virtual std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) = 0;
  virtual void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) = 0;
  virtual bool RowHasStandIns(RowKey lineIndex) const = 0;
  // Whether the user stopped the run: the part's work ends after its current record.
  virtual bool StopRequested() const = 0;
};

// Runs the records over a part's rows. Called on a thread of the table's, once for each part,
// several parts at a time; it must not show anything.
using PartWork = std::function<void(RowPart& part)>;

class WorkTable {
 public:
  virtual ~WorkTable() = default;
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool TransactionActive() const = 0;
  virtual void Commit() = 0;
  virtual void LoadCustomerRows(const ImportSettings& settings) = 0;
  // The source file as the load read it: writing back checks that it is still that file.
  virtual std::optional<FileFingerprint> LoadedSource() const = 0;
  // Called once the merger list is read, before the load: a table that indexes its rows for
  // the searches to come can prepare here.
  virtual void PrepareSearches(const std::vector<std::string>& /*dataLines*/) {}
  // Loads the rows as LoadCustomerRows does, and meanwhile runs `work` on parts of them, in key
  // order and on threads of its own, storing a part's rows once its work is done. Returns once
  // the work of every part read is done; throws the first failure of a part's work after the
  // others are done. False, before anything is loaded, from a table that cannot: the run then
  // loads and searches record by record.
  virtual bool LoadInParts(const ImportSettings& /*settings*/, const PartWork& /*work*/) { return false; }
  virtual std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) = 0;
  // The candidates of a record: FindCandidates with its second old name. A table may leave
  // out rows that the record is sure to leave alone (ApplyRecord would give nothing).
  virtual std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) {
    return FindCandidates(prefecture, record.OldName2);
  }
  virtual void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) = 0;
  // Whether the last load gave the row a stand-in for a character Shift-JIS cannot hold (a
  // UTF-8 file's address): the run leaves such a row unchanged and marks it.
  virtual bool RowHasStandIns(RowKey /*lineIndex*/) const { return false; }
  // Called when the run has read its last line (also after an abort): no row changes any
  // more. A table that holds stored rows back may write them from now on; Commit and
  // Disconnect wait until they are written.
  virtual void FinishSearches() {}
  // Called after an abort, before Commit: the rows not written yet need not be. A table that
  // holds rows back commits only those it has written, so that the run ends at once.
  virtual void DropPendingRows() {}
};

}  // namespace soranix
