#pragma once
// The results list as a review desk: above the list a filter by mark (with the count of
// each) and a search over the old and new addresses; the list sorts by any column; the
// status bar counts the marks. While a run fills the list it stays in the list's own order
// (its rows arrive in that order), and the columns are fitted to their content once it ends.

#include <QWidget>

#include "results/review.h"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace soranix::ui {

class ResultsFilterModel;

class ResultsDesk : public QWidget {
  Q_OBJECT

 public:
  // Shows `source` (a ResultsModel over `results`) in `view`, which the desk takes in.
  ResultsDesk(const ResultsList& results, QAbstractItemModel* source, QTableView* view, QWidget* parent = nullptr);

  ResultsFilterModel* Proxy() const { return proxy_; }
  QComboBox* FilterBox() const { return filterBox_; }
  QLineEdit* SearchEdit() const { return searchEdit_; }
  // The counts of the marks, for the status bar.
  QLabel* CountsPanel() const { return countsPanel_; }

  void SetFilter(ResultFilter filter);
  // Whether a run is filling the list (its order only, the header takes no clicks); at the
  // end the columns fit their content.
  void SetFilling(bool filling);
  // Puts the cursor into the search box.
  void FocusSearch();
  // Selects the list's row `sourceRow` in the view and scrolls to it, clearing the filter and
  // the search when they hide it. False when there is no such row.
  bool ShowSourceRow(int sourceRow);
  // The list row of the view's current row, -1 when none is selected.
  int SelectedSourceRow() const;
  // Counts the rows of each filter now (otherwise once the event loop turns).
  void Recount();
  void FitColumns();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScheduleRecount();
  void ApplySearch();

  const ResultsList& results_;
  QTableView* view_;
  ResultsFilterModel* proxy_;
  QComboBox* filterBox_;
  QLineEdit* searchEdit_;
  QLabel* countsPanel_;
  QTimer* recount_;
  QTimer* searchDelay_;
  bool filling_ = false;
};

}  // namespace soranix::ui
