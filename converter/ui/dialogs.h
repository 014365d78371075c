#pragma once
// What the windows ask of the user and of the desktop: the message boxes, the file dialogs,
// opening a document in the user's programs. Each window is handed the one it uses, so that a
// program that drives the windows with nobody at them (tests, benchmarks, the screenshots)
// answers them from a script and nothing waits for a click that never comes.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace soranix::ui {

enum class MessageKind {
  Confirmation,
  Information,
  Warning,
  Error,
};

class Dialogs {
 public:
  using Button = QMessageBox::StandardButton;
  using Buttons = QMessageBox::StandardButtons;

  virtual ~Dialogs() = default;

  // A modal message box; the button chosen, the escape button when it was closed.
  Button Show(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons = QMessageBox::Ok) {
    return AskMessage(parent, kind, text, buttons);
  }
  // The framework's display of an error that ended the current operation.
  void ShowError(QWidget* parent, const QString& text) { Show(parent, MessageKind::Error, text); }
  // The file-open and file-save dialogs; an empty name means Cancel.
  QString OpenFileName(QWidget* parent, const QString& folder) { return AskOpenName(parent, folder); }
  QString SaveFileName(QWidget* parent, const QString& folder, const QString& suggestedName, const QString& filter);
  // The shell's "open": a help page in the browser, a web address. False when no program
  // could be started for it (no browser).
  bool Open(const QString& fileOrUrl) { return OpenDocument(fileOrUrl); }

 protected:
  virtual Button AskMessage(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons) = 0;
  virtual QString AskOpenName(QWidget* parent, const QString& folder) = 0;
  // `start` is the folder with the suggested name. The extension rule and the overwrite
  // question are the caller's: the dialog asks nothing.
  virtual QString AskSaveName(QWidget* parent, const QString& start, const QString& filter) = 0;
  virtual bool OpenDocument(const QString& fileOrUrl) = 0;
};

// The system's own: QMessageBox, QFileDialog, QDesktopServices.
Dialogs& SystemDialogs();

// The button a box answers with when it is closed: Cancel, else No, else OK.
Dialogs::Button EscapeButton(Dialogs::Buttons buttons);

}  // namespace soranix::ui
