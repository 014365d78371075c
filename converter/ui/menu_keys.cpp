/*
 * An event filter on the view turns keyboard requests for a context menu into a call of the given
 * callback, with IsContextMenuRequest deciding which events count and the rest passing through
 * untouched.
 */
#include "ui/menu_keys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace soranix::ui {

namespace {

class ContextMenuKeyFilter : public QObject {
 public:
  ContextMenuKeyFilter(QAbstractItemView* view, std::function<void(const QPoint&)> open)
      : QObject(view), view_(view), open_(std::move(open)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_ || !IsContextMenuRequest(event)) return false;
    const QModelIndex current = view_->currentIndex();
    // visualRect gives viewport coordinates, so the point is mapped through the viewport and not
    // the view.
    const QPoint at = current.isValid() ? view_->visualRect(current).bottomLeft() : QPoint(0, 0);
    open_(view_->viewport()->mapToGlobal(at));
    return true;
  }

 private:
  QAbstractItemView* view_;
  std::function<void(const QPoint&)> open_;
};

}  // namespace

bool IsContextMenuRequest(const QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keypad is masked out because the test for Shift is an exact match: Ctrl+Shift+F10 fails it,
    // while the Menu key counts with any modifiers.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  }
  if (event->type() == QEvent::ContextMenu) {
    return static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
  }
  return false;
}

void OpenContextMenuByKeyboard(QAbstractItemView* view, std::function<void(const QPoint& global)> open) {
  // The view is the filter's parent and deletes it; a second call adds another filter.
  view->installEventFilter(new ContextMenuKeyFilter(view, std::move(open)));
}

}  // namespace soranix::ui
