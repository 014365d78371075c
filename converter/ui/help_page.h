#pragma once
// Showing a page of the help in the user's browser.

#include <QString>

#include "ui/dialogs.h"

class QWidget;

namespace soranix::ui {

// Opens `page`; where no browser starts, says where the page is, so that it can be opened by hand.
void ShowHelpPage(Dialogs& dialogs, QWidget* parent, const QString& page);

}  // namespace soranix::ui
