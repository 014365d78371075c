#pragma once
// The updater's message boxes: modal, an OK button, the standard title of their icon
// ("エラー", "警告", "情報").

#include <QString>

#include "update_view.h"

class QWidget;

namespace tornel::message_box {

QString TitleOf(MessageIcon icon);

void Show(QWidget* parent, MessageIcon icon, const QString& text);

}  // namespace tornel::message_box
