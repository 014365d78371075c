#include "engine/address_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "text/sjis.h"

namespace soranix {

namespace {

constexpr std::uint32_t kNoRow = 0xFFFFFFFF;
// Set in a place's name length when the row was updated: the place it was added with lies
// in the store right before its name.
constexpr std::uint32_t kUpdated = 0x80000000;

}  // namespace

bool HasWildcard(std::string_view value) {
  for (std::size_t pos = 0; pos < value.size(); pos += sjis::CharLength(value, pos)) {
    if (value[pos] == '%' || value[pos] == '_') return true;
  }
  return false;
}

AddressIndex::Place AddressIndex::Append(std::string_view name, const AddressParts& address) {
  Place place;
  place.offset = store_.size();
  place.nameLength = static_cast<std::uint32_t>(name.size());
  store_ += name;
  for (std::size_t p = 0; p < 3; ++p) {
    place.partLength[p] = static_cast<std::uint32_t>(address[p].size());
    store_ += address[p];
  }
  return place;
}

void AddressIndex::AddRow(long code, std::string_view name, const AddressParts& address) {
  if (code < 0) return;
  const auto row = static_cast<std::uint32_t>(codes_.size());
  codes_.push_back(code);
  places_.push_back(Append(name, address));
  if (static_cast<std::size_t>(code) >= rowOfCode_.size()) rowOfCode_.resize(static_cast<std::size_t>(code) + 1, kNoRow);
  rowOfCode_[static_cast<std::size_t>(code)] = row;
  watchedRows_.push_back(false);
  if (matcher_) IndexRow(row);
}

std::uint32_t AddressIndex::RowOf(long code) const {
  if (code < 0 || static_cast<std::size_t>(code) >= rowOfCode_.size()) return kNoRow;
  return rowOfCode_[static_cast<std::size_t>(code)];
}

void AddressIndex::UpdateRow(long code, const AddressParts& address) {
  const std::uint32_t row = RowOf(code);
  if (row == kNoRow) return;
  const Place old = places_[row];
  const Place added = AddedPlace(old);
  // The name is copied along so that a row's texts stay together.
  const std::string name(NameAt(old));
  store_.append(reinterpret_cast<const char*>(&added), sizeof added);
  Place updated = Append(name, address);
  updated.nameLength |= kUpdated;
  places_[row] = updated;
  if (matcher_) IndexRow(row);
}

std::string_view AddressIndex::JoinedOf(std::uint32_t row) const {
  const Place& place = places_[row];
  return std::string_view(store_).substr(place.offset + NameLength(place),
                                         std::size_t{place.partLength[0]} + place.partLength[1] + place.partLength[2]);
}

std::size_t AddressIndex::RowNumber(long code) const {
  const std::uint32_t row = RowOf(code);
  if (row == kNoRow) throw std::out_of_range("no row " + std::to_string(code));
  return row;
}

AddressParts AddressIndex::Address(long code) const { return PartsAt(places_[RowNumber(code)]); }

std::optional<AddressParts> AddressIndex::AddedAddress(long code) const {
  const Place& place = places_[RowNumber(code)];
  if (!(place.nameLength & kUpdated)) return std::nullopt;
  return PartsAt(AddedPlace(place));
}

std::string_view AddressIndex::Name(long code) const { return NameAt(places_[RowNumber(code)]); }

std::uint32_t AddressIndex::NameLength(const Place& place) { return place.nameLength & ~kUpdated; }

std::string_view AddressIndex::NameAt(const Place& place) const {
  return std::string_view(store_).substr(place.offset, NameLength(place));
}

AddressIndex::Place AddressIndex::AddedPlace(const Place& place) const {
  if (!(place.nameLength & kUpdated)) return place;
  Place added;
  std::memcpy(&added, store_.data() + place.offset - sizeof added, sizeof added);
  return added;
}

AddressParts AddressIndex::PartsAt(const Place& place) const {
  AddressParts parts;
  std::size_t at = place.offset + NameLength(place);
  for (std::size_t p = 0; p < 3; ++p) {
    parts[p] = store_.substr(at, place.partLength[p]);
    at += place.partLength[p];
  }
  return parts;
}

RowInput AddressIndex::Row(long code) const {
  RowInput input;
  input.LineIndex = std::to_string(code);
  input.Address = Address(code);
  input.Name = std::string(Name(code));
  return input;
}

void AddressIndex::SetSearchTexts(const std::vector<std::string>& texts, const std::vector<std::string>& watched) {
  textId_.clear();
  std::vector<std::string> unique;
  for (const std::string& text : texts) {
    if (text.empty() || HasWildcard(text) || textId_.contains(text)) continue;
    textId_.emplace(text, static_cast<std::uint32_t>(unique.size()));
    unique.push_back(text);
  }
  matcher_.emplace(unique);
  rowsHolding_.assign(unique.size(), {});
  watchedText_.assign(unique.size(), false);
  watchEveryRow_ = false;
  for (const std::string& text : watched) {
    if (const auto id = textId_.find(text); id != textId_.end()) {
      watchedText_[id->second] = true;
    } else if (!text.empty()) {
      watchEveryRow_ = true;
    }
  }
  watchedRows_.assign(codes_.size(), false);
  for (std::uint32_t row = 0; row < codes_.size(); ++row) IndexRow(row);
}

void AddressIndex::ForgetSearchTexts() {
  matcher_.reset();
  textId_ = {};
  rowsHolding_ = {};
  watchedText_ = {};
  watchedRows_.assign(codes_.size(), false);
  watchEveryRow_ = false;
}

void AddressIndex::IndexRow(std::uint32_t row) {
  thread_local std::vector<std::uint32_t> found;
  matcher_->Find(JoinedOf(row), found);
  for (const std::uint32_t id : found) {
    auto& rows = rowsHolding_[id];
    if (rows.empty() || rows.back() != row) rows.push_back(row);
    if (watchedText_[id]) watchedRows_[row] = true;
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
  auto holds = [](std::string_view text, const std::string& value) {
    return value.empty() || HasWildcard(value) || sjis::Contains(text, value);
  };
  std::vector<long> codes;
  for (const std::uint32_t row : rows) {
    const std::string_view text = JoinedOf(row);
    if (holds(text, prefecture) && holds(text, oldName2) && (!keep || keep(text))) codes.push_back(codes_[row]);
  }
  return codes;
}

void AddressIndex::Clear() {
  codes_.clear();
  places_.clear();
  store_.clear();
  rowOfCode_.clear();
  watchedRows_.clear();
  for (auto& rows : rowsHolding_) rows.clear();
}

}  // namespace soranix
