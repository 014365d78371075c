#include "ui/results_view.h"

#include <array>

#include "ui/images.h"
#include "ui/qt_text.h"

namespace soranix::ui {

namespace {

struct ColumnInfo {
  const char16_t* caption;
  int width;
};
// The address captions: ASCII space, full-width digits.
constexpr std::array<ColumnInfo, kResultColumns> kColumns{{
    {u"行", 60},
    {u"名称", 140},
    {u"旧 住所１", 120},
    {u"旧 住所２", 120},
    {u"旧 住所３", 120},
    {u"新 住所１", 120},
    {u"新 住所２", 120},
    {u"新 住所３", 120},
    {u"日付", 80},
    {u"理由", 320},
}};

QString CellText(const ConversionResult& row, int column) {
  switch (column) {
    case 0:
      return QString::number(row.LineIndex);
    case 1:
      return FromSjis(row.Name);
    case 2:
    case 3:
    case 4:
      return FromSjis(row.OldAddress[static_cast<std::size_t>(column - 2)]);
    case 5:
    case 6:
    case 7:
      return FromSjis(row.NewAddress[static_cast<std::size_t>(column - 5)]);
    case 8:
      return FromSjis(row.MergerDate);
    case 9:
      return FromSjis(MarkReason(row));
  }
  return {};
}

}  // namespace

ResultsModel::ResultsModel(ResultsList& results, QObject* parent) : QAbstractTableModel(parent), results_(results) {
  // The list tells its changes; the view follows them one by one, a reset as one batch.
  results_.SetObserver({
      .reset =
          [this] {
            beginResetModel();
            endResetModel();
          },
      .appended =
          [this](std::size_t row) {
            const int r = static_cast<int>(row);
            beginInsertRows({}, r, r);
            endInsertRows();
          },
      .changed =
          [this](std::size_t row) {
            emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), kResultColumns - 1));
          },
      .removed =
          [this](std::size_t row) {
            const int r = static_cast<int>(row);
            beginRemoveRows({}, r, r);
            endRemoveRows();
          },
      .inserted =
          [this](std::size_t row) {
            const int r = static_cast<int>(row);
            beginInsertRows({}, r, r);
            endInsertRows();
          },
  });
}

int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(results_.Count()); }

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kResultColumns; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= results_.Count()) return {};
  const ConversionResult& row = results_.At(static_cast<std::size_t>(index.row()));
  if (role == Qt::DisplayRole) return CellText(row, index.column());
  if (role == Qt::DecorationRole && index.column() == 0) {
    if (row.Mark == ResultMark::rmHasAlternatives) return MarkImage(0);
    if (row.Mark == ResultMark::rmOldNameMissing) return MarkImage(1);
    if (row.Mark == ResultMark::rmNotCurrentAddress) return MarkImage(2);
    if (LeftUnchanged(row.Mark)) return MarkImage(3);
  }
  if (role == Qt::ToolTipRole && row.Mark != ResultMark::rmNone) return FromSjis(MarkReason(row));
  return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf16(kColumns[static_cast<std::size_t>(section)].caption);
  return {};
}

int ResultsModel::ColumnWidth(int column) { return kColumns.at(static_cast<std::size_t>(column)).width; }

ResultsDelegate::ResultsDelegate(const ResultsList& results, QObject* parent) : QStyledItemDelegate(parent), results_(results) {}

void ResultsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (static_cast<std::size_t>(index.row()) >= results_.Count()) return;
  const CellStyle style = CellStyleFor(results_.At(static_cast<std::size_t>(index.row())), index.column());
  option->backgroundBrush = QColor(style.background.red, style.background.green, style.background.blue);
  option->palette.setColor(QPalette::Text, style.blueBold ? QColor(Qt::blue) : QColor(Qt::black));
  option->font.setBold(style.blueBold);
  option->decorationSize = QSize(12, 12);
}

}  // namespace soranix::ui
