#pragma once
// The main window's keyboard shortcuts: the usual keys of a desktop program for its commands.

namespace soranix {
class TMainForm;
}

namespace soranix::ui {

// Ctrl+O open, Ctrl+S overwrite, Ctrl+Shift+S save as, F1 help, Ctrl+Q quit, F2 edit, F5
// start the conversion and Esc stop it; in the results list, Enter edits and Delete excludes
// the selected row.
void AssignShortcuts(TMainForm& form);

}  // namespace soranix::ui
