#pragma once
// How a work table kept in memory hands its rows to the database layer for storing.

#include <functional>
#include <vector>

#include "db/batch_statements.h"

namespace soranix::db {

// The next rows a store takes, in key order.
struct RowBlock {
  std::vector<BatchRow> unchanged;  // code, name, address (the O_ columns take the address)
  std::vector<BatchRow> changed;    // code, name, address, the address as read
  void clear() {
    unchanged.clear();
    changed.clear();
  }
};

enum class RowFeed {
  Rows,     // the block holds rows
  NotYet,   // no rows are ready: RowsReady tells when some are
  Finished  // every row has been handed out
};
// Fills a block with the next rows. Called from the store's threads.
using NextRows = std::function<RowFeed(RowBlock& block)>;
// Fills in the current address of a row (city, town and address as texts 0-2).
using CurrentAddress = std::function<void(RowKey code, BatchRow& row)>;

}  // namespace soranix::db
