/*
 * Puts a filter box and a search box above the results table and keeps their counts in step with
 * the list. The table sees the source model through a filtering and sorting proxy, so view rows
 * and list rows differ and the proxy translates between them. A new filter reaches the proxy at
 * once through the combo box's signal, typed text only after a short delay. Changes in the source
 * model schedule a recount, and one timer gathers them into a single pass. SetFilling(true) needs
 * a later SetFilling(false), which gives back the header clicks, fits the columns and counts
 * again.
 */
#include "ui/results_desk.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "ui/results_filter.h"
#include "ui/results_view.h"

namespace soranix::ui {

namespace {

struct FilterInfo {
  const char16_t* caption;  // in the filter box, before the count
  const char16_t* counted;  // in the status bar, before the count; none: not shown there
};
// Indexed by the value of ResultFilter: the box's entries, the counts and the casts in SetFilter
// and ShowSourceRow all rely on this position, so a new filter needs its entry at the place of its
// enum value.
constexpr std::array<FilterInfo, kResultFilterCount> kFilters{{
    {u"すべて", nullptr},
    {u"？ 今の住所にない", u"？"},
    {u"▽ 候補が複数", u"▽"},
    {u"！ 旧市区町村名なし", u"！"},
    {u"× 変更できない", u"×"},
    {u"編集済み", u"編集済み"},
    {u"未確認 (印があり確認していない)", u"未確認"},
}};

// The widest a fitted column grows; its tool tip shows the rest. The last column (理由)
// takes whatever room is left.
constexpr std::array<int, kResultColumns> kFittedMaximum{160, 240, 360, 360, 360, 360, 360, 360, 120, 720};

constexpr int kSearchDelayMs = 200;  // typing a word refilters once, not per character

}  // namespace

ResultsDesk::ResultsDesk(const ResultsList& results, QAbstractItemModel* source, QTableView* view, QWidget* parent)
    : QWidget(parent), results_(results), view_(view) {
  setObjectName(QStringLiteral("ResultsDesk"));
  proxy_ = new ResultsFilterModel(results_, this);
  proxy_->setSourceModel(source);
  view_->setModel(proxy_);

  auto* filterLabel = new QLabel(QStringLiteral("表示(&V):"), this);
  filterBox_ = new QComboBox(this);
  filterBox_->setObjectName(QStringLiteral("FilterBox"));
  filterBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (std::size_t f = 0; f < kResultFilterCount; ++f) filterBox_->addItem(QString::fromUtf16(kFilters[f].caption));
  filterLabel->setBuddy(filterBox_);
  searchEdit_ = new QLineEdit(this);
  searchEdit_->setObjectName(QStringLiteral("SearchEdit"));
  searchEdit_->setPlaceholderText(QStringLiteral("旧住所・新住所を検索 (Ctrl+F)"));
  searchEdit_->setClearButtonEnabled(true);
  searchEdit_->setMinimumWidth(240);
  searchEdit_->installEventFilter(this);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(filterLabel);
  bar->addWidget(filterBox_);
  bar->addSpacing(12);
  bar->addWidget(searchEdit_);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(view_);
  setTabOrder(filterBox_, searchEdit_);
  setTabOrder(searchEdit_, view_);

  // Gets no parent: the label is not in the desk's layout and is handed out through CountsPanel().
  countsPanel_ = new QLabel;
  countsPanel_->setObjectName(QStringLiteral("MarkCountsPanel"));

  // The list's order until the user picks a column; a third click on a column returns to it.
  QHeaderView* header = view_->horizontalHeader();
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSortIndicatorClearable(true);
  // Enabling sorting sorts at once by the indicator's column, so the indicator has to stand at -1
  // before this.
  view_->setSortingEnabled(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(true);

  recount_ = new QTimer(this);
  recount_->setSingleShot(true);
  connect(recount_, &QTimer::timeout, this, &ResultsDesk::Recount);
  searchDelay_ = new QTimer(this);
  searchDelay_->setSingleShot(true);
  searchDelay_->setInterval(kSearchDelayMs);
  connect(searchDelay_, &QTimer::timeout, this, &ResultsDesk::ApplySearch);

  // The box reports -1 when it has no current entry; that is taken as entry 0.
  connect(filterBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { proxy_->SetFilter(static_cast<ResultFilter>(std::max(index, 0))); });
  // Each change of the text restarts the delay, so the search runs once typing pauses.
  connect(searchEdit_, &QLineEdit::textChanged, searchDelay_, qOverload<>(&QTimer::start));
  // Enter does not wait for the delay, and it picks the first row found unless a row is still
  // selected.
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] {
    ApplySearch();
    view_->setFocus();
    if (SelectedSourceRow() < 0 && proxy_->rowCount() > 0) view_->selectRow(0);
  });
  // Connected to the source, not the proxy: the counts cover the whole list, whatever the filter
  // hides.
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(source, signal, this, &ResultsDesk::ScheduleRecount);
  }
  connect(source, &QAbstractItemModel::modelReset, this, [this] {
    // A new list starts in its own order.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    ScheduleRecount();
  });
  connect(source, &QAbstractItemModel::dataChanged, this, &ResultsDesk::ScheduleRecount);
  connect(source, &QAbstractItemModel::layoutChanged, this, &ResultsDesk::ScheduleRecount);
  Recount();
}

void ResultsDesk::SetFilter(ResultFilter filter) { filterBox_->setCurrentIndex(static_cast<int>(filter)); }

void ResultsDesk::SetFilling(bool filling) {
  // A repeated call changes nothing, so it neither drops the user's sort order nor refits columns
  // the user has resized.
  if (filling == filling_) return;
  filling_ = filling;
  QHeaderView* header = view_->horizontalHeader();
  if (filling) {
    // Sorted, every row a run adds would be placed among all the others, one by one.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsClickable(false);
    return;
  }
  header->setSectionsClickable(true);
  if (results_.Count() > 0) FitColumns();
  Recount();
}

void ResultsDesk::FocusSearch() {
  searchEdit_->setFocus(Qt::ShortcutFocusReason);
  searchEdit_->selectAll();
}

bool ResultsDesk::ShowSourceRow(int sourceRow) {
  if (sourceRow < 0 || static_cast<std::size_t>(sourceRow) >= results_.Count()) return false;
  int row = proxy_->ViewRow(sourceRow);
  if (row < 0) {
    // Setting the box refilters through its signal, but clearing the text only starts the delay;
    // without the direct ApplySearch the row could still be hidden when it is looked up again.
    filterBox_->setCurrentIndex(static_cast<int>(ResultFilter::All));
    searchEdit_->clear();
    ApplySearch();
    row = proxy_->ViewRow(sourceRow);
  }
  if (row < 0) return false;
  const QModelIndex index = proxy_->index(row, 0);
  // Selects the whole row because SelectedSourceRow asks for selectedRows(), which leaves out rows
  // selected only in part.
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(index);
  return true;
}

int ResultsDesk::SelectedSourceRow() const {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : proxy_->SourceRow(rows.first().row());
}

// A pending recount is left to run, not restarted, so a steady stream of new rows cannot put it
// off. Outside a run the delay is 0: a thousand changes made in one go cost one count.
void ResultsDesk::ScheduleRecount() {
  // While a run fills the list, a few counts a second are enough.
  if (!recount_->isActive()) recount_->start(filling_ ? 300 : 0);
}

void ResultsDesk::Recount() {
  // This count covers whatever a pending one was scheduled for.
  recount_->stop();
  const FilterCounts counts = CountFilters(results_);
  QStringList parts;
  for (std::size_t f = 0; f < kResultFilterCount; ++f) {
    const QString count = QString::number(counts[f]);
    filterBox_->setItemText(static_cast<int>(f),
                            QString::fromUtf16(kFilters[f].caption) + QStringLiteral(" (") + count + QLatin1Char(')'));
    // With a count of 12 the third entry reads "▽ 候補が複数 (12)" and its part of the panel "▽ 12";
    // the first filter has no short form and stays out of the panel.
    if (kFilters[f].counted) parts << QString::fromUtf16(kFilters[f].counted) + QLatin1Char(' ') + count;
  }
  countsPanel_->setText(results_.Count() == 0 ? QString() : parts.join(QStringLiteral("　")));
}

void ResultsDesk::FitColumns() {
  for (int c = 0; c < kResultColumns; ++c) {
    view_->resizeColumnToContents(c);
    // In column 1, content that needs 500 pixels gets 240, and content that needs 90 keeps 90.
    view_->setColumnWidth(c, std::min(view_->columnWidth(c), kFittedMaximum[static_cast<std::size_t>(c)]));
  }
}

void ResultsDesk::ApplySearch() {
  // Keeps text applied early, by Enter or Escape, from being applied a second time when the delay
  // ends.
  searchDelay_->stop();
  const bool writable = proxy_->SetSearch(searchEdit_->text());
  searchEdit_->setToolTip(writable ? QString() : QStringLiteral("Shift-JIS で表せない文字があるため、見つかりません"));
}

bool ResultsDesk::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the search box: clears it, or with nothing in it goes back to the list.
  if (watched == searchEdit_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (searchEdit_->text().isEmpty()) {
      view_->setFocus();
    } else {
      searchEdit_->clear();
      ApplySearch();
    }
    // The key ends here, so neither the line edit nor a window around it acts on Escape as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace soranix::ui
