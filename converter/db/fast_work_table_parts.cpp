// The fast work table's load in parts: the records run over parts of the rows on threads of
// the table while the file is still read, and each part is stored once they have run.

#include <algorithm>
#include <chrono>

#include "db/fast_work_table.h"
#include "db/work_database_loaders.h"

namespace soranix {

namespace {

// Rows of a part: small enough that the first parts are stored while the file is read, large
// enough that the per-record cost of a part (a few lookups) stays small beside its rows.
constexpr std::size_t kPartRows = 32768;
// Parts read but not yet stored, at most: where the database is slower than the reading, the
// reading waits rather than keeping the whole file in memory.
constexpr std::size_t kPartsAhead = 3;

// Threads that run the records: the reading thread and the store's connections need cores too.
std::size_t PartWorkers() {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(cores / 2, 1, 8);
}

}  // namespace

class FastWorkTable::Part : public RowPart {
 public:
  Part(const FastWorkTable& table, std::size_t number) : table_(table), number_(number) {}

  std::size_t Number() const override { return number_; }
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override {
    std::vector<RowInput> rows;
    for (const RowKey code : MatchingRows(index, prefecture, record.OldName2, &record)) rows.push_back(index.Row(code));
    return rows;
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override { index.UpdateRow(lineIndex, parts); }
  bool RowHasStandIns(RowKey lineIndex) const override { return std::binary_search(standIns.begin(), standIns.end(), lineIndex); }
  bool StopRequested() const override { return table_.stopParts_.load(std::memory_order_relaxed); }

  AddressIndex index;
  std::vector<RowKey> standIns;  // ascending
  bool done = false;             // its work has run: the store may take its rows
  std::size_t rowsLeft = 0;      // rows the store has yet to copy out; then the index goes

 private:
  const FastWorkTable& table_;
  std::size_t number_;
};

// Here, where a part is a complete type.
FastWorkTable::FastWorkTable(db::WorkDatabase& database) : database_(database), partRows_(kPartRows) {}

FastWorkTable::~FastWorkTable() {
  EndPartWorkers();
  DropStore();
}

void FastWorkTable::ForgetRows() {
  if (storing_) return;
  index_ = AddressIndex();
  parts_.clear();
}

void FastWorkTable::ResetForLoad() {
  EndPartWorkers();  // before the store: they tell it of their parts
  DropStore();
  storing_ = false;
  std::lock_guard lock(mutex_);
  index_.Clear();
  handedOut_.clear();
  handedOutCount_ = 0;
  quietCursor_ = restCursor_ = 0;
  readingDone_ = searchesDone_ = pendingDropped_ = false;
  late_.clear();
  inParts_ = false;
  partWork_ = nullptr;
  filling_.reset();
  parts_.clear();
  partsTaken_ = partsDone_ = 0;
  allQueued_ = false;
  storePart_ = storeRow_ = 0;
  stopParts_ = false;
  partFailure_ = nullptr;
}

bool FastWorkTable::LoadInParts(const ImportSettings& settings, const PartWork& work) {
  if (!searchTexts_) return false;  // the list was never prepared for
  ResetForLoad();
  {
    std::lock_guard lock(mutex_);
    inParts_ = true;
    partWork_ = &work;
  }
  for (std::size_t n = PartWorkers(); n > 0; --n) workers_.emplace_back([this] { WorkOnParts(); });
  try {
    database_.ReadCustomerRows(
        settings, [this] { StartStore(); },
        [this](RowKey code, std::string_view name, const std::array<std::string, 3>& address, bool standIns) {
          AddPartRow(code, name, address, standIns);
        });
  } catch (...) {
    // The rows read before the failure are stored; the parts not yet run need not be.
    stopParts_ = true;
    FinishParts();
    throw;
  }
  // A stopped load ends the run: the parts need not run either.
  if (!database_.LoadedSource()) stopParts_ = true;
  FinishParts();
  if (partFailure_) std::rethrow_exception(partFailure_);
  return true;
}

void FastWorkTable::AddPartRow(RowKey code, std::string_view name, const AddressParts& address, bool standIns) {
  if (!filling_) filling_ = std::make_unique<Part>(*this, parts_.size());
  filling_->index.AddRow(code, name, address);
  if (standIns) filling_->standIns.push_back(code);
  if (filling_->index.RowCount() >= partRows_) QueueFillingPart();
}

void FastWorkTable::QueueFillingPart() {
  if (!filling_) return;
  {
    std::unique_lock lock(mutex_);
    parts_.push_back(std::move(filling_));
    partsChanged_.notify_all();
    // Only a store of its own connections takes parts while the file is read; one that
    // failed takes no more.
    while (store_ && parts_.size() - storePart_ > kPartsAhead && !stopParts_ && !store_->Failed()) {
      partsChanged_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
}

void FastWorkTable::WorkOnParts() {
  std::unique_lock lock(mutex_);
  for (;;) {
    partsChanged_.wait(lock, [this] { return partsTaken_ < parts_.size() || allQueued_; });
    if (partsTaken_ == parts_.size()) return;  // all queued and all taken
    Part& part = *parts_[partsTaken_++];
    lock.unlock();
    try {
      if (!stopParts_) {
        // The rows are indexed here rather than as they are read: the reading goes on meanwhile.
        part.index.UseSearchTexts(searchTexts_);
        (*partWork_)(part);
      }
    } catch (...) {
      std::lock_guard failed(mutex_);
      if (!partFailure_) partFailure_ = std::current_exception();
      stopParts_ = true;
    }
    // What only the searches needed goes before the part waits for the store.
    part.index.ForgetSearchTexts();
    lock.lock();
    part.done = true;
    part.rowsLeft = part.index.RowCount();
    ++partsDone_;
    partsChanged_.notify_all();
    if (store_) {
      lock.unlock();
      store_->RowsReady();
      lock.lock();
    }
  }
}

void FastWorkTable::FinishParts() {
  QueueFillingPart();
  {
    std::lock_guard lock(mutex_);
    allQueued_ = true;
    readingDone_ = true;
  }
  partsChanged_.notify_all();
  WorkProgress& progress = database_.Progress();
  std::unique_lock lock(mutex_);
  while (partsDone_ < parts_.size()) {
    if (partsChanged_.wait_for(lock, std::chrono::milliseconds(50), [this] { return partsDone_ == parts_.size(); })) break;
    // The user may stop the run while the last parts run.
    lock.unlock();
    if (progress.StopRequested()) stopParts_ = true;
    lock.lock();
  }
  lock.unlock();
  EndPartWorkers();
  searchTexts_.reset();  // every part has run its records
  if (store_) store_->RowsReady();
}

void FastWorkTable::EndPartWorkers() noexcept {
  if (workers_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    allQueued_ = true;
    stopParts_ = stopParts_ || partsDone_ < parts_.size();
  }
  partsChanged_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

db::RowFeed FastWorkTable::NextPartRows(db::RowBlock& block) {
  Part* part = nullptr;
  std::size_t from = 0;
  std::size_t to = 0;
  {
    std::lock_guard lock(mutex_);
    if (pendingDropped_) return db::RowFeed::Finished;
    for (;;) {
      if (storePart_ == parts_.size()) return allQueued_ ? db::RowFeed::Finished : db::RowFeed::NotYet;
      part = parts_[storePart_].get();
      if (!part->done) return db::RowFeed::NotYet;
      if (storeRow_ < part->index.RowCount()) break;
      ++storePart_;
      storeRow_ = 0;
      partsChanged_.notify_all();  // the reading may go on
    }
    from = storeRow_;
    to = std::min(from + kRowsPerBlock, part->index.RowCount());
    storeRow_ = to;
    handedOutCount_ += to - from;
  }
  // The rows are copied out of the lock: the other connections take theirs meanwhile.
  for (std::size_t row = from; row < to; ++row) TakeRow(part->index, row, block);
  std::lock_guard lock(mutex_);
  part->rowsLeft -= to - from;
  // Every row of the part is copied: the results keep what the run needs of them.
  if (part->rowsLeft == 0) part->index = AddressIndex();
  return db::RowFeed::Rows;
}

}  // namespace soranix
