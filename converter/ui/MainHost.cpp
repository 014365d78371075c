// The main window as the host of the run and the write-back: log pane, status panel,
// commands, questions and message processing.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/Main.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace soranix {

using ui::Utf8;

namespace {

// How often a run lets the window repaint and handle input: often enough to feel at once,
// seldom enough that a run of a million lines spends its time on the lines.
constexpr qint64 kPaceMs = 100;

}  // namespace

bool TMainForm::PaceDue() {
  if (!runActive_) return true;
  // A new phase (the load begins, the search begins) is shown at once, so that the commands
  // it enables can be used from its first line.
  const int phase = (flags_.Loading ? 1 : 0) | (flags_.RunStopped ? 2 : 0);
  if (phase == pacePhase_ && pace_.isValid() && pace_.elapsed() < kPaceMs) return false;
  pacePhase_ = phase;
  pace_.start();
  return true;
}

void TMainForm::FlushLog() {
  if (!pendingLast_) return;
  const QString line = std::move(*pendingLast_);
  pendingLast_.reset();
  if (logPane->document()->isEmpty()) {
    logPane->setPlainText(line);
    return;
  }
  QTextCursor cursor(logPane->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void TMainForm::LogSetText(std::string_view text) {
  pendingLast_.reset();
  logPane->setPlainText(Utf8(text));
}

void TMainForm::LogAdd(std::string_view line) {
  FlushLog();
  if (logPane->document()->isEmpty()) {
    logPane->setPlainText(Utf8(line));
  } else {
    logPane->appendPlainText(Utf8(line));
  }
  logPane->moveCursor(QTextCursor::End);
  logPane->ensureCursorVisible();
}

void TMainForm::LogReplaceLast(std::string_view line) {
  // During a run a progress line is rewritten for every source line: only the text of the
  // moment of a repaint reaches the pane; the run's end shows the last one.
  pendingLast_ = Utf8(line);
  if (!runActive_) FlushLog();
}

void TMainForm::LogRemoveLast() {
  FlushLog();
  QTextDocument* document = logPane->document();
  if (document->blockCount() <= 1) {
    logPane->clear();
    return;
  }
  QTextCursor cursor(document->lastBlock());
  cursor.movePosition(QTextCursor::PreviousBlock);
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void TMainForm::Repaint() {
  if (!PaceDue()) return;
  FlushLog();
  // While the work table loads, its repaints are the window's only chance to take input (a
  // close is refused then). Elsewhere, as in writing back, a repaint must not let a command
  // run in the middle of the work.
  if (flags_.Loading) {
    QApplication::processEvents();
  } else {
    logPane->repaint();
  }
}

void TMainForm::ProcessMessages() {
  if (PaceDue()) {
    FlushLog();
    QApplication::processEvents();
  }
  // A close confirmed meanwhile stops the run at its next check, also one confirmed before
  // its search phase began.
  if (closePending_) flags_.RunStopped = true;
}

void TMainForm::SetStatus(std::string_view text) { statusPanel->setText(Utf8(text)); }

void TMainForm::SetBusyCursor(bool busy) {
  if (busy) {
    ++busy_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busy_ > 0) {
    --busy_;
    QApplication::restoreOverrideCursor();
  }
}

void TMainForm::SetActionEnabled(ActionId action, bool enabled) {
  switch (action) {
    case ActionId::Load:
      loadAction->setEnabled(enabled);
      break;
    case ActionId::Convert:
      convertAction->setEnabled(enabled);
      break;
    case ActionId::Abort:
      abortAction->setEnabled(enabled);
      break;
    case ActionId::Save:
      saveAction->setEnabled(enabled);
      break;
    case ActionId::SaveAs:
      saveAsAction->setEnabled(enabled);
      break;
    case ActionId::Report:
      reportEnabled_ = enabled;
      reportAction->setEnabled(enabled);
      break;
  }
}

bool TMainForm::Confirm(std::string_view question) {
  return ui::MessageBox::Show(this, ui::MessageKind::Confirmation, Utf8(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TMainForm::Information(std::string_view message) { ui::MessageBox::Show(this, ui::MessageKind::Information, Utf8(message)); }

void TMainForm::Error(std::string_view message) { ui::MessageBox::Show(this, ui::MessageKind::Error, Utf8(message)); }

std::optional<std::string> TMainForm::SaveFileName(const std::string& folder, const std::string& suggestedName) {
  // SaveDialog1: the same filter for the copy and the report.
  const QString filter = QStringLiteral("CSVファイル (*.csv);;テキストファイル (*.txt);;すべてのファイル (*)");
  const QString chosen = ui::FileDialog::SaveFileName(this, ui::FromPath(folder), ui::FromPath(suggestedName), filter);
  if (chosen.isEmpty()) return std::nullopt;
  return ui::ToPath(chosen);
}

}  // namespace soranix
