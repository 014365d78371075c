#pragma once
// SIGTERM and SIGINT (a session logout, `timeout`, Ctrl-C in a terminal) become a close
// request to the window, so that the close query and the emptying of the work table run as
// they do for the close box.

class QWidget;

namespace soranix::ui {

// Installs the handlers; false when the signal pipe could not be made.
bool CloseOnTermination(QWidget* window);

}  // namespace soranix::ui
