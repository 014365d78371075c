/*
 * Answers dialogs from queues instead of a user and records what was asked, offered or opened.
 */
#include "ui/scripted_dialogs.h"

namespace soranix::ui {

Dialogs::Button ScriptedDialogs::AskMessage(QWidget*, MessageKind kind, const QString& text, Buttons buttons) {
  history_.push_back({kind, text, buttons});
  // With no answer queued, the box is counted and closed as Escape would close it, so the caller
  // never blocks.
  if (answers_.empty()) {
    ++unansweredBoxes_;
    return EscapeButton(buttons);
  }
  const Button answer = answers_.front();
  answers_.pop_front();
  return answer;
}

QString ScriptedDialogs::NextName() {
  // An empty name is returned and the dialog counted, so a run can tell that a name was lacking.
  if (names_.empty()) {
    ++unnamedFileDialogs_;
    return {};
  }
  QString name = names_.front();
  names_.pop_front();
  return name;
}

QString ScriptedDialogs::AskOpenName(QWidget*, const QString&) { return NextName(); }

QString ScriptedDialogs::AskSaveName(QWidget*, const QString& start, const QString&) {
  offered_.append(start);
  return NextName();
}

bool ScriptedDialogs::OpenDocument(const QString& fileOrUrl) {
  opened_.append(fileOrUrl);
  return !openFails_;
}

void ScriptedDialogs::Clear() {
  answers_.clear();
  history_.clear();
  names_.clear();
  offered_.clear();
  opened_.clear();
  openFails_ = false;
  unansweredBoxes_ = 0;
  unnamedFileDialogs_ = 0;
}

}  // namespace soranix::ui
