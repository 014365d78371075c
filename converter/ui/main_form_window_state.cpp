// What the main window shows and remembers around the commands: the title with the opened
// file and its unsaved state, the stored settings, the recent files and a dropped file.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include "ui/dialogs.h"
#include "ui/file_drop.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"
#include "ui/recent_files_menu.h"
#include "ui/stored_settings.h"

namespace soranix {

void TMainForm::UpdateTitle() {
  // Called for every row a run lists. Qt hands the title to the window system again on every
  // setWindowModified, changed or not, so the mark is set only when it changes.
  const bool modified = !openedFile_.isEmpty() && results_.Count() > 0 && !flags_.ResultsSaved;
  // "[*]" is where Qt draws the unsaved mark.
  setWindowTitle(openedFile_.isEmpty() ? QStringLiteral("ソラニア")
                                       : QFileInfo(openedFile_).fileName() + QStringLiteral("[*] - ソラニア"));
  if (isWindowModified() != modified) setWindowModified(modified);
}

void TMainForm::UseStoredSettings(ui::StoredSettings* stored) {
  stored_ = stored;
  if (!stored_) return;
  stored_->RestoreWindow(*this, *logSplitter, *resultsView->horizontalHeader());
  stored_->RestoreImport(settings_);
  recentMenu_->SetFiles(stored_->RecentFiles());
}

void TMainForm::RememberOpenedFile() {
  openedFile_ = ui::FromPath(settings_.SourceFileName);
  recentMenu_->SetFiles(ui::WithRecentFile(recentMenu_->Files(), openedFile_));
  if (!stored_) return;
  stored_->SaveImport(settings_);
  stored_->SaveColumns(openedFile_, ui::ColumnsOf(settings_));
  stored_->SetRecentFiles(recentMenu_->Files());
}

void TMainForm::OpenRecentFile(const QString& file) {
  if (!loadAction->isEnabled()) return;
  if (!QFileInfo(file).isFile()) {
    dialogs_.Show(this, ui::MessageKind::Warning,
                  QStringLiteral("「%1」が見つかりません。最近使ったファイルの一覧から外します。").arg(file));
    QStringList files = recentMenu_->Files();
    files.removeAll(file);
    recentMenu_->SetFiles(files);
    if (stored_) stored_->SetRecentFiles(files);
    return;
  }
  OpenSourceFile(file);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // A file is taken whenever "開く(&O)..." could run, not during a run.
  if (loadAction->isEnabled() && !ui::DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QString file = ui::DroppedFile(event->mimeData());
  if (file.isEmpty() || !loadAction->isEnabled()) return;
  event->acceptProposedAction();
  // The dialog runs after the drop has ended, so that the program the file came from is not
  // held while the dialog is open.
  QTimer::singleShot(0, this, [this, file] {
    if (loadAction->isEnabled()) Guard([this, file] { OpenSourceFile(file); });
  });
}

}  // namespace soranix
