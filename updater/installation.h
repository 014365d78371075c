#pragma once
// Installs fetched files over their destinations so that a failure part-way leaves the
// installed files as they were: every destination is copied aside first, each file is
// replaced by renaming a complete copy in the destination's own folder over it (which also
// replaces a program that is running), and a failure puts the copies back.

#include <QString>
#include <QStringList>
#include <vector>

namespace tornel {

class Installation {
 public:
  Installation() = default;
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // Copies every destination that is an existing file aside, in its own folder. On failure
  // nothing is replaced yet; failedDestination names the file that could not be copied.
  bool TakeBackups(const QStringList& destinations, QString* failedDestination, QString* error);

  // Replaces destination by a copy of source.
  bool Replace(const QString& source, const QString& destination, QString* error);

  struct NotRestored {
    QString destination;
    QString copy;  // left on disk for a person to restore by hand; empty for a new file
  };

  // Puts every replaced destination back as it was: its copy renamed over it, or removed
  // when it did not exist before. Returns what could not be put back.
  std::vector<NotRestored> RollBack();

 private:
  struct Backup {
    QString destination;
    QString copy;  // empty when the destination did not exist
    bool replaced = false;
  };
  Backup* Find(const QString& destination);
  void RemoveCopies();

  std::vector<Backup> backups_;
};

}  // namespace tornel
