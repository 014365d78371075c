/*
 * Worker threads pull blocks of rows from one shared feed, and each inserts them through its own
 * connection and open transaction. A worker sleeps when the feed has nothing yet and ends when the
 * feed is finished or the store is closing. Finish joins the workers and commits; destruction
 * without it rolls back. The mutex guards the counter, the closing flag and the first failure, but
 * not the feed, which must itself cope with calls from several threads.
 */
#include "db/work_database_loaders.h"

namespace soranix::db {

void InsertBlock(Connection& connection, const RowBlock& block) {
  RunBatches(connection, block.unchanged, 4, InsertBlockSql, false);
  RunBatches(connection, block.changed, 7, InsertChangedBlockSql, false);
}

BackgroundStore::BackgroundStore(const AttachOptions& options, std::size_t connections, NextRows next) : next_(std::move(next)) {
  for (std::size_t i = 0; i < connections; ++i) {
    auto worker = std::make_unique<Worker>();
    worker->connection = std::make_unique<Connection>();
    worker->connection->Attach(options);
    worker->connection->StartTransaction(false);
    workers_.push_back(std::move(worker));
  }
  // Threads start only after every connection is attached: if Attach throws, the destructor does
  // not run, and destroying a running std::thread would end the program.
  for (auto& worker : workers_) worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
}

BackgroundStore::~BackgroundStore() {
  // The threads must be gone before their connections are rolled back here.
  Stop();
  for (auto& worker : workers_) {
    try {
      worker->connection->Rollback();
    } catch (...) {
      // Detaching below ends the transaction all the same.
    }
  }
  workers_.clear();
}

void BackgroundStore::Work(Worker& worker) {
  RowBlock block;
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      // The count is read before the feed is asked. If it was 5 and RowsReady makes it 6 between
      // NotYet and the wait, the wait returns at once instead of missing the call.
      seen = readyCount_;
    }
    try {
      block.clear();
      const RowFeed feed = next_(block);
      if (feed == RowFeed::Finished) return;
      if (feed == RowFeed::NotYet) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closing_ || readyCount_ != seen; });
        continue;
      }
      InsertBlock(*worker.connection, block);
    } catch (...) {
      Fail(std::current_exception());
      return;
    }
  }
}

void BackgroundStore::Fail(std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = failure;
  closing_ = true;
  ready_.notify_all();
}

void BackgroundStore::RowsReady() {
  std::lock_guard lock(mutex_);
  ++readyCount_;
  ready_.notify_all();
}

bool BackgroundStore::Failed() {
  std::lock_guard lock(mutex_);
  return failure_ != nullptr;
}

void BackgroundStore::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

// Unlike Stop, this does not set the closing flag, so the workers drain the feed first. After the
// joins, the failure can be read without the lock.
void BackgroundStore::Finish() {
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  if (failure_) std::rethrow_exception(failure_);
  for (auto& worker : workers_) worker->connection->Commit();
}

}  // namespace soranix::db
