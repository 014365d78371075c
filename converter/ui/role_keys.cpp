/*
 * Watches the preview table's events and, on plain Space or a context menu request from the
 * keyboard, calls the given function with the current cell's column.
 */
#include "ui/role_keys.h"

#include <QKeyEvent>
#include <QTableView>

#include "ui/menu_keys.h"

namespace soranix::ui {

namespace {

class RoleKeyFilter : public QObject {
 public:
  // The table is the parent, so the filter lives exactly as long as the table it watches.
  RoleKeyFilter(QTableView* preview, std::function<void(int)> openMenu)
      : QObject(preview), preview_(preview), openMenu_(std::move(openMenu)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != preview_) return false;
    bool menuKey = IsContextMenuRequest(event);
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Space with Shift, Ctrl or Alt is left to the table.
      menuKey = menuKey || (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    }
    if (!menuKey) return false;
    const QModelIndex current = preview_->currentIndex();
    // Without a current cell no menu opens, yet the key is still consumed.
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
