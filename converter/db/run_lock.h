#pragma once
// One conversion at a time per work database: every run holds an exclusive lock on a file
// beside the database file (".lock" appended) from its load until it disconnects, so that two
// programs, or a program and a batch run, never load and search the one table at once. The
// lock is the operating system's: it goes away with the process that held it.

#include <memory>
#include <optional>
#include <string>

namespace soranix::db {

// The run that holds the lock, as it describes itself in the lock file.
struct RunHolder {
  std::string program;  // empty when the file says nothing (an older program's lock)
  std::string process;
  std::string started;  // "YYYY/MM/DD HH:MM"
};

class RunLock {
 public:
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // The lock for the database file, or nothing when another run holds it. Throws
  // std::runtime_error when the lock file can be neither opened beside the database nor in
  // the system's temporary folder.
  static std::unique_ptr<RunLock> TryAcquire(const std::string& databaseFile);
  // The lock file TryAcquire uses first.
  static std::string LockPathFor(const std::string& databaseFile);
  // Who holds the lock when another run does: what it wrote into the lock file (its program,
  // process and start); nothing when no run holds it.
  static std::optional<RunHolder> OtherRun(const std::string& databaseFile);

 private:
  explicit RunLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

// The message for a run refused because another one is using the work database (UTF-8): it
// names that run when it is known, and says what to do.
std::string RunBusyMessage(const std::optional<RunHolder>& holder);

}  // namespace soranix::db
