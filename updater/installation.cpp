/*
 * Replaces a set of files with a way back. TakeBackups must run before Replace, since a
 * destination without an entry in backups_ is not undone. Replace marks its entry just before the
 * commit, and RollBack works through the marked entries only. The copies live until RollBack uses
 * them or the destructor deletes them, so letting the object go without a RollBack makes the new
 * files final.
 */
#include "installation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace tornel {

namespace {

constexpr qint64 kChunk = 1 << 20;

// Copies the content of `from` into the opened `to`.
bool CopyContent(const QString& from, QIODevice& to, QString* error) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    *error = source.errorString();
    return false;
  }
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kChunk);
    // An empty chunk alone is no failure; the error state tells a failed read from the end of the
    // file.
    if (chunk.isEmpty() && source.error() != QFile::NoError) {
      *error = source.errorString();
      return false;
    }
    if (to.write(chunk) != chunk.size()) {
      *error = to.errorString();
      return false;
    }
  }
  return true;
}

// std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
bool RenameOver(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
  return !error;
}

}  // namespace

Installation::~Installation() { RemoveCopies(); }

Installation::Backup* Installation::Find(const QString& destination) {
  for (auto& backup : backups_) {
    if (backup.destination == destination) return &backup;
  }
  return nullptr;
}

bool Installation::TakeBackups(const QStringList& destinations, QString* failedDestination, QString* error) {
  for (const QString& destination : destinations) {
    // A destination listed twice keeps its first backup.
    if (Find(destination)) continue;
    const QFileInfo info(destination);
    Backup backup{destination, {}, false};
    if (info.exists() && !info.isFile()) continue;  // not a file: replacing it fails and changes nothing
    if (info.isFile()) {
      // The copy sits in the destination's folder so that the later rename stays on one file
      // system.
      QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.tornel-backup"));
      if (!copy.open() || !CopyContent(destination, copy, error) || !copy.flush()) {
        if (error->isEmpty()) *error = copy.errorString();
        *failedDestination = destination;
        return false;
      }
      // On a rollback this copy itself becomes the destination, so it needs the original's
      // permissions rather than the temporary file's owner-only ones.
      copy.setPermissions(QFile::permissions(destination));
      // Switched off only once the copy is complete; on the failure path above the temporary file
      // deletes itself.
      copy.setAutoRemove(false);
      backup.copy = copy.fileName();
    }
    backups_.push_back(backup);
  }
  return true;
}

bool Installation::Replace(const QString& source, const QString& destination, QString* error) {
  Backup* backup = Find(destination);
  QSaveFile target(destination);
  if (!target.open(QIODevice::WriteOnly)) {
    *error = target.errorString();
    return false;
  }
  if (!CopyContent(source, target, error)) return false;
  if (backup) backup->replaced = true;  // from here on the destination may have changed
  if (!target.commit()) {
    *error = target.errorString();
    return false;
  }
  return true;
}

std::vector<Installation::NotRestored> Installation::RollBack() {
  std::vector<NotRestored> notRestored;
  for (auto it = backups_.rbegin(); it != backups_.rend(); ++it) {
    if (!it->replaced) continue;
    // Without a copy the destination was absent before, so restoring means removing it, and one
    // that is already absent counts as restored.
    const bool restored = it->copy.isEmpty() ? (!QFileInfo::exists(it->destination) || QFile::remove(it->destination)) : RenameOver(it->copy, it->destination);
    if (restored) {
      it->copy.clear();
      it->replaced = false;
    } else {
      notRestored.push_back({it->destination, it->copy});
      it->copy.clear();  // kept on disk
    }
  }
  return notRestored;
}

void Installation::RemoveCopies() {
  for (auto& backup : backups_) {
    if (!backup.copy.isEmpty()) QFile::remove(backup.copy);
  }
  backups_.clear();
}

}  // namespace tornel
