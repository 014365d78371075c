// Emptying the work table. Deleting a million rows leaves their old versions behind, and
// whoever reads the table next cleans them up: without the read below, the next load would
// pay for them again, in its own timing. The programs' user may only change the rows, not
// drop or recreate the table, so deleting is the one way.

#include "db/work_database_impl.h"

namespace soranix::db {

namespace {

constexpr const char* kDeleteAll = "DELETE FROM CUSTOMERS";
// Reading every record version lets the engine collect the deleted ones now.
constexpr const char* kCollectGarbage = "SELECT COUNT(*) FROM CUSTOMERS";

}  // namespace

void EmptyCustomerTable(WorkDatabase::Impl& impl) {
  Connection& connection = impl.connection;
  connection.Commit();
  connection.StartTransaction();
  connection.Prepare(kDeleteAll);
  connection.Execute();
  connection.Commit();
  connection.Prepare(kCollectGarbage);
  connection.Execute();
  while (connection.Fetch()) {
  }
  connection.Commit();
}

}  // namespace soranix::db
