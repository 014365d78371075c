#include "db/work_database_loaders.h"

namespace soranix::db {

namespace {

// Rows waiting per connection: enough to keep each busy while the file is read.
constexpr std::size_t kQueuedPerConnection = 2;

}  // namespace

ParallelInserter::ParallelInserter(const AttachOptions& options, std::size_t connections) {
  for (std::size_t i = 0; i < connections; ++i) {
    connections_.push_back(std::make_unique<Connection>());
    connections_.back()->Attach(options);
    connections_.back()->StartTransaction();
  }
  for (auto& connection : connections_) workers_.emplace_back([this, c = connection.get()] { Work(*c); });
}

ParallelInserter::~ParallelInserter() {
  Stop();
  for (auto& connection : connections_) {
    try {
      connection->Rollback();
    } catch (...) {
      // Releasing the connection below ends its transaction all the same.
    }
  }
  connections_.clear();  // detaches; a transaction still open is rolled back
}

void ParallelInserter::Work(Connection& connection) {
  for (;;) {
    std::vector<BatchRow> rows;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      rows = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
    }
    std::exception_ptr failure;
    try {
      std::size_t done = 0;
      RunBatches(connection, rows, 4, InsertBlockSql, false, done);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    --busy_;
    if (failure && !failure_) failure_ = failure;
    if (failure_) {
      closing_ = true;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

void ParallelInserter::ThrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void ParallelInserter::Add(std::vector<BatchRow> rows) {
  if (rows.empty()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || queue_.size() < kQueuedPerConnection * connections_.size(); });
  ThrowFailure();
  queue_.push_back(std::move(rows));
  changed_.notify_all();
}

void ParallelInserter::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void ParallelInserter::Commit() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || (queue_.empty() && busy_ == 0); });
    ThrowFailure();
  }
  Stop();
  ThrowFailure();
  for (auto& connection : connections_) connection->Commit();
}

}  // namespace soranix::db
