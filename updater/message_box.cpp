/*
 * Maps the updater's own icon kinds to Qt's icons and Japanese titles, and shows them in a modal
 * box.
 */
#include "message_box.h"

#include <QMessageBox>

namespace tornel::message_box {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    // Information leaves the switch for the return below it, which also gives other values a
    // result.
    case MessageIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

QString TitleOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QStringLiteral("エラー");
    case MessageIcon::Warning:
      return QStringLiteral("警告");
    case MessageIcon::Information:
      break;
  }
  return QStringLiteral("情報");
}

void Show(QWidget* parent, MessageIcon icon, const QString& text) {
  QMessageBox box(BoxIcon(icon), TitleOf(icon), text, QMessageBox::Ok, parent);
  // Blocks the caller until the box is closed, while a nested event loop handles events.
  box.exec();
}

}  // namespace tornel::message_box
