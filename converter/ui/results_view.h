#pragma once
// The results list on the screen: a table model over ResultsList and the delegate that paints
// the cells by the list's drawing rules (backgrounds, blue bold new parts, row marks).

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "results/results_list.h"

namespace soranix::ui {

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultsModel(ResultsList& results, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const ResultsList& Results() const { return results_; }
  static int ColumnWidth(int column);

 private:
  ResultsList& results_;
};

class ResultsDelegate : public QStyledItemDelegate {
 public:
  ResultsDelegate(const ResultsList& results, QObject* parent);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  const ResultsList& results_;
};

}  // namespace soranix::ui
