#pragma once
// The keys that open a context menu where the mouse would right-click: the Menu key and
// Shift+F10, as on every desktop.

#include <QPoint>
#include <functional>

class QAbstractItemView;
class QEvent;

namespace soranix::ui {

// Whether `event` asks for a context menu by keyboard (a key press, or the context-menu event
// the window system makes of the Menu key).
bool IsContextMenuRequest(const QEvent* event);

// Calls `open` with the screen point below the current row's first cell (the view's top left
// when no row is current) when a context menu is asked for by keyboard in `view`.
void OpenContextMenuByKeyboard(QAbstractItemView* view, std::function<void(const QPoint& global)> open);

}  // namespace soranix::ui
