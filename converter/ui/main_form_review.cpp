// The main window as a review desk: picking an alternative by keyboard (F4), checking rows
// (Space), the search (Ctrl+F), undo and redo of every change to a row, and the log's lines
// that lead to their rows.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QUndoStack>

#include "results/review.h"
#include "ui/alternative_text.h"
#include "ui/log_jumps.h"
#include "ui/main_form.h"
#include "ui/result_commands.h"
#include "ui/results_desk.h"
#include "ui/results_filter.h"
#include "ui/results_view.h"

namespace soranix {

void TMainForm::BuildReview() {
  chooseAction = new QAction(QStringLiteral("候補から選ぶ(&A)..."), this);
  chooseAction->setObjectName(QStringLiteral("ChooseAction"));
  chooseAction->setStatusTip(QStringLiteral("選択中データの候補の一覧を開く"));
  chooseAction->setShortcut(QKeySequence(Qt::Key_F4));
  chooseAction->setEnabled(false);
  connect(chooseAction, &QAction::triggered, this, [this] { Guard([this] { ChooseActionExecute(); }); });

  checkAction = new QAction(QStringLiteral("確認済み(&K)"), this);
  checkAction->setObjectName(QStringLiteral("CheckAction"));
  checkAction->setStatusTip(QStringLiteral("選択中データを確認済みにする (次の警告へで止まらなくなる)"));
  checkAction->setCheckable(true);
  checkAction->setEnabled(false);
  // Space means "this row" in the list only; in the search box it is a character.
  checkAction->setShortcut(QKeySequence(Qt::Key_Space));
  checkAction->setShortcutContext(Qt::WidgetShortcut);
  resultsView->addAction(checkAction);
  connect(checkAction, &QAction::triggered, this, [this] { Guard([this] { CheckActionExecute(); }); });
  // A click on a row's check box.
  connect(model_, &ui::ResultsModel::checkRequested, this,
          [this](int row, bool checked) { Guard([this, row, checked] { SetRowChecked(row, checked); }); });

  findAction = new QAction(QStringLiteral("検索(&F)..."), this);
  findAction->setObjectName(QStringLiteral("FindAction"));
  findAction->setStatusTip(QStringLiteral("旧住所・新住所で一覧を絞り込む"));
  findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(findAction, &QAction::triggered, resultsDesk, &ui::ResultsDesk::FocusSearch);

  redoAction = new QAction(QStringLiteral("やり直し(&R)"), this);
  redoAction->setObjectName(QStringLiteral("RedoAction"));
  redoAction->setStatusTip(QStringLiteral("元に戻した操作をやり直す"));
  redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  redoAction->setEnabled(false);
  connect(redoAction, &QAction::triggered, undoStack_, &QUndoStack::redo);
  connect(undoStack_, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
  // The menu says what an undo or a redo would take back.
  connect(undoStack_, &QUndoStack::undoTextChanged, undoAction, [this](const QString& what) {
    undoAction->setText(what.isEmpty() ? QStringLiteral("元に戻す(&U)") : QStringLiteral("元に戻す(&U): %1").arg(what));
  });
  connect(undoStack_, &QUndoStack::redoTextChanged, redoAction, [this](const QString& what) {
    redoAction->setText(what.isEmpty() ? QStringLiteral("やり直し(&R)") : QStringLiteral("やり直し(&R): %1").arg(what));
  });

  alternativesMenu_ = new QMenu(this);
  alternativesMenu_->setObjectName(QStringLiteral("AlternativesMenu"));
  connect(alternativesMenu_, &QMenu::triggered, this, [this](QAction* entry) { Guard([this, entry] { PopupClick(entry); }); });

  logJumps_ = new ui::LogJumps(logPane, [this](long lineIndex) { Guard([this, lineIndex] { JumpToLine(lineIndex); }); });

  // A run holds the open command off while it fills the list: the list stays in its own
  // order then, and its columns fit their content when the run is over.
  connect(loadAction, &QAction::enabledChanged, resultsDesk, [this](bool enabled) { resultsDesk->SetFilling(!enabled); });
}

void TMainForm::LogAddAboutLine(std::string_view line, long lineIndex) {
  LogAdd(line);
  logJumps_->MarkLastLine(lineIndex);
}

void TMainForm::ChooseActionExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  const ConversionResult& result = results_.At(static_cast<std::size_t>(row));
  if (!result.Alternatives) return;
  alternativesMenu_->clear();
  QAction* first = nullptr;
  int number = 0;
  for (const std::string& alternative : *result.Alternatives) {
    ++number;
    // "&1" to "&9" pick by number; "&" in an address stays a character.
    QString caption = ui::ReadableAlternative(alternative);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (number <= 9) caption = QStringLiteral("&%1  ").arg(number) + caption;
    QAction* entry = alternativesMenu_->addAction(caption);
    entry->setData(QByteArray::fromStdString(alternative));
    entry->setCheckable(true);
    const bool applied = AlternativeParts(alternative) == result.NewAddress;
    entry->setChecked(applied);
    if (!first && !applied) first = entry;
  }
  // Under the row's new address, with the first entry that would change it ready for Enter.
  const int viewRow = resultsDesk->Proxy()->ViewRow(row);
  const QRect cell = resultsView->visualRect(resultsDesk->Proxy()->index(viewRow, 5));
  const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
  alternativesMenu_->popup(resultsView->viewport()->mapToGlobal(at));
  if (first) alternativesMenu_->setActiveAction(first);
}

void TMainForm::CheckActionExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  SetRowChecked(row, !results_.At(static_cast<std::size_t>(row)).Checked);
}

const PostalCheck* TMainForm::ReviewCheck() {
  // An index that cannot be read leaves the review without today's addresses; the run's log says why.
  if (!reviewCheck_ && postalLoader_) {
    if (const PostalCheckFile postal = postalLoader_()) reviewCheck_ = *postal;
  }
  return reviewCheck_.get();
}

void TMainForm::SetNewAddress(int row, const AddressParts& parts, const QString& what) {
  if (row < 0 || static_cast<std::size_t>(row) >= results_.Count()) return;
  const auto index = static_cast<std::size_t>(row);
  ConversionResult after = EditedRow(results_.At(index), parts, ReviewCheck(), IsLastOfLine(results_, index));
  undoStack_->push(new ui::RowChangeCommand(results_, index, std::move(after), what, [this](int r) { RowStepDone(r); }));
}

void TMainForm::SetRowChecked(int row, bool checked) {
  if (row < 0 || static_cast<std::size_t>(row) >= results_.Count()) return;
  const auto index = static_cast<std::size_t>(row);
  ConversionResult after = results_.At(index);
  if (after.Checked == checked) {
    SelectionChanged();  // the action's own toggle goes back to the row's state
    return;
  }
  after.Checked = checked;
  const QString what = checked ? QStringLiteral("確認済み") : QStringLiteral("確認の取り消し");
  undoStack_->push(new ui::RowChangeCommand(results_, index, std::move(after), what, [this](int r) { RowStepDone(r); }));
}

void TMainForm::RowStepDone(int row) {
  // A row the filter now hides stays unselected: selecting it would clear the filter.
  if (row >= 0) {
    const int viewRow = resultsDesk->Proxy()->ViewRow(row);
    if (viewRow >= 0 && SelectedRow() != row) {
      const QModelIndex index = resultsDesk->Proxy()->index(viewRow, 0);
      resultsView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      resultsView->scrollTo(index);
    }
  }
  SelectionChanged();
}

void TMainForm::FollowUndo() {
  if (undoResetting_) return;
  flags_.ResultsSaved = undoStack_->isClean();
  UpdateTitle();
}

void TMainForm::ResultsWritten() { undoStack_->setClean(); }

void TMainForm::JumpToLine(long lineIndex) {
  // The line's last result: the one the run checked and named in the log.
  for (std::size_t row = results_.Count(); row-- > 0;) {
    if (results_.LineIndexAt(row) != lineIndex) continue;
    resultsDesk->ShowSourceRow(static_cast<int>(row));
    resultsView->setFocus(Qt::OtherFocusReason);
    return;
  }
  QApplication::beep();
}

}  // namespace soranix
