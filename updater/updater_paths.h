#pragma once
// The files the updater keeps beside itself: its settings file, the fetched update
// information and the numbered temporary files of the fetched files.

#include <QString>

namespace tornel {

class UpdaterPaths {
 public:
  explicit UpdaterPaths(QString executablePath);
  static UpdaterPaths OfRunningProgram();

  const QString& Executable() const { return executable_; }
  QString Folder() const;           // with a trailing "/"
  QString SettingsFile() const;     // the extension replaced by ".ini": tornel.ini
  QString InformationFile() const;  // the extension, dot included, replaced by "tmp": torneltmp
  QString NumberedFile(int k) const;

 private:
  QString WithExtensionReplaced(const QString& extension) const;

  QString executable_;
};

}  // namespace tornel
