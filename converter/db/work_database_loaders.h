#pragma once
// Inserting the rows of a load through several connections of their own at once, so that
// the database engine works on several cores. Each connection inserts in one transaction;
// none commits before every row is in, and a failure anywhere rolls all of them back.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "db/batch_statements.h"
#include "db/fb_connection.h"

namespace soranix::db {

class ParallelInserter {
 public:
  // Attaches `connections` connections with `options`; throws the database's error.
  ParallelInserter(const AttachOptions& options, std::size_t connections);
  ~ParallelInserter();  // rolls back whatever was not committed
  ParallelInserter(const ParallelInserter&) = delete;
  ParallelInserter& operator=(const ParallelInserter&) = delete;

  // Hands rows to the next free connection; waits while every connection has work queued.
  // Throws the error of a connection that failed.
  void Add(std::vector<BatchRow> rows);
  // Waits for every row to be inserted and commits every connection; throws the first error.
  void Commit();

 private:
  void Work(Connection& connection);
  void Stop() noexcept;
  void ThrowFailure();

  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<BatchRow>> queue_;
  std::size_t busy_ = 0;
  bool closing_ = false;
  std::exception_ptr failure_;
};

}  // namespace soranix::db
