#pragma once
// Column roles by keyboard in the import dialog's preview: Space, the menu key or Shift+F10
// opens the role menu for the column of the current cell, as a click on its header does.

#include <functional>

class QTableView;

namespace soranix::ui {

void OpenRoleMenuByKeyboard(QTableView* preview, std::function<void(int column)> openMenu);

}  // namespace soranix::ui
