#pragma once
// The main window's work store over the real work database.

#include "db/database_work_table.h"
#include "db/fast_work_table.h"
#include "db/work_database.h"
#include "ui/work_store.h"

namespace soranix::ui {

class DatabaseStore : public WorkStore {
 public:
  // `reference`: search and store the plain way.
  DatabaseStore(db::WorkDatabase& database, bool reference)
      : database_(database), plainTable_(database), fastTable_(database), reference_(reference) {}
  WorkTable& Table() override { return reference_ ? static_cast<WorkTable&>(plainTable_) : fastTable_; }
  void ClearCustomerRows() override;
  void EmptyAfterRun() override;

 private:
  db::WorkDatabase& database_;
  DatabaseWorkTable plainTable_;
  FastWorkTable fastTable_;
  bool reference_;
};

}  // namespace soranix::ui
