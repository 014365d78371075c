/*
 * Finds the next row that needs review and selects it in the table. Each menu action runs
 * SelectNextMarked, which hands NextMarkedRow the view's row count, the selected row and a test
 * that looks the row up in the results list. The search itself knows neither view nor list, so one
 * loop serves both orders.
 */
#include "ui/warning_navigation.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include "results/review.h"
#include "ui/results_view.h"

namespace soranix::ui {

int NextMarkedRow(int count, int current, int step, const std::function<bool(int)>& needsReview) {
  if (count <= 0) return -1;
  // With nothing selected, forward starts at the first row and backward at the last.
  int row = current < 0 || current >= count ? (step > 0 ? -1 : count) : current;
  // Takes at most count steps and reaches a selected row last, so a sole marked row that is
  // already selected is found again.
  for (int visited = 0; visited < count; ++visited) {
    // The added count keeps a step back from row 0 in range: with 5 rows, (0 - 1) % 5 is -1 in
    // C++, and (-1 + 5) % 5 gives 4.
    row = ((row + step) % count + count) % count;
    if (needsReview(row)) return row;
  }
  return -1;
}

int NextMarkedRow(const ResultsList& results, int current, int step) {
  return NextMarkedRow(static_cast<int>(results.Count()), current, step,
                       [&results](int row) { return NeedsReview(results.At(static_cast<std::size_t>(row))); });
}

namespace {

void SelectNextMarked(QTableView* view, const ResultsList& results, int step) {
  const QAbstractItemModel* model = view->model();
  const QModelIndexList selected = view->selectionModel()->selectedRows();
  const int current = selected.isEmpty() ? -1 : selected.first().row();
  const int row = NextMarkedRow(model->rowCount(), current, step, [&](int viewRow) {
    const int listRow = model->index(viewRow, 0).data(kSourceRowRole).toInt();
    // A negative list row turns into a huge size_t, so this one comparison refuses it too.
    return static_cast<std::size_t>(listRow) < results.Count() && NeedsReview(results.At(static_cast<std::size_t>(listRow)));
  });
  if (row < 0) {
    QApplication::beep();
    return;
  }
  const QModelIndex index = model->index(row, 0);
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(index);
}

}  // namespace

void AddWarningNavigation(QMenu* menu, QTableView* view, const ResultsList& results) {
  const struct {
    const char16_t* caption;
    const char* name;
    QKeySequence key;
    int step;
  } commands[] = {
      {u"次の警告へ(&N)", "NextWarningAction", QKeySequence(Qt::Key_F8), +1},
      {u"前の警告へ(&P)", "PreviousWarningAction", QKeySequence(Qt::SHIFT | Qt::Key_F8), -1},
  };
  menu->addSeparator();
  for (const auto& command : commands) {
    QAction* action = menu->addAction(QString::fromUtf16(command.caption));
    action->setObjectName(QString::fromLatin1(command.name));
    action->setShortcut(command.key);
    const int step = command.step;
    // The connection ends with the view; results is held by reference and must live at least as
    // long.
    QObject::connect(action, &QAction::triggered, view, [view, &results, step] { SelectNextMarked(view, results, step); });
  }
}

}  // namespace soranix::ui
