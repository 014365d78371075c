#pragma once
// The file-open and file-save dialogs of the converter, behind one door a test can preset.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>

namespace soranix::ui {

class FileDialog {
 public:
  // An empty text means Cancel.
  static QString OpenFileName(QWidget* parent, const QString& folder);
  static QString SaveFileName(QWidget* parent, const QString& folder, const QString& suggestedName, const QString& filter);

  // Tests: the next dialogs return these names without showing (empty: Cancel).
  static void SetTestMode(bool on);
  static void SetNextFileName(const QString& name);
  // Where each save dialog started: the folder with the suggested name.
  static const QStringList& OfferedSaveNames();
  static int Unexpected();
  static void Clear();

 private:
  static QString Next();
  static bool testMode_;
  static std::deque<QString> names_;
  static QStringList offered_;
  static int unexpected_;
};

}  // namespace soranix::ui
