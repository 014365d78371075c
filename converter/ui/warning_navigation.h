#pragma once
// "Next warning" in the results: moves the selection to the next (or previous) row of the
// view that needs review (a mark the user has not checked), wrapping around the end. It
// follows the view's order: sorted or filtered, the next row on the screen.

#include <functional>

#include "results/results_list.h"

class QMenu;
class QTableView;

namespace soranix::ui {

// The next row after `current` (-1: none selected) of `count` rows in the direction `step`
// (+1 or -1) for which `needsReview` holds, wrapping around; -1 when there is none.
int NextMarkedRow(int count, int current, int step, const std::function<bool(int row)>& needsReview);
// The same over the list's own order.
int NextMarkedRow(const ResultsList& results, int current, int step);

// Adds "次の警告へ(&N)" (F8) and "前の警告へ(&P)" (Shift+F8) to `menu`; they select the row in
// `view`, whose model tells each row's list row (kSourceRowRole).
void AddWarningNavigation(QMenu* menu, QTableView* view, const ResultsList& results);

}  // namespace soranix::ui
