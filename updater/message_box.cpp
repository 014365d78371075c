#include "message_box.h"

#include <QMessageBox>

namespace tornel::message_box {

namespace {

bool recording = false;
QList<Shown> recorded;

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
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
  if (recording) {
    recorded.append({icon, TitleOf(icon), text});
    return;
  }
  QMessageBox box(BoxIcon(icon), TitleOf(icon), text, QMessageBox::Ok, parent);
  box.exec();
}

void SetRecording(bool on) { recording = on; }

QList<Shown> TakeRecorded() { return std::exchange(recorded, {}); }

}  // namespace tornel::message_box
