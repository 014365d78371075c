// What the main window shows and remembers around the commands: the title with the opened
// file and its unsaved state.
#include <QFileInfo>

#include "ui/Main.h"

namespace soranix {

void TMainForm::UpdateTitle() {
  if (openedFile_.isEmpty()) {
    setWindowTitle(QStringLiteral("ソラニア"));
    setWindowModified(false);
    return;
  }
  // "[*]" is where Qt draws the unsaved mark.
  setWindowTitle(QFileInfo(openedFile_).fileName() + QStringLiteral("[*] - ソラニア"));
  setWindowModified(results_.Count() > 0 && !flags_.ResultsSaved);
}

}  // namespace soranix
