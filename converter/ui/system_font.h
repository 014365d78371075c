#pragma once
// The system font of the converter's windows.

class QWidget;

namespace soranix::ui {

// The system's general font (the icon-title font of the desktop); the application's default
// font when the platform names none.
void ApplyIconTitleFont(QWidget* widget);
void ApplyDefaultGuiFont(QWidget* widget);

}  // namespace soranix::ui
