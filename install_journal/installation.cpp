/*
 * Replaces a set of files as one unit and records its progress in a JSON journal, whose state word
 * tells a later start what to undo or clean up. An install runs through Begin, Prepare, Replace
 * for each index, and then Commit or RollBack. The journal says "replacing" only once the copies
 * are on disk, and "done" only once the renames are. FinishInterruptedInstall rebuilds the entries
 * and temporaries from the journal and then uses the same clean-up and rollback methods as a live
 * install.
 */
#include "install_journal/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <set>

#include "text/file_ops.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace tornel {

namespace {

const QString kStateKey = QStringLiteral("state");
const QString kFilesKey = QStringLiteral("files");
const QString kDestinationKey = QStringLiteral("destination");
const QString kExistedKey = QStringLiteral("existed");
const QString kTemporariesKey = QStringLiteral("temporaries");

QString OldCopy(const QString& destination) { return destination + QLatin1String(kOldCopySuffix); }
QString NewCopy(const QString& destination) { return destination + QLatin1String(kNewCopySuffix); }

// Writes a complete copy of `from` at `to` with the given permissions and syncs it to disk,
// so that a journal written afterwards can rely on it.
Status CopySynced(const QString& from, const QString& to, QFile::Permissions permissions) {
  QFile::remove(to);
  const soranix::Status copied = soranix::fileops::CopyNew(from.toStdString(), to.toStdString());
  if (!copied) return Failure{QString::fromStdString(copied.error())};
  if (!QFile::setPermissions(to, permissions)) return Failure{QStringLiteral("cannot set the permissions of %1").arg(to)};
  return {};
}

// Makes the names created or renamed in a folder survive a power cut, as the journal relies on.
void SyncFolder(const QString& folder) { soranix::platform::SyncFolder(folder.toStdString()); }

void SyncFoldersOf(const std::vector<QString>& paths) {
  // The set makes a folder that holds many of the files be synced once.
  std::set<QString> folders;
  for (const QString& path : paths) folders.insert(QFileInfo(path).absolutePath());
  for (const QString& folder : folders) SyncFolder(folder);
}

Status RenameOver(const QString& from, const QString& to) {
  const soranix::Status replaced = soranix::fileops::ReplaceFile(from.toStdString(), to.toStdString());
  if (!replaced) return Failure{QString::fromStdString(replaced.error())};
  return {};
}

// A path from the journal: relative, without "..", so that a journal can only ever name
// files below its own folder.
bool IsSafeRelative(const QString& path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path)) return false;
  // A whole step must match: "a/../b" is refused, while "a..b/c" passes.
  for (const QString& step : path.split(QLatin1Char('/'))) {
    if (step == QLatin1String("..")) return false;
  }
  return true;
}

}  // namespace

bool IsInstallationCopyName(const QString& path) {
  return path.endsWith(QLatin1String(kOldCopySuffix)) || path.endsWith(QLatin1String(kNewCopySuffix));
}

QString JournalLockFile(const QString& journalPath) { return journalPath + QStringLiteral(".lock"); }

// The folder and the lock are derived from journal_, which is declared first and so initialised
// first; journalPath has been moved from by then.
Installation::Installation(QString journalPath)
    : journal_(std::move(journalPath)), folder_(QFileInfo(journal_).absolutePath()), lock_(JournalLockFile(journal_)) {}

// Stores the paths relative to the journal's folder; FinishInterruptedInstall resolves them
// against that folder again. Until commit succeeds, the previous journal stays in place whole, so
// a failed write leaves the last recorded state valid.
Status Installation::WriteJournal(const char* state) const {
  const QDir folder(folder_);
  QJsonArray files;
  for (const auto& entry : entries_)
    files.append(QJsonObject{{kDestinationKey, folder.relativeFilePath(entry.destination)}, {kExistedKey, entry.existed}});
  QJsonArray temporaries;
  for (const auto& file : temporaries_) temporaries.append(folder.relativeFilePath(file));
  const QJsonObject journal{{kStateKey, QLatin1String(state)}, {kFilesKey, files}, {kTemporariesKey, temporaries}};
  QSaveFile file(journal_);  // synced to disk and renamed into place by commit
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(journal).toJson()) < 0 || !file.commit()) {
    return Failure{file.errorString()};
  }
  SyncFolder(folder_);
  return {};
}

// RollBack passes keepOld, because an old copy still there after its renames may be the last one
// of the earlier content.
void Installation::RemoveCopies(bool keepOld) const {
  for (const auto& entry : entries_) {
    QFile::remove(NewCopy(entry.destination));
    if (!keepOld) QFile::remove(OldCopy(entry.destination));
  }
}

void Installation::RemoveTemporaries() const {
  for (const auto& file : temporaries_) QFile::remove(file);
}

// fetching_ is set only between a successful Begin and the call of Prepare. An object destroyed
// later leaves its journal on disk for the next start, and the one that FinishInterruptedInstall
// builds never sets the flag.
Installation::~Installation() {
  if (!fetching_) return;
  RemoveTemporaries();
  QFile::remove(journal_);
}

Status Installation::Begin(std::vector<QString> temporaries) {
  // A timeout of 0 makes a second install fail at once instead of waiting for the first.
  if (!lock_.tryLock(0)) return Failure{QStringLiteral("another install is in progress")};
  temporaries_ = std::move(temporaries);
  // The journal names the temporaries before they are fetched. If it cannot be written, fetching_
  // stays false and the destructor removes nothing.
  if (Status written = WriteJournal("fetching"); !written) return written;
  fetching_ = true;
  return {};
}

Status Installation::Prepare(const std::vector<InstallFile>& files, QString* failedDestination) {
  fetching_ = false;  // from here on the journal is Prepare's, Commit's or RollBack's
  entries_.clear();
  sources_.clear();
  for (const auto& file : files) {
    const QFileInfo installed(file.destination);
    // A folder at the destination counts as not existing here; Replace refuses it later, and
    // RollBack leaves it alone because it removes plain files only.
    entries_.push_back({file.destination, installed.isFile()});
    sources_.push_back(file.source);
  }
  // Written before the first copy, so that a crash during the copying leaves a list of the names
  // to remove.
  if (Status written = WriteJournal("prepared"); !written) {
    *failedDestination = journal_;
    return written;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Both copies take the installed file's permissions, so neither an update nor a rollback
    // changes them.
    if (entry.existed) permissions = QFile::permissions(entry.destination);
    Status copied;
    // The status starts as success, so a new file goes straight to its new copy, and a failed old
    // copy skips the second one.
    if (entry.existed) copied = CopySynced(entry.destination, OldCopy(entry.destination), permissions);
    if (copied) copied = CopySynced(sources_[i], NewCopy(entry.destination), permissions);
    if (!copied) {
      *failedDestination = entry.destination;
      RemoveCopies(false);
      QFile::remove(journal_);
      return copied;
    }
  }
  // The names of the copies must be on disk before the journal says "replacing", since a rollback
  // after a crash relies on the old ones.
  SyncFoldersOf(Destinations());
  if (Status written = WriteJournal("replacing"); !written) {
    *failedDestination = journal_;
    RemoveCopies(false);
    QFile::remove(journal_);
    return written;
  }
  return {};
}

Status Installation::Replace(std::size_t index) {
  // An index outside the prepared entries throws std::out_of_range.
  const QString& destination = entries_.at(index).destination;
  if (QFileInfo(destination).isDir()) return Failure{QStringLiteral("a folder has this name")};
  return RenameOver(NewCopy(destination), destination);
}

std::vector<QString> Installation::Destinations() const {
  std::vector<QString> destinations;
  for (const auto& entry : entries_) destinations.push_back(entry.destination);
  return destinations;
}

Status Installation::Commit() {
  // Were "done" to reach the disk before the renames, a power cut could lead the next start to
  // delete the old copies while some destinations still lacked their new content.
  SyncFoldersOf(Destinations());
  // On failure the old copies are still there, so the caller can still roll back.
  if (Status written = WriteJournal("done"); !written) return written;
  RemoveCopies(false);
  RemoveTemporaries();
  // The journal goes last: a crash during the clean-up leaves "done", and the next start repeats
  // the removals.
  QFile::remove(journal_);
  return {};
}

// Works whether or not a destination was replaced yet: renaming the old copy over an untouched
// file gives the same content. One failure does not stop the rest.
std::vector<NotRestored> Installation::RollBack() {
  std::vector<NotRestored> notRestored;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const QString old = OldCopy(it->destination);
    bool restored = true;
    if (it->existed) {
      // Missing only when an earlier attempt already put it back.
      // What stays behind is listed with its old copy, which says more than the rename's reason.
      if (QFileInfo::exists(old)) restored = RenameOver(old, it->destination).ok();
    } else if (QFileInfo(it->destination).isFile()) {
      restored = QFile::remove(it->destination);
    }
    if (!restored) notRestored.push_back({it->destination, it->existed ? old : QString()});
  }
  SyncFoldersOf(Destinations());
  RemoveCopies(true);
  RemoveTemporaries();
  // A journal that stays behind lets the next start try again; entries already restored have no
  // old copy left and count as restored.
  if (notRestored.empty()) QFile::remove(journal_);
  return notRestored;
}

InterruptedInstall FinishInterruptedInstall(const QString& journalPath) {
  InterruptedInstall result;
  if (!QFileInfo::exists(journalPath)) return result;
  // A lock held by a running process is an install in progress; one left by a killed
  // process is stale and taken over.
  QLockFile lock(JournalLockFile(journalPath));
  if (!lock.tryLock(0)) {
    result.outcome = InterruptedInstall::Outcome::Busy;
    return result;
  }
  // Preset, so that each early return below reports a failure.
  result.outcome = InterruptedInstall::Outcome::Failed;
  const soranix::Result<std::string> read = soranix::ReadWholeFile(QFile::encodeName(journalPath).toStdString());
  if (!read) {
    result.error = QString::fromLocal8Bit(QByteArray::fromStdString(read.error()));
    return result;
  }
  const QByteArray bytes = QByteArray::fromStdString(*read);
  QJsonParseError parseError;
  // JSON that is not an object gives an empty one, whose missing state is refused below.
  const QJsonObject journal = QJsonDocument::fromJson(bytes, &parseError).object();
  const QString state = journal.value(kStateKey).toString();
  if (parseError.error != QJsonParseError::NoError || (state != QLatin1String("fetching") && state != QLatin1String("prepared") &&
                                                       state != QLatin1String("replacing") && state != QLatin1String("done"))) {
    result.error = QStringLiteral("unreadable journal %1").arg(journalPath);
    return result;
  }

  // This object never takes its own lock; the local lock above guards the same file until the
  // function returns.
  Installation installation(journalPath);
  const QDir folder(installation.folder_);
  for (const auto& value : journal.value(kFilesKey).toArray()) {
    const QJsonObject entry = value.toObject();
    const QString destination = entry.value(kDestinationKey).toString();
    // One refused destination ends the whole attempt before any file is touched and keeps the
    // journal; a refused temporary below is merely skipped.
    if (!IsSafeRelative(destination)) {
      result.error = QStringLiteral("journal %1 names %2").arg(journalPath, destination);
      return result;
    }
    installation.entries_.push_back({folder.absoluteFilePath(destination), entry.value(kExistedKey).toBool()});
  }
  for (const auto& value : journal.value(kTemporariesKey).toArray()) {
    if (IsSafeRelative(value.toString())) installation.temporaries_.push_back(folder.absoluteFilePath(value.toString()));
  }

  // Before "replacing" no installed file was touched, and the copies may be incomplete.
  if (state != QLatin1String("replacing")) {
    // The old copies can go in each of these states: for "fetching" and "prepared" the installed
    // files are still the earlier ones, and for "done" the new ones are in place.
    installation.RemoveCopies(false);
    installation.RemoveTemporaries();
    QFile::remove(journalPath);
    result.outcome =
        state == QLatin1String("done") ? InterruptedInstall::Outcome::Finished : InterruptedInstall::Outcome::RolledBack;
    return result;
  }
  result.notRestored = installation.RollBack();
  result.outcome = result.notRestored.empty() ? InterruptedInstall::Outcome::RolledBack : InterruptedInstall::Outcome::Failed;
  return result;
}

}  // namespace tornel
