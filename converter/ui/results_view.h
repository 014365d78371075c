#pragma once
// The results list on the screen: a table model over ResultsList and the delegate that paints
// the cells by the list's drawing rules (backgrounds, blue bold new parts, row marks). The
// view shows the model through ResultsFilterModel (results_filter.h), so a view's row is not
// the list's row: kSourceRowRole tells the list's row of any index.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include "results/results_list.h"

namespace soranix::ui {

// The row of ResultsList an index stands for (an int), through any proxy.
inline constexpr int kSourceRowRole = Qt::UserRole + 1;

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultsModel(ResultsList& results, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A click on the check box of the line column asks for the change (checkRequested): the
  // window makes it, so that it can be undone.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  const ResultsList& Results() const { return results_; }
  static int ColumnWidth(int column);

 signals:
  void checkRequested(int row, bool checked);

 private:
  void RowChanged(int row);
  void FlushChanges();

  ResultsList& results_;
  // A run's end marks thousands of rows at once: past a few rows in one turn of the event
  // loop, the changes are told as one change of the layout, which a sorting or filtering
  // proxy takes in one pass instead of one pass per row.
  int changesThisTurn_ = 0;
  bool layoutDirty_ = false;
  QTimer turn_;
};

class ResultsDelegate : public QStyledItemDelegate {
 public:
  ResultsDelegate(const ResultsList& results, QObject* parent);

  // The tool tip of a cell whose text is cut, and of the line column (why the row is marked).
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  const ResultsList& results_;
};

}  // namespace soranix::ui
