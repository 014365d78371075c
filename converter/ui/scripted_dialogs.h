#pragma once
// Dialogs answered from a script, for the programs that drive the windows with nobody at them
// (the window tests, the window benchmarks, the screenshots): nothing is shown, every request
// is remembered. Not part of the converter itself (library soranix_ui_scripted).

#include <QStringList>
#include <deque>
#include <vector>

#include "ui/dialogs.h"

namespace soranix::ui {

class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    MessageKind kind;
    QString text;
    Buttons buttons;
  };

  // The answer to the next message box; a box with none answers with its escape button.
  void SetNextAnswer(Button answer) { answers_.push_back(answer); }
  const std::vector<Shown>& History() const { return history_; }
  // The next file dialog's name (empty: Cancel); a dialog with none cancels.
  void SetNextFileName(const QString& name) { names_.push_back(name); }
  // Where each save dialog started: the folder with the suggested name.
  const QStringList& OfferedSaveNames() const { return offered_; }
  // The boxes that came without an answer, the file dialogs that came without a name.
  int UnansweredBoxes() const { return unansweredBoxes_; }
  int UnnamedFileDialogs() const { return unnamedFileDialogs_; }
  // Every document opened; SetOpenFails makes each open fail, as on a system without a browser.
  const QStringList& Opened() const { return opened_; }
  void SetOpenFails(bool fails) { openFails_ = fails; }
  // Forgets the answers, the names and what was shown and opened.
  void Clear();

 protected:
  Button AskMessage(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons) override;
  QString AskOpenName(QWidget* parent, const QString& folder) override;
  QString AskSaveName(QWidget* parent, const QString& start, const QString& filter) override;
  bool OpenDocument(const QString& fileOrUrl) override;

 private:
  QString NextName();

  std::deque<Button> answers_;
  std::vector<Shown> history_;
  std::deque<QString> names_;
  QStringList offered_;
  QStringList opened_;
  bool openFails_ = false;
  int unansweredBoxes_ = 0;
  int unnamedFileDialogs_ = 0;
};

}  // namespace soranix::ui
