#pragma once
// What the view shows of the results list: the rows one filter keeps that hold the searched
// text, in the order of the column the user sorted by (the list's own order when none).
// The list itself never moves: writing back goes in its order, whatever the view shows.

#include <QSortFilterProxyModel>
#include <vector>

#include "results/review.h"

namespace soranix::ui {

class ResultsFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  ResultsFilterModel(const ResultsList& results, QObject* parent);

  void SetFilter(ResultFilter filter);
  // Shift-JIS; false when the text holds a character Shift-JIS cannot (nothing matches then).
  bool SetSearch(const QString& text);

  // The list's row of a view row, and the view row of a list row (-1 when it is not shown).
  int SourceRow(int viewRow) const;
  int ViewRow(int sourceRow) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 public:
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  void Refilter();
  // Runs `work` (a sort of every shown row) with every row's key for `column` taken out of
  // the list once; single rows that move later compare their rows directly.
  template <typename Work>
  void WithKeys(int column, Work work);

  const ResultsList& results_;
  ResultFilter filter_ = ResultFilter::All;
  QString searchText_;
  AddressSearch search_;
  bool searchable_ = true;       // the text can be written in Shift-JIS
  std::vector<ColumnKey> keys_;  // by list row, while a whole sort runs
  int keysColumn_ = -1;
};

}  // namespace soranix::ui
