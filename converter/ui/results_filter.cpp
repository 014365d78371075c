#include "ui/results_filter.h"

#include "ui/qt_text.h"

namespace soranix::ui {

ResultsFilterModel::ResultsFilterModel(const ResultsList& results, QObject* parent)
    : QSortFilterProxyModel(parent), results_(results) {
  // An edit, a check or a mark may take a row into the filter or out of it, or move it.
  setDynamicSortFilter(true);
}

void ResultsFilterModel::SetFilter(ResultFilter filter) {
  if (filter == filter_) return;
  filter_ = filter;
  Refilter();
}

bool ResultsFilterModel::SetSearch(const QString& text) {
  const std::optional<std::string> sjis = ToSjis(text);
  if (text == searchText_) return searchable_;
  searchText_ = text;
  searchable_ = sjis.has_value();
  search_ = AddressSearch(sjis.value_or(std::string()));
  Refilter();
  return searchable_;
}

template <typename Work>
void ResultsFilterModel::WithKeys(int column, Work work) {
  if (column >= 0) {
    keys_.clear();
    keys_.reserve(results_.Count());
    for (std::size_t row = 0; row < results_.Count(); ++row) keys_.push_back(KeyForColumn(results_.At(row), column));
    keysColumn_ = column;
  }
  work();
  keys_.clear();
  keys_.shrink_to_fit();
  keysColumn_ = -1;
}

void ResultsFilterModel::Refilter() {
  // Built anew: taking 160,000 rows in or out one stretch at a time, as a refilter in place
  // does, costs seconds; building the rows shown costs a few milliseconds.
  WithKeys(sortColumn(), [this] { invalidate(); });
}

void ResultsFilterModel::sort(int column, Qt::SortOrder order) {
  WithKeys(column, [&] { QSortFilterProxyModel::sort(column, order); });
}

int ResultsFilterModel::SourceRow(int viewRow) const {
  const QModelIndex source = mapToSource(index(viewRow, 0));
  return source.isValid() ? source.row() : -1;
}

int ResultsFilterModel::ViewRow(int sourceRow) const {
  if (!sourceModel() || sourceRow < 0 || sourceRow >= sourceModel()->rowCount()) return -1;
  const QModelIndex shown = mapFromSource(sourceModel()->index(sourceRow, 0));
  return shown.isValid() ? shown.row() : -1;
}

bool ResultsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
  if (sourceRow < 0 || static_cast<std::size_t>(sourceRow) >= results_.Count()) return false;
  const ConversionResult& row = results_.At(static_cast<std::size_t>(sourceRow));
  if (!FilterAccepts(filter_, row)) return false;
  if (!searchable_) return false;
  return search_.Matches(row);
}

bool ResultsFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto a = static_cast<std::size_t>(left.row());
  const auto b = static_cast<std::size_t>(right.row());
  if (a >= results_.Count() || b >= results_.Count()) return a < b;
  const int column = left.column();
  const int order = column == keysColumn_ && a < keys_.size() && b < keys_.size()
                        ? CompareKeys(keys_[a], keys_[b], column)
                        : CompareForColumn(results_.At(a), results_.At(b), column);
  // Rows that tie keep the list's order, in either direction of the sort.
  if (order != 0) return order < 0;
  return sortOrder() == Qt::AscendingOrder ? a < b : a > b;
}

}  // namespace soranix::ui
