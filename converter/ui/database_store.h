#pragma once
// The main window's work store over the real work database.

#include "db/work_database.h"
#include "engine/database_work_table.h"
#include "ui/work_store.h"

namespace soranix::ui {

class DatabaseStore : public WorkStore {
 public:
  explicit DatabaseStore(db::WorkDatabase& database) : database_(database), table_(database) {}
  WorkTable& Table() override { return table_; }
  void ClearCustomerRows() override;

 private:
  db::WorkDatabase& database_;
  DatabaseWorkTable table_;
};

}  // namespace soranix::ui
