// Emptying the work table. Deleting a million rows leaves their old versions behind, and
// whoever reads the table next cleans them up. The read below collects them at once, in the
// run that made them: the embedded engine ends with the program, and the server's own
// collector comes too late, so the next run's load would pay for them (on the server a second
// run took 1.3× the first). The programs' user
// may only change the rows, not drop or recreate the table, so through a connection deleting
// is the one way. In embedded mode, once the run's connection is closed nothing else holds
// the file, and a copy of the empty database made with the table does the same in
// milliseconds.

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "db/work_database_impl.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace soranix::db {

namespace {

constexpr const char* kDeleteAll = "DELETE FROM CUSTOMERS";
// Reading every record version lets the engine collect the deleted ones now.
constexpr const char* kCollectGarbage = "SELECT COUNT(*) FROM CUSTOMERS";

// Gives the new file the group of the file it replaces: where the server's group may write
// the work database, it keeps that right after the copy.
bool TakeGroupOf(const std::string& path, const std::string& original) {
#ifndef _WIN32
  struct stat status {};
  return ::stat(original.c_str(), &status) == 0 && ::chown(path.c_str(), static_cast<uid_t>(-1), status.st_gid) == 0;
#else
  (void)path;
  (void)original;
  return true;
#endif
}

}  // namespace

std::string EmptyTemplatePath(const std::string& databaseFile) { return databaseFile + ".empty"; }

bool ReplaceWithEmptyTemplate(const std::string& databaseFile) {
  const Result<std::string> read = ReadWholeFile(EmptyTemplatePath(databaseFile));
  if (!read || read->empty()) return false;
  const std::string& bytes = *read;
  platform::NewFile copy(databaseFile, platform::NewFile::Kind::TemporaryBeside);
  const bool written = copy.Write(bytes) && copy.CopyPermissionsFrom(databaseFile) && copy.Sync() && copy.Close();
  if (!written || !TakeGroupOf(copy.Path(), databaseFile) || !platform::RenameOver(copy.Path(), databaseFile)) {
    return false;
  }
  copy.Keep();
  return true;
}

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
