#pragma once
// "Next warning" in the results: moves the selection to the next (or previous) row that
// carries a mark, wrapping around the end of the list.

#include "results/results_list.h"

class QMenu;
class QTableView;

namespace soranix::ui {

// The next row after `current` (-1: none selected) in the direction `step` (+1 or -1)
// whose mark is not rmNone, wrapping around; -1 when no row is marked.
int NextMarkedRow(const ResultsList& results, int current, int step);

// Adds "次の警告へ(&N)" (F8) and "前の警告へ(&P)" (Shift+F8) to `menu`; they select the row in `view`.
void AddWarningNavigation(QMenu* menu, QTableView* view, const ResultsList& results);

}  // namespace soranix::ui
