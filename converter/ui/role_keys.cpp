#include "ui/role_keys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTableView>

namespace soranix::ui {

namespace {

class RoleKeyFilter : public QObject {
 public:
  RoleKeyFilter(QTableView* preview, std::function<void(int)> openMenu)
      : QObject(preview), preview_(preview), openMenu_(std::move(openMenu)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != preview_) return false;
    bool menuKey = false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
      menuKey = (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) || key->key() == Qt::Key_Menu ||
                (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    } else if (event->type() == QEvent::ContextMenu) {
      menuKey = static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    if (!menuKey) return false;
    const QModelIndex current = preview_->currentIndex();
    if (current.isValid()) openMenu_(current.column());
    return true;
  }

 private:
  QTableView* preview_;
  std::function<void(int)> openMenu_;
};

}  // namespace

void OpenRoleMenuByKeyboard(QTableView* preview, std::function<void(int column)> openMenu) {
  preview->installEventFilter(new RoleKeyFilter(preview, std::move(openMenu)));
}

}  // namespace soranix::ui
