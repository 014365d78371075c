#pragma once
// The work table for large files: the same rows, results and work table as the plain one,
// with far fewer round trips. It keeps every row's name and current address in memory,
// indexed by the texts the merger list will search for, and decides each record's candidates
// there, under the same character-aware LIKE conditions as the database search. While the
// run reads the file and searches, several connections of their own insert the rows: first,
// in key order, the rows whose address holds none of the list's old names, which no search
// can change; the others once the searches are done, with their last address. The rows are
// committed when the run commits or disconnects.
//
// It can also run the records itself (LoadInParts): the rows then go into parts of a few
// thousand rows in key order, each with an index of its own, and threads of the table run the
// records over each part while the file is still read; a part's rows are stored as soon as
// its records have run, and its index goes.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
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
std::vector<RowKey> MatchingRows(const AddressIndex& index, const std::string& prefecture, const std::string& oldName2,
                                 const MergerRecord* record);

class FastWorkTable : public WorkTable {
 public:
  explicit FastWorkTable(db::WorkDatabase& database);
  ~FastWorkTable() override;

  // Lets the copy of the rows in memory go once the run has written its changes: a batch run
  // needs only its results and the file from here, and writing the file back is its peak.
  // A later search needs a new load.
  void ForgetRows();

  bool LoadInParts(const ImportSettings& settings, const PartWork& work) override;
  // Rows of a part (32,768 unless set): tests set a few, to have many parts.
  void SetPartRows(std::size_t rows) { partRows_ = std::max<std::size_t>(rows, 1); }
  void Connect() override;
  void Disconnect() override;
  // Also while rows wait to be stored, so that the run's end steps commit them.
  bool TransactionActive() const override;
  void Commit() override;
  void LoadCustomerRows(const ImportSettings& settings) override;
  std::optional<FileFingerprint> LoadedSource() const override { return database_.LoadedSource(); }
  void PrepareSearches(const std::vector<std::string>& dataLines) override;
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override;
  // Leaves out the rows whose address already shows the record's new names.
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override;
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override;
  bool RowHasStandIns(RowKey lineIndex) const override { return database_.RowHasStandIns(lineIndex); }
  void FinishSearches() override;
  void DropPendingRows() override;

  // How many rows of the last load have been handed out to be inserted so far.
  std::size_t RowsHandedOut();

 private:
  class Part;
  // Rows the store takes at a time.
  static constexpr std::size_t kRowsPerBlock = 2000;

  std::vector<RowInput> Search(const std::string& prefecture, const std::string& oldName2, const MergerRecord* record);
  void StartStore();
  void AddRow(RowKey code, std::string_view name, const AddressParts& address);
  void EndReading(bool searchesDone);
  db::RowFeed NextRows(db::RowBlock& block);
  void Take(std::size_t row, db::RowBlock& block);
  static void TakeRow(const AddressIndex& index, std::size_t row, db::RowBlock& block);
  void AddPartRow(RowKey code, std::string_view name, const AddressParts& address, bool standIns);
  void QueueFillingPart();
  void WorkOnParts();
  // Queues the last part and waits until every part's work is done, letting the user stop.
  void FinishParts();
  void EndPartWorkers() noexcept;
  // Empties what the last load left, before the next one reads the file.
  void ResetForLoad();
  db::RowFeed NextPartRows(db::RowBlock& block);
  void StoreRows();
  void DropStore() noexcept;

  db::WorkDatabase& database_;
  // Guards the rows against the store's threads: they read the rows while this thread adds
  // and changes them. This thread's own reads need no lock.
  std::mutex mutex_;
  AddressIndex index_;
  std::vector<bool> handedOut_;  // row -> taken by the store
  std::size_t handedOutCount_ = 0;
  std::size_t quietCursor_ = 0;  // the next row to look at while the searches run
  std::size_t restCursor_ = 0;   // the next row to look at once they are done
  bool readingDone_ = false;
  bool searchesDone_ = false;
  bool pendingDropped_ = false;  // after an abort: rows not handed to the store yet stay out
  std::vector<RowKey> late_;     // codes of rows changed after the store took them
  bool storing_ = false;         // rows of the last load are not yet all stored and committed
  std::shared_ptr<const SearchTextSet> searchTexts_;

  // The load in parts. The filling part is this thread's alone; a queued part is its
  // worker's until done, then the store's. The list itself is guarded by mutex_.
  bool inParts_ = false;
  std::size_t partRows_;
  const PartWork* partWork_ = nullptr;
  std::unique_ptr<Part> filling_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::size_t partsTaken_ = 0;  // parts a worker has taken
  std::size_t partsDone_ = 0;
  bool allQueued_ = false;
  std::size_t storePart_ = 0;  // the part whose rows the store takes next, from storeRow_
  std::size_t storeRow_ = 0;
  std::condition_variable partsChanged_;
  std::atomic<bool> stopParts_{false};
  std::exception_ptr partFailure_;
  std::vector<std::thread> workers_;
  std::unique_ptr<db::BackgroundStore> store_;  // declared last: it ends before the rows it reads
};

}  // namespace soranix
