/*
 * Shows a modal box and returns the button pressed, or in test mode answers at once without a
 * window. Both paths share EscapeButton, so dismissing a real box and running out of queued
 * answers give the same result. The mode, the queue and the history are static, so they last from
 * one test to the next until reset.
 */
#include "ui/message_box.h"

namespace soranix::ui {

bool MessageBox::testMode_ = false;
std::deque<MessageBox::Button> MessageBox::answers_;
std::vector<MessageBox::Shown> MessageBox::history_;
int MessageBox::unexpected_ = 0;

namespace {

QString TitleOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation:
      return QStringLiteral("確認");
    case MessageKind::Information:
      return QStringLiteral("情報");
    case MessageKind::Warning:
      return QStringLiteral("警告");
    case MessageKind::Error:
      return QStringLiteral("エラー");
  }
  return {};
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation:
      return QMessageBox::Question;
    case MessageKind::Information:
      return QMessageBox::Information;
    case MessageKind::Warning:
      return QMessageBox::Warning;
    case MessageKind::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// The least committing button wins: Yes|No gives No, and a set with neither Cancel nor No gives
// Ok.
MessageBox::Button EscapeButton(MessageBox::Buttons buttons) {
  if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
  if (buttons & QMessageBox::No) return QMessageBox::No;
  return QMessageBox::Ok;
}

}  // namespace

MessageBox::Button MessageBox::Show(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons) {
  if (testMode_) {
    // Recorded before the answer is chosen, so boxes with no queued answer are in the history too.
    history_.push_back({kind, text, buttons});
    if (answers_.empty()) {
      ++unexpected_;
      return EscapeButton(buttons);
    }
    const Button answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  QMessageBox box(IconOf(kind), TitleOf(kind), text, buttons, parent);
  box.setEscapeButton(EscapeButton(buttons));
  return static_cast<Button>(box.exec());
}

void MessageBox::ShowError(QWidget* parent, const QString& text) { Show(parent, MessageKind::Error, text); }

void MessageBox::SetTestMode(bool on) { testMode_ = on; }
// Answers are used in the order queued, one for each box.
void MessageBox::SetNextAnswer(Button answer) { answers_.push_back(answer); }
const std::vector<MessageBox::Shown>& MessageBox::History() { return history_; }
int MessageBox::Unexpected() { return unexpected_; }

// Drops unused answers as well, but leaves test mode as it is.
void MessageBox::ClearHistory() {
  history_.clear();
  answers_.clear();
  unexpected_ = 0;
}

}  // namespace soranix::ui
