#pragma once
// Every message box of the converter goes through here, so that a test can answer it in
// advance and nothing waits for a click that never comes.

#include <QMessageBox>
#include <QString>
#include <deque>
#include <vector>

namespace soranix::ui {

enum class MessageKind {
  Confirmation,
  Information,
  Warning,
  Error,
};

class MessageBox {
 public:
  using Button = QMessageBox::StandardButton;
  using Buttons = QMessageBox::StandardButtons;

  static Button Show(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons = QMessageBox::Ok);
  // The framework's display of an error that ended the current operation.
  static void ShowError(QWidget* parent, const QString& text);

  // Tests: boxes are not shown but answered from the queue (an empty queue answers with the
  // box's escape button and counts as unexpected).
  struct Shown {
    MessageKind kind;
    QString text;
    Buttons buttons;
  };
  static void SetTestMode(bool on);
  static void SetNextAnswer(Button answer);
  static const std::vector<Shown>& History();
  static int Unexpected();
  static void ClearHistory();

 private:
  static bool testMode_;
  static std::deque<Button> answers_;
  static std::vector<Shown> history_;
  static int unexpected_;
};

}  // namespace soranix::ui
