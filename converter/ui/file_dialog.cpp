/*
 * Shows Qt's open and save dialogs or, in test mode, hands out queued answers without a window.
 * The queue, the recorded save starts and the count of dialogs with no queued answer are static,
 * so they carry over from one test to the next until Clear empties them; Clear leaves the test
 * mode itself as it was.
 */
#include "ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace soranix::ui {

bool FileDialog::testMode_ = false;
std::deque<QString> FileDialog::names_;
QStringList FileDialog::offered_;
int FileDialog::unexpected_ = 0;

QString FileDialog::Next() {
  if (names_.empty()) {
    // With nothing queued, the dialog is counted and then acts as cancelled, so a test can notice
    // it afterwards.
    ++unexpected_;
    return {};
  }
  QString name = names_.front();
  names_.pop_front();
  return name;
}

QString FileDialog::OpenFileName(QWidget* parent, const QString& folder) {
  if (testMode_) return Next();
  return QFileDialog::getOpenFileName(parent, QString(), folder);
}

QString FileDialog::SaveFileName(QWidget* parent, const QString& folder, const QString& suggestedName, const QString& filter) {
  const QString start = suggestedName.isEmpty() ? folder : QDir(folder).filePath(suggestedName);
  if (testMode_) {
    offered_.append(start);
    return Next();
  }
  // The extension rule and the overwrite question are the caller's: the dialog asks nothing.
  return QFileDialog::getSaveFileName(parent, QString(), start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

void FileDialog::SetTestMode(bool on) { testMode_ = on; }
void FileDialog::SetNextFileName(const QString& name) { names_.push_back(name); }
int FileDialog::Unexpected() { return unexpected_; }

const QStringList& FileDialog::OfferedSaveNames() { return offered_; }

void FileDialog::Clear() {
  names_.clear();
  offered_.clear();
  unexpected_ = 0;
}

}  // namespace soranix::ui
