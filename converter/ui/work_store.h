#pragma once
// What the main window needs of the work database beyond the conversion run's WorkTable:
// emptying the table at the end of a run and when the window closes. The program hands in the real database.

#include "engine/work_table.h"

namespace soranix::ui {

class WorkStore {
 public:
  virtual ~WorkStore() = default;
  virtual WorkTable& Table() = 0;
  // Empties CUSTOMERS (connects, deletes, commits, disconnects); throws on failure.
  virtual void ClearCustomerRows() = 0;
  // Empties CUSTOMERS at the end of a run, quietly; a store that keeps no rows does nothing.
  virtual void EmptyAfterRun() {}
};

}  // namespace soranix::ui
