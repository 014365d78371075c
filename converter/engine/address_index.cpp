#include "engine/address_index.h"

#include <algorithm>

#include "settings/sjis.h"

namespace soranix {

namespace {

constexpr std::uint32_t kNoRow = 0xFFFFFFFF;

}  // namespace

void AddressIndex::AddRow(long code, std::string joined) {
  if (code < 0) return;
  const auto row = static_cast<std::uint32_t>(codes_.size());
  codes_.push_back(code);
  texts_.push_back(std::move(joined));
  if (static_cast<std::size_t>(code) >= rowOfCode_.size()) rowOfCode_.resize(static_cast<std::size_t>(code) + 1, kNoRow);
  rowOfCode_[static_cast<std::size_t>(code)] = row;
  if (matcher_) IndexRow(row);
}

void AddressIndex::UpdateRow(long code, std::string joined) {
  if (code < 0 || static_cast<std::size_t>(code) >= rowOfCode_.size() || rowOfCode_[static_cast<std::size_t>(code)] == kNoRow) return;
  const std::uint32_t row = rowOfCode_[static_cast<std::size_t>(code)];
  texts_[row] = std::move(joined);
  if (matcher_) IndexRow(row);
}

void AddressIndex::SetSearchTexts(const std::vector<std::string>& texts) {
  textId_.clear();
  std::vector<std::string> unique;
  for (const std::string& text : texts) {
    if (text.empty() || textId_.contains(text)) continue;
    textId_.emplace(text, static_cast<std::uint32_t>(unique.size()));
    unique.push_back(text);
  }
  matcher_.emplace(unique);
  rowsHolding_.assign(unique.size(), {});
  for (std::uint32_t row = 0; row < codes_.size(); ++row) IndexRow(row);
}

void AddressIndex::IndexRow(std::uint32_t row) {
  thread_local std::vector<std::uint32_t> found;
  matcher_->Find(texts_[row], found);
  for (const std::uint32_t id : found) {
    auto& rows = rowsHolding_[id];
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  }
}

std::vector<long> AddressIndex::Candidates(const std::string& prefecture, const std::string& oldName2,
                                           const std::function<bool(std::string_view)>& keep) const {
  // The shortest known list of rows that may hold one of the texts; every row otherwise.
  const std::vector<std::uint32_t>* list = nullptr;
  for (const std::string* text : {&oldName2, &prefecture}) {
    if (text->empty()) continue;
    const auto id = textId_.find(*text);
    if (id == textId_.end()) continue;
    const auto& rows = rowsHolding_[id->second];
    if (!list || rows.size() < list->size()) list = &rows;
  }

  std::vector<std::uint32_t> rows;
  if (list) {
    rows = *list;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  } else {
    rows.resize(codes_.size());
    for (std::uint32_t row = 0; row < rows.size(); ++row) rows[row] = row;
  }
  std::vector<long> codes;
  for (const std::uint32_t row : rows) {
    const std::string& text = texts_[row];
    if ((prefecture.empty() || sjis::Contains(text, prefecture)) && (oldName2.empty() || sjis::Contains(text, oldName2)) &&
        (!keep || keep(text))) {
      codes.push_back(codes_[row]);
    }
  }
  return codes;
}

void AddressIndex::Clear() {
  codes_.clear();
  texts_.clear();
  rowOfCode_.clear();
  for (auto& rows : rowsHolding_) rows.clear();
}

}  // namespace soranix
