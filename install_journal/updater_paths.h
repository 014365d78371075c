#pragma once
// The files the updater keeps beside itself: its settings file, its public key, the fetched
// update information with its signature, the install journal and the numbered temporary
// files of the fetched files. No update may name one of them as a destination.

#include <QString>
#include <QStringList>

namespace tornel {

class UpdaterPaths {
 public:
  explicit UpdaterPaths(QString executablePath);
  static UpdaterPaths OfRunningProgram();

  const QString& Executable() const { return executable_; }
  QString Folder() const;           // with a trailing "/"
  QString SettingsFile() const;     // the extension replaced by ".ini": tornel.ini
  QString InformationFile() const;  // the extension, dot included, replaced by "tmp": torneltmp
  QString SignatureFile() const;    // the information file's signature: torneltmp.sig
  QString PublicKeyFile() const;    // the key that update information must be signed with: tornel.pub
  QString JournalFile() const;      // the journal of an install in progress: tornel.journal
  QString NumberedFile(int k) const;

  // The program, its settings, key, journal and temporary files (the numbered ones 1 to n).
  QStringList OwnFiles(int n) const;

 private:
  QString WithExtensionReplaced(const QString& extension) const;

  QString executable_;
};

}  // namespace tornel
