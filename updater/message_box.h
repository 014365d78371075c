#pragma once
// The updater's message boxes: modal, an OK button, the standard title of their icon
// ("エラー", "警告", "情報"). A test switches them to recording so that nothing blocks.

#include <QList>
#include <QString>

#include "update_view.h"

class QWidget;

namespace tornel::message_box {

struct Shown {
  MessageIcon icon;
  QString title;
  QString text;
};

QString TitleOf(MessageIcon icon);

void Show(QWidget* parent, MessageIcon icon, const QString& text);

// While recording, Show only remembers the box; TakeRecorded hands over what was shown.
void SetRecording(bool recording);
QList<Shown> TakeRecorded();

}  // namespace tornel::message_box
