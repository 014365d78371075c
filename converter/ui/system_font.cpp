/*
 * Gives a widget the platform's general font, or the application's own font when the general one
 * has no family name.
 */
#include "ui/system_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace soranix::ui {

void ApplyIconTitleFont(QWidget* widget) {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (font.family().isEmpty()) {
    ApplyDefaultGuiFont(widget);
    return;
  }
  widget->setFont(font);
}

void ApplyDefaultGuiFont(QWidget* widget) { widget->setFont(QApplication::font()); }

}  // namespace soranix::ui
