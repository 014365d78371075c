/*
 * Holds each row's name and address in memory, finds them by key and lists the rows that may match
 * a search. Texts are appended to one store; a change writes a new entry and points the row at it,
 * so the address first added stays readable. Rows are numbered in the order they are added, and
 * that number indexes the per-row vectors. Once a SearchTextSet is in use, every added or changed
 * row is listed under the texts it holds. Those lists can be out of date, so Candidates checks
 * each row's current text again.
 */
#include "engine/address_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "text/sjis.h"

namespace soranix {

namespace {

// Marks a key with no row in the key table, which is why AddRow refuses codes from this value
// upwards.
constexpr std::uint32_t kNoRow = 0xFFFFFFFF;

}  // namespace

bool HasWildcard(std::string_view value) {
  // The step is a whole character because the second byte of a Shift_JIS character can equal '_':
  // ダ is 0x83 0x5F and must not count as a wildcard.
  for (std::size_t pos = 0; pos < value.size(); pos += sjis::CharLength(value, pos)) {
    if (value[pos] == '%' || value[pos] == '_') return true;
  }
  return false;
}

// An entry is the four lengths, then the name and the three parts without gaps. For a changed row,
// the offset of the entry first added lies just before the returned offset, where PlaceOf reads it
// back.
TextArena::Offset AddressIndex::Append(std::string_view name, const AddressParts& address, std::optional<TextArena::Offset> added) {
  const std::size_t header = added ? sizeof(TextArena::Offset) : 0;
  // The lowest bit tells whether that earlier offset is there: a 5-byte name gives 10 without it
  // and 11 with it, and halving either gives 5 again.
  const std::size_t flagAndName = name.size() * 2 + (added ? 1 : 0);
  std::size_t bytes = header + LengthBytes(flagAndName) + name.size();
  for (const std::string& part : address) bytes += LengthBytes(part.size()) + part.size();
  TextArena::Offset entry = 0;
  char* at = store_.Allocate(bytes, entry);
  if (added) std::memcpy(at, &*added, sizeof *added);
  at += header;
  PutLength(at, flagAndName);
  for (const std::string& part : address) PutLength(at, part.size());
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!name.empty()) std::memcpy(at, name.data(), name.size());
  at += name.size();
  for (const std::string& part : address) {
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  return entry + header;
}

AddressIndex::Place AddressIndex::PlaceOf(TextArena::Offset entry) const {
  const char* at = store_.Data(entry);
  Place place;
  const std::size_t flagAndName = TakeLength(at);
  place.nameLength = static_cast<std::uint32_t>(flagAndName / 2);
  for (std::uint32_t& length : place.partLength) length = static_cast<std::uint32_t>(TakeLength(at));
  place.name = at;
  if (flagAndName & 1) {
    TextArena::Offset added = 0;
    std::memcpy(&added, store_.Data(entry) - sizeof added, sizeof added);
    place.added = added;
  }
  return place;
}

// A negative code is skipped without an error. The row must be in all the per-row vectors before
// IndexRow runs, since that may mark it as watched.
void AddressIndex::AddRow(RowKey code, std::string_view name, const AddressParts& address) {
  if (code < 0) return;
  if (static_cast<std::uint64_t>(code) >= kNoRow) throw std::length_error("too many rows for the index");
  const auto row = static_cast<std::uint32_t>(codes_.size());
  if (codes_.empty()) firstCode_ = static_cast<std::uint32_t>(code);
  // Rows come in key order: an index of the later rows alone starts its table at its first code.
  if (static_cast<std::uint32_t>(code) < firstCode_) throw std::invalid_argument("rows out of key order");
  codes_.push_back(static_cast<std::uint32_t>(code));
  places_.push_back(Append(name, address, std::nullopt));
  const std::size_t slot = static_cast<std::uint32_t>(code) - firstCode_;
  // Gaps between keys are filled with kNoRow: with first code 100, adding 103 next gives slot 3
  // and leaves slots 1 and 2 empty.
  if (slot >= rowOfCode_.size()) rowOfCode_.resize(slot + 1, kNoRow);
  rowOfCode_[slot] = row;
  watchedRows_.push_back(false);
  if (texts_) IndexRow(row);
}

std::uint32_t AddressIndex::RowOf(RowKey code) const {
  const RowKey first = firstCode_;
  if (code < first || static_cast<std::size_t>(code - first) >= rowOfCode_.size()) return kNoRow;
  return rowOfCode_[static_cast<std::size_t>(code - first)];
}

// An unknown key is ignored. The first change records the entry being replaced as the added one,
// and later changes carry that offset on: with entries at 0, 40 and 90, both 40 and 90 point back
// to 0.
void AddressIndex::UpdateRow(RowKey code, const AddressParts& address) {
  const std::uint32_t row = RowOf(code);
  if (row == kNoRow) return;
  const Place old = PlaceOf(places_[row]);
  // The name is copied along so that a row's texts stay together; the store never moves
  // what it holds, so the old name can be read while the new entry is written.
  places_[row] = Append({old.name, old.nameLength}, address, old.added.value_or(places_[row]));
  if (texts_) IndexRow(row);
}

// The parts lie side by side, so the joined address is a view into the store, without a copy; it
// must not be used after Clear. The sum is made in size_t so that it cannot wrap at 32 bits.
std::string_view AddressIndex::JoinedOf(std::uint32_t row) const {
  const Place place = PlaceOf(places_[row]);
  return {place.name + place.nameLength, std::size_t{place.partLength[0]} + place.partLength[1] + place.partLength[2]};
}

std::size_t AddressIndex::RowNumber(RowKey code) const {
  const std::uint32_t row = RowOf(code);
  if (row == kNoRow) throw std::out_of_range("no row " + std::to_string(code));
  return row;
}

AddressParts AddressIndex::Address(RowKey code) const { return PartsAt(PlaceOf(places_[RowNumber(code)])); }

// Empty when the row was never updated; an update with the same text still counts as one.
std::optional<AddressParts> AddressIndex::AddedAddress(RowKey code) const {
  const Place place = PlaceOf(places_[RowNumber(code)]);
  if (!place.added) return std::nullopt;
  return PartsAt(PlaceOf(*place.added));
}

std::string_view AddressIndex::Name(RowKey code) const {
  const Place place = PlaceOf(places_[RowNumber(code)]);
  return {place.name, place.nameLength};
}

AddressParts AddressIndex::PartsAt(const Place& place) {
  AddressParts parts;
  const char* at = place.name + place.nameLength;
  for (std::size_t p = 0; p < 3; ++p) {
    parts[p].assign(at, place.partLength[p]);
    at += place.partLength[p];
  }
  return parts;
}

RowInput AddressIndex::Row(RowKey code) const {
  const Place place = PlaceOf(places_[RowNumber(code)]);
  RowInput input;
  input.LineIndex = code;
  input.Address = PartsAt(place);
  input.Name.assign(place.name, place.nameLength);
  return input;
}

SearchTextSet::SearchTextSet(const std::vector<std::string>& texts, const std::vector<std::string>& watched) {
  std::vector<std::string> unique;
  for (const std::string& text : texts) {
    // Empty texts, wildcard texts and repeats get no id of their own. An id is the text's position
    // in the list given to the matcher, and also indexes watched_ and the index's row lists.
    if (text.empty() || HasWildcard(text) || ids_.contains(text)) continue;
    ids_.emplace(text, static_cast<std::uint32_t>(unique.size()));
    unique.push_back(text);
  }
  matcher_ = PatternMatcher(unique);
  watched_.assign(unique.size(), false);
  for (const std::string& text : watched) {
    if (const auto id = IdOf(text)) {
      watched_[*id] = true;
    } else if (!text.empty()) {
      // A watched text without an id cannot be followed through the matcher, so every row has to
      // count as watched.
      watchEveryRow_ = true;
    }
  }
}

std::optional<std::uint32_t> SearchTextSet::IdOf(const std::string& text) const {
  const auto id = ids_.find(text);
  if (id == ids_.end()) return std::nullopt;
  return id->second;
}

// The pointer must not be null. The lists are built anew from the current addresses, so rows may
// be added before or after this call.
void AddressIndex::UseSearchTexts(std::shared_ptr<const SearchTextSet> texts) {
  texts_ = std::move(texts);
  rowsHolding_.assign(texts_->Count(), {});
  watchedRows_.assign(codes_.size(), false);
  for (std::uint32_t row = 0; row < codes_.size(); ++row) IndexRow(row);
}

void AddressIndex::ForgetSearchTexts() {
  texts_.reset();
  rowsHolding_ = {};
  watchedRows_.assign(codes_.size(), false);
}

void AddressIndex::IndexRow(std::uint32_t row) {
  thread_local std::vector<std::uint32_t> found;
  texts_->Find(JoinedOf(row), found);
  for (const std::uint32_t id : found) {
    auto& rows = rowsHolding_[id];
    // This stops only repeats in a row. If rows 3 and 7 are listed and row 3 then changes, the
    // list becomes 3, 7, 3, which Candidates sorts and thins out. Rows that lost the text also
    // stay listed, and a watched mark is not taken back.
    if (rows.empty() || rows.back() != row) rows.push_back(row);
    if (texts_->Watched(id)) watchedRows_[row] = true;
  }
}

std::vector<RowKey> AddressIndex::Candidates(const std::string& prefecture, const std::string& oldName2,
                                             const std::function<bool(std::string_view)>& keep) const {
  // The shortest known list of rows that may hold one of the texts; every row otherwise.
  const std::vector<std::uint32_t>* list = nullptr;
  for (const std::string* text : {&oldName2, &prefecture}) {
    if (text->empty()) continue;
    const auto id = texts_ ? texts_->IdOf(*text) : std::nullopt;
    if (!id) continue;
    const auto& rows = rowsHolding_[*id];
    // Both texts must hold, so either list is enough to start from and the shorter saves work: 12
    // rows rather than 5000. With no list, all rows are checked.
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
  // A text with a wildcard passes here unchecked, so the caller's `keep` has to decide on it.
  auto holds = [](std::string_view text, const std::string& value) {
    return value.empty() || HasWildcard(value) || sjis::Contains(text, value);
  };
  std::vector<RowKey> codes;
  for (const std::uint32_t row : rows) {
    const std::string_view text = JoinedOf(row);
    if (holds(text, prefecture) && holds(text, oldName2) && (!keep || keep(text))) codes.push_back(codes_[row]);
  }
  return codes;
}

void AddressIndex::Clear() {
  codes_.clear();
  places_.clear();
  store_.Clear();
  rowOfCode_.clear();
  firstCode_ = 0;
  watchedRows_.clear();
  // The lists are emptied but not removed, and the search texts stay in use, so rows added
  // afterwards are indexed without another UseSearchTexts.
  for (auto& rows : rowsHolding_) rows.clear();
}

}  // namespace soranix
