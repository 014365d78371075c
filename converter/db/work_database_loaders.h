#pragma once
// Storing the rows of a work table kept in memory through several connections of their own,
// while the run goes on: the database engine works on other cores than the run. Each
// connection inserts in one transaction; none commits before every row is in, and a failure
// anywhere rolls all of them back.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "db/fb_connection.h"
#include "db/row_feed.h"

namespace soranix::db {

// Inserts the rows of `block` on `connection`, in its transaction.
void InsertBlock(Connection& connection, const RowBlock& block);

class BackgroundStore {
 public:
  // Attaches `connections` connections with `options` and starts taking rows; throws the
  // database's error.
  BackgroundStore(const AttachOptions& options, std::size_t connections, NextRows next);
  ~BackgroundStore();  // rolls back whatever was not committed
  BackgroundStore(const BackgroundStore&) = delete;
  BackgroundStore& operator=(const BackgroundStore&) = delete;

  // Wakes the store when rows became ready or the feed finished.
  void RowsReady();
  // Whether a connection failed: the store takes no more rows.
  bool Failed();
  // Waits until the feed has finished and every row is in, then commits every connection.
  // Throws the first error.
  void Finish();

 private:
  struct Worker {
    std::unique_ptr<Connection> connection;
    std::thread thread;
  };
  void Work(Worker& worker);
  void Fail(std::exception_ptr failure);
  void Stop() noexcept;

  NextRows next_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::uint64_t readyCount_ = 0;  // RowsReady calls so far
  bool closing_ = false;
  std::exception_ptr failure_;
};

}  // namespace soranix::db
