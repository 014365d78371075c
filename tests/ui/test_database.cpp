#include "test_database.h"

#include "db/work_database.h"

namespace uitest {

std::string TestDatabaseFile() { return soranix::db::WorkDatabasePath(); }

}  // namespace uitest
