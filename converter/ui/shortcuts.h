#pragma once
// The main window's keyboard shortcuts: the usual keys of a desktop program for its commands.

namespace soranix {
class TMainForm;
}

namespace soranix::ui {

// Ctrl+O open, Ctrl+S overwrite, Ctrl+Shift+S save as, F1 help, Ctrl+Q quit, F2 edit and
// Delete exclude; Enter in the results list edits the selected row as well.
void AssignShortcuts(TMainForm& form);

}  // namespace soranix::ui
