#include "db/work_database_loaders.h"

#include <algorithm>
#include <stdexcept>

namespace soranix::db {

namespace {

// Late rows are read and written this many at a time, so that their copies stay small.
constexpr std::size_t kLateRowsAtOnce = 2000;

void InsertBlock(Connection& connection, const RowBlock& block) {
  std::size_t done = 0;
  RunBatches(connection, block.unchanged, 4, InsertBlockSql, false, done);
  RunBatches(connection, block.changed, 7, InsertChangedBlockSql, false, done);
}

// The first and last code of a block; the rows of a block follow one another in key order.
std::pair<long, long> CodeRange(const RowBlock& block) {
  long first = 0, last = 0;
  bool any = false;
  for (const auto* rows : {&block.unchanged, &block.changed}) {
    for (const BatchRow& row : *rows) {
      first = any ? std::min(first, row.code) : row.code;
      last = any ? std::max(last, row.code) : row.code;
      any = true;
    }
  }
  return {first, last};
}

}  // namespace

BackgroundStore::BackgroundStore(const AttachOptions& options, std::size_t connections, NextRows next) : next_(std::move(next)) {
  for (std::size_t i = 0; i < connections; ++i) {
    auto worker = std::make_unique<Worker>();
    worker->connection = std::make_unique<Connection>();
    worker->connection->Attach(options);
    worker->connection->StartTransaction();
    workers_.push_back(std::move(worker));
  }
  for (auto& worker : workers_) worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
}

BackgroundStore::~BackgroundStore() {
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
      worker.inserted.push_back(CodeRange(block));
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

std::vector<std::vector<long>> BackgroundStore::LateRowsByWorker(const std::vector<long>& late) const {
  struct Range {
    long first, last;
    std::size_t worker;
  };
  std::vector<Range> ranges;
  for (std::size_t w = 0; w < workers_.size(); ++w) {
    for (const auto& [first, last] : workers_[w]->inserted) ranges.push_back({first, last, w});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  std::vector<std::vector<long>> byWorker(workers_.size());
  for (const long code : late) {
    auto after = std::upper_bound(ranges.begin(), ranges.end(), code, [](long c, const Range& r) { return c < r.first; });
    if (after == ranges.begin() || std::prev(after)->last < code) {
      throw std::logic_error("row " + std::to_string(code) + " was changed after its insert, but no connection inserted it");
    }
    byWorker[std::prev(after)->worker].push_back(code);
  }
  return byWorker;
}

void BackgroundStore::Finish(const std::vector<long>& late, const CurrentAddress& currentAddress) {
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  if (failure_) std::rethrow_exception(failure_);

  // A row can only be changed by the transaction that inserted it until that one commits.
  const std::vector<std::vector<long>> byWorker = LateRowsByWorker(late);
  for (std::size_t w = 0; w < workers_.size(); ++w) {
    if (byWorker[w].empty()) continue;
    workers_[w]->thread = std::thread([this, w, &byWorker, &currentAddress] {
      try {
        std::vector<BatchRow> rows;
        const std::vector<long>& codes = byWorker[w];
        for (std::size_t begin = 0; begin < codes.size(); begin += kLateRowsAtOnce) {
          rows.assign(std::min(kLateRowsAtOnce, codes.size() - begin), BatchRow{});
          for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].code = codes[begin + i];
            currentAddress(rows[i].code, rows[i]);
          }
          std::size_t done = 0;
          RunBatches(*workers_[w]->connection, rows, 3, UpdateBlockSql, true, done);
        }
      } catch (...) {
        Fail(std::current_exception());
      }
    });
  }
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  if (failure_) std::rethrow_exception(failure_);
  for (auto& worker : workers_) worker->connection->Commit();
}

}  // namespace soranix::db
