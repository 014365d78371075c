#pragma once
// The file menu's "最近使ったファイル(&R)": the recently opened source files, newest first,
// numbered for the keyboard; choosing one opens it as "開く(&O)..." would.

#include <QMenu>
#include <QStringList>
#include <functional>

namespace soranix::ui {

class RecentFilesMenu : public QMenu {
  Q_OBJECT

 public:
  RecentFilesMenu(QWidget* parent, std::function<void(const QString& file)> open);

  void SetFiles(const QStringList& files);
  const QStringList& Files() const { return files_; }
  // Off while opening a file is (during a run); an empty list is off as well.
  void SetAllowed(bool allowed);

 private:
  void Refresh();

  std::function<void(const QString&)> open_;
  QStringList files_;
  bool allowed_ = true;
};

}  // namespace soranix::ui
