/*
 * Feeds the results list to a table view and paints its cells. The model keeps no copy of the
 * rows: it reads the list on each request and turns the list's observer calls into model signals,
 * folding a burst of row changes into one layout change. A click on a check box only emits a
 * request, and the new state shows once the list itself reports the change. The delegate may be
 * given indexes of a proxy, so it asks for the list's row through kSourceRowRole before it looks
 * up the marks and colours.
 */
#include "ui/results_view.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStringList>
#include <QToolTip>
#include <array>

#include "ui/images.h"
#include "ui/qt_text.h"

namespace soranix::ui {

namespace {

// Caption and starting width of one column; the position in kColumns is the column number that
// CellText switches on, so the two must change together.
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

// The three address parts lie side by side, so the first column of the group is subtracted: column
// 6 shows NewAddress[1]. An unknown column gives an empty text.
QString CellText(const ConversionResult& row, int column) {
  switch (column) {
    case 0:
      // As an editor counts the lines: from 1. The report keeps the list's index from 0.
      return QString::number(row.LineIndex + 1);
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

// The picture of a mark in the line column: ▽, ！, ？, ×.
QVariant MarkDecoration(ResultMark mark) {
  switch (mark) {
    case ResultMark::rmHasAlternatives:
      return MarkImage(0);
    case ResultMark::rmOldNameMissing:
      return MarkImage(1);
    case ResultMark::rmNotCurrentAddress:
      return MarkImage(2);
    // Both marks share the × picture; the tool tip's reason tells more.
    case ResultMark::rmNotShiftJis:
    case ResultMark::rmTooLong:
      return MarkImage(3);
    case ResultMark::rmNone:
      break;
  }
  return {};
}

// The whole text of the cell, and for a marked row why it is marked; the line column says
// whether the row has been checked.
QString ToolTip(const ConversionResult& row, int column) {
  QStringList lines;
  const QString reason = FromSjis(MarkReason(row));
  // An unmarked row that is neither checked nor edited leaves no lines here, and data() then
  // answers with no tool tip at all.
  if (column == 0) {
    if (!reason.isEmpty()) lines << FromSjis(ReportMark(row.Mark)) + QLatin1Char(' ') + reason;
    if (row.Checked) lines << QStringLiteral("確認済み");
    if (row.Edited) lines << QStringLiteral("編集済み");
    return lines.join(QLatin1Char('\n'));
  }
  const QString text = CellText(row, column);
  if (!text.isEmpty()) lines << text;
  // Column 9 already shows the reason as its own text, so adding it there would print it twice.
  if (column != 9 && !reason.isEmpty()) lines << reason;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

ResultsModel::ResultsModel(ResultsList& results, QObject* parent) : QAbstractTableModel(parent), results_(results) {
  // With interval 0 the timer fires when control is back in the event loop; while it is active,
  // changes count as one turn.
  turn_.setSingleShot(true);
  turn_.setInterval(0);
  connect(&turn_, &QTimer::timeout, this, &ResultsModel::FlushChanges);
  // The list tells its changes; the view follows them one by one, a reset as one batch.
  results_.SetObserver({
      .reset =
          [this] {
            beginResetModel();
            // The reset makes views read everything again, so a layout change still waiting has
            // nothing left to tell.
            layoutDirty_ = false;
            endResetModel();
          },
      .appended =
          [this](std::size_t row) {
            const int r = static_cast<int>(row);
            beginInsertRows({}, r, r);
            endInsertRows();
          },
      .changed = [this](std::size_t row) { RowChanged(static_cast<int>(row)); },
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

// The first change of a turn starts the timer and the count. Of 40 changes in one turn, the first
// 32 are told with dataChanged and the last 8 only set layoutDirty_, which FlushChanges turns into
// one signal pair.
void ResultsModel::RowChanged(int row) {
  constexpr int kChangesOneByOne = 32;
  if (!turn_.isActive()) {
    changesThisTurn_ = 0;
    turn_.start();
  }
  if (++changesThisTurn_ <= kChangesOneByOne) {
    // Spans the whole row, since a new state can alter the text, mark and colours of several
    // columns.
    emit dataChanged(index(row, 0), index(row, kResultColumns - 1));
    return;
  }
  layoutDirty_ = true;
}

void ResultsModel::FlushChanges() {
  changesThisTurn_ = 0;
  if (!layoutDirty_) return;
  // Cleared before the signals go out, so a change made by a receiver is kept for the next turn.
  layoutDirty_ = false;
  // No row moved in the list: the layout "changes" only for those who sort or filter by the
  // changed data, and every index stays valid.
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(results_.Count()); }

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kResultColumns; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the list as it is now, so an index past its end gives an empty
  // value.
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= results_.Count()) return {};
  const ConversionResult& row = results_.At(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, index.column());
    case Qt::DecorationRole:
      return index.column() == 0 ? MarkDecoration(row.Mark) : QVariant();
    case Qt::CheckStateRole:
      // The other columns answer with an empty value, which leaves them without a check box.
      return index.column() == 0 ? QVariant(row.Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ToolTipRole: {
      const QString tip = ToolTip(row, index.column());
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case kSourceRowRole:
      // A proxy passes the request on with its own index mapped to the source, so a view's row 0
      // that shows the list's row 5 answers 5.
      return index.row();
  }
  return {};
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Without this flag the standard delegate ignores clicks on the check box.
  if (index.isValid() && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// Changes nothing in the list and emits no dataChanged; true only means that the request went out.
// The row is repainted when the list calls the observer's changed.
bool ResultsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
  if (static_cast<std::size_t>(index.row()) >= results_.Count()) return false;
  emit checkRequested(index.row(), value.toInt() == Qt::Checked);
  return true;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf16(kColumns[static_cast<std::size_t>(section)].caption);
  return {};
}

// at() throws for a column outside the table, a negative one included, as the cast makes it huge.
int ResultsModel::ColumnWidth(int column) { return kColumns.at(static_cast<std::size_t>(column)).width; }

ResultsDelegate::ResultsDelegate(const ResultsList& results, QObject* parent) : QStyledItemDelegate(parent), results_(results) {}

void ResultsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base class fills the option from the model first; run later, it could overwrite the font
  // and colours set below.
  QStyledItemDelegate::initStyleOption(option, index);
  const int row = index.data(kSourceRowRole).toInt();
  // An invalid index yields row 0 from toInt(), so validity has to be tested as well as the range.
  if (!index.isValid() || static_cast<std::size_t>(row) >= results_.Count()) return;
  const CellStyle style = CellStyleFor(results_.At(static_cast<std::size_t>(row)), index.column());
  option->backgroundBrush = QColor(style.background.red, style.background.green, style.background.blue);
  option->palette.setColor(QPalette::Text, style.blueBold ? QColor(Qt::blue) : QColor(Qt::black));
  // Set both ways, so a font that is already bold does not carry over to a cell that should be
  // plain.
  option->font.setBold(style.blueBold);
  option->decorationSize = QSize(12, 12);
}

// Decides whether a tip is worth showing. The line column shows one whenever there is text for it;
// other cells need a mark on the row or a text that is cut.
bool ResultsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString tip = index.data(Qt::ToolTipRole).toString();
  const int row = index.data(kSourceRowRole).toInt();
  const bool marked =
      static_cast<std::size_t>(row) < results_.Count() && results_.At(static_cast<std::size_t>(row)).Mark != ResultMark::rmNone;
  // A cell whose text fits and a row without a mark need no tip: it would repeat the cell.
  QStyleOptionViewItem styled = option;
  // Measures with the font the cell is painted in: bold text runs wider, so the plain font could
  // miss a cut. A text 130 pixels wide in a 120 pixel rectangle counts as cut.
  initStyleOption(&styled, index);
  const QRect textRect = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &styled, view);
  const bool cut = QFontMetrics(styled.font).horizontalAdvance(styled.text) > textRect.width();
  if (tip.isEmpty() || (index.column() != 0 && !cut && !marked)) {
    // Takes away a tip still standing from the cell the pointer was on before.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Given the cell's rectangle, the tip closes as soon as the pointer leaves the cell.
  QToolTip::showText(event->globalPos(), tip, view, view->visualRect(index));
  return true;
}

}  // namespace soranix::ui
