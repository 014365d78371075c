// The main window as the host of the run and the write-back: log pane, status panel,
// commands, questions and message processing.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/dialogs.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

namespace soranix {

using ui::Utf8;

void TMainForm::LogSetText(std::string_view text) { logPane->setPlainText(Utf8(text)); }

void TMainForm::LogAdd(std::string_view line) {
  if (logPane->document()->isEmpty()) {
    logPane->setPlainText(Utf8(line));
  } else {
    logPane->appendPlainText(Utf8(line));
  }
  logPane->moveCursor(QTextCursor::End);
  logPane->ensureCursorVisible();
}

void TMainForm::LogReplaceLast(std::string_view line) {
  if (logPane->document()->isEmpty()) {
    logPane->setPlainText(Utf8(line));
    return;
  }
  QTextCursor cursor(logPane->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(Utf8(line));
}

void TMainForm::LogRemoveLast() {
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

// The conversion run reports from its own thread (ThreadedHost); these serve the work that
// runs on the window's thread, writing back among them.
void TMainForm::Repaint() {
  // Writing back must not let a command run in the middle of its work: a repaint, no input.
  logPane->repaint();
}

void TMainForm::ProcessMessages() { QApplication::processEvents(); }

void TMainForm::SetStatus(std::string_view text) { statusPanel->setText(Utf8(text)); }

void TMainForm::ShowRunPhase(RunPhase phase, long done, long total) {
  switch (phase) {
    case RunPhase::Idle:
      runProgress->hide();
      return;
    case RunPhase::Load:
      runProgress->setRange(0, 0);  // the count of lines is known only at the end
      runProgress->setFormat(QStringLiteral("読み込み %1 行").arg(done));
      break;
    case RunPhase::Search:
      runProgress->setRange(0, static_cast<int>(total));
      runProgress->setValue(static_cast<int>(done));
      runProgress->setFormat(QStringLiteral("検索 %p%"));
      break;
    case RunPhase::Store:
      runProgress->setRange(0, 0);
      runProgress->setFormat(QStringLiteral("書き込み中"));
      break;
  }
  // A busy bar draws no text: the tool tip tells the phase and the count.
  runProgress->setToolTip(runProgress->format());
  runProgress->show();
}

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
  // The run's end steps come before it empties the work table: a new run or a new file waits
  // until the run thread is free.
  if (action == ActionId::Load || action == ActionId::Convert) {
    std::optional<bool>& afterRun = action == ActionId::Load ? loadAfterRun_ : convertAfterRun_;
    afterRun.reset();
    if (runActive_ && enabled) {
      afterRun = true;
      return;
    }
  }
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
  return dialogs_.Show(this, ui::MessageKind::Confirmation, Utf8(question), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TMainForm::Information(std::string_view message) { dialogs_.Show(this, ui::MessageKind::Information, Utf8(message)); }

void TMainForm::Error(std::string_view message) { dialogs_.Show(this, ui::MessageKind::Error, Utf8(message)); }

std::optional<std::string> TMainForm::SaveFileName(const std::string& folder, const std::string& suggestedName) {
  // SaveDialog1: the same filter for the copy and the report.
  const QString filter = QStringLiteral("CSVファイル (*.csv);;テキストファイル (*.txt);;すべてのファイル (*)");
  const QString chosen = dialogs_.SaveFileName(this, ui::FromPath(folder), ui::FromPath(suggestedName), filter);
  if (chosen.isEmpty()) return std::nullopt;
  return ui::ToPath(chosen);
}

}  // namespace soranix
