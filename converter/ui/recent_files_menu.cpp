/*
 * Each change of the list or of the permission rebuilds the whole menu through Refresh, so entries
 * and enabled state follow from files_ and allowed_ alone.
 */
#include "ui/recent_files_menu.h"

#include <QDir>

namespace soranix::ui {

RecentFilesMenu::RecentFilesMenu(QWidget* parent, std::function<void(const QString& file)> open)
    : QMenu(QStringLiteral("最近使ったファイル(&R)"), parent), open_(std::move(open)) {
  setObjectName(QStringLiteral("RecentFilesMenu"));
  Refresh();
}

void RecentFilesMenu::SetFiles(const QStringList& files) {
  files_ = files;
  Refresh();
}

void RecentFilesMenu::SetAllowed(bool allowed) {
  allowed_ = allowed;
  Refresh();
}

void RecentFilesMenu::Refresh() {
  clear();
  for (qsizetype i = 0; i < files_.size(); ++i) {
    QString shown = QDir::toNativeSeparators(files_[i]);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a character of the name, not an access key
    const QString file = files_[i];
    // Indexes 0 to 8 get the keys 1 to 9; later entries have none. The number is filled in first,
    // so a "%1" in a file name stays as it is.
    QAction* entry = addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown) : shown);
    entry->setData(file);
    connect(entry, &QAction::triggered, this, [this, file] { open_(file); });
  }
  menuAction()->setEnabled(allowed_ && !files_.isEmpty());
}

}  // namespace soranix::ui
