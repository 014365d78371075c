#pragma once
// Installs fetched files over their destinations all or none, even across a crash.
//
// Begin takes a lock and writes a journal beside the updater before the files are fetched,
// so that a crash while fetching leaves nothing behind either. Prepare then writes, for every
// destination, a copy of the installed file ("<name>.tornel-old") and a complete copy of the
// new one ("<name>.tornel-new"), both synced to disk, in the destination's own folder. Only then
// does the journal say "replacing" and is each new copy renamed over its destination (which
// also replaces a running program). Commit marks the journal "done" and removes the old
// copies; RollBack puts the old copies back. A start that finds a journal finishes what it
// says: "done" is cleaned up, anything earlier is rolled back. A lock file beside the
// journal ("tornel.journal.lock") keeps a start from doing that while an install runs.

#include <QLockFile>
#include <QString>
#include <vector>

#include "install_journal/qt_result.h"

namespace tornel {

// The two names that an installation gives its copies; no destination may end in them.
inline constexpr char kOldCopySuffix[] = ".tornel-old";
inline constexpr char kNewCopySuffix[] = ".tornel-new";
bool IsInstallationCopyName(const QString& path);

struct InstallFile {
  QString source;       // absolute: the fetched file
  QString destination;  // absolute, inside the journal's folder
};

struct NotRestored {
  QString destination;
  QString copy;  // the old content, left on disk for the next start or a person; empty for a new file
};

// What the start of the updater or the converter found of an earlier, interrupted install.
struct InterruptedInstall {
  enum class Outcome {
    None,        // no journal
    RolledBack,  // the installed files are as before that update
    Finished,    // the update had been installed; its clean-up is now done
    Failed,      // the journal cannot be read, or files could not be put back
    Busy,        // another process is installing right now: nothing was touched
  };
  Outcome outcome = Outcome::None;
  std::vector<NotRestored> notRestored;
  QString error;
};

// The lock file of the journal at journalPath.
QString JournalLockFile(const QString& journalPath);

// Finishes or rolls back the install that the journal at journalPath describes.
InterruptedInstall FinishInterruptedInstall(const QString& journalPath);

class Installation {
 public:
  // The journal lives at journalPath; every destination lies in the journal's folder or below.
  explicit Installation(QString journalPath);

  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // Lock and journal, before the temporary files are fetched. The lock is held until the
  // installation is destroyed; one that ends before Prepare removes the temporary files
  // and the journal.
  Status Begin(std::vector<QString> temporaries);

  // The copies. On failure nothing installed has changed (and nothing is left behind);
  // failedDestination names the file whose copy could not be made.
  Status Prepare(const std::vector<InstallFile>& files, QString* failedDestination);

  // Renames the new copy of files[index] (as given to Prepare) over its destination.
  Status Replace(std::size_t index);

  // Every file is in place: the journal says "done", then the old copies and the journal go.
  Status Commit();

  // Puts every destination back as it was and removes the copies and the journal. What could
  // not be put back keeps its old copy and the journal, so that the next start tries again.
  std::vector<NotRestored> RollBack();

 private:
  friend InterruptedInstall FinishInterruptedInstall(const QString& journalPath);
  struct Entry {
    QString destination;
    bool existed = false;  // an old copy was made
  };
  Status WriteJournal(const char* state) const;
  std::vector<QString> Destinations() const;
  void RemoveCopies(bool keepOld) const;
  void RemoveTemporaries() const;

  QString journal_;
  QString folder_;
  QLockFile lock_;
  bool fetching_ = false;
  std::vector<Entry> entries_;
  std::vector<QString> sources_;
  std::vector<QString> temporaries_;
};

}  // namespace tornel
