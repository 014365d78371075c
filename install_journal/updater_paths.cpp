/*
 * Derives the paths of the updater's own files from the path of its executable. Most swap the
 * program's extension through WithExtensionReplaced, while the numbered files sit in the same
 * folder under a bare number.
 */
#include "install_journal/updater_paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tornel {

// Made absolute once, so later changes of the working directory do not move the files.
UpdaterPaths::UpdaterPaths(QString executablePath) : executable_(QFileInfo(executablePath).absoluteFilePath()) {}

UpdaterPaths UpdaterPaths::OfRunningProgram() { return UpdaterPaths(QCoreApplication::applicationFilePath()); }

QString UpdaterPaths::Folder() const { return QFileInfo(executable_).absolutePath() + QLatin1Char('/'); }

QString UpdaterPaths::WithExtensionReplaced(const QString& extension) const {
  const qsizetype nameStart = executable_.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = executable_.lastIndexOf(QLatin1Char('.'));
  // A dot counts only inside the file name: "/opt/tornel.exe" gives "/opt/tornel", but
  // "/opt/app.d/tornel" has its last dot at 8, before the name's start at 11, and stays whole.
  const QString stem = dot >= nameStart ? executable_.left(dot) : executable_;
  return stem + extension;
}

QString UpdaterPaths::SettingsFile() const { return WithExtensionReplaced(QStringLiteral(".ini")); }

QString UpdaterPaths::InformationFile() const { return WithExtensionReplaced(QStringLiteral("tmp")); }

QString UpdaterPaths::SignatureFile() const { return WithExtensionReplaced(QStringLiteral("tmp.sig")); }

QString UpdaterPaths::PublicKeyFile() const { return WithExtensionReplaced(QStringLiteral(".pub")); }

QString UpdaterPaths::JournalFile() const { return WithExtensionReplaced(QStringLiteral(".journal")); }

QString UpdaterPaths::NumberedFile(int k) const { return Folder() + QString::number(k); }

QStringList UpdaterPaths::OwnFiles(int n) const {
  // The lock name must stay equal to what JournalLockFile builds, or the list would miss the real
  // lock file.
  QStringList files{Executable(),
                    SettingsFile(),
                    InformationFile(),
                    SignatureFile(),
                    PublicKeyFile(),
                    JournalFile(),
                    JournalFile() + QStringLiteral(".lock")};
  for (int k = 1; k <= n; ++k) files << NumberedFile(k);
  return files;
}

}  // namespace tornel
