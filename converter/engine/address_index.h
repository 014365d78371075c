#pragma once
// The work table's rows kept in memory (name and current address), with an index of which
// search texts (prefectures and second old names of the merger list) each address holds,
// so that a record's candidates are found without reading every row or the database.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/pattern_matcher.h"
#include "engine/rewrite.h"
#include "engine/text_arena.h"

namespace soranix {

// Whether a value has the LIKE wildcards "%" or "_" as characters of their own (0x25 and
// 0x5F are also trail bytes), which the index cannot answer for.
bool HasWildcard(std::string_view value);

// The texts the searches of a run ask for, made ready to be found in an address: made once
// and shared by every index of the run's rows, also across threads.
class SearchTextSet {
 public:
  // A row is watched while its address holds one of `watched` (texts among `texts`).
  SearchTextSet(const std::vector<std::string>& texts, const std::vector<std::string>& watched);
  // The ids of the texts the address holds, each once.
  void Find(std::string_view address, std::vector<std::uint32_t>& found) const { matcher_.Find(address, found); }
  std::optional<std::uint32_t> IdOf(const std::string& text) const;
  std::size_t Count() const { return watched_.size(); }
  bool Watched(std::uint32_t id) const { return watched_[id]; }
  // A watched text cannot be indexed (it has a wildcard): every row is watched.
  bool WatchEveryRow() const { return watchEveryRow_; }

 private:
  std::unordered_map<std::string, std::uint32_t> ids_;
  PatternMatcher matcher_{std::vector<std::string>{}};
  std::vector<bool> watched_;
  bool watchEveryRow_ = false;
};

class AddressIndex {
 public:
  // Rows are added in load order, which is key order.
  void AddRow(RowKey code, std::string_view name, const AddressParts& address);
  // A row with only a joined address (CITY, TOWN and ADDRESS written together).
  void AddRow(RowKey code, std::string_view joined) { AddRow(code, {}, {std::string(joined), {}, {}}); }
  void UpdateRow(RowKey code, const AddressParts& address);
  void UpdateRow(RowKey code, std::string_view joined) { UpdateRow(code, {std::string(joined), {}, {}}); }
  // The texts searches will ask for; rows are indexed for them at once and on every update.
  // A row is watched while its address holds one of `watched` (texts among `texts`).
  void SetSearchTexts(const std::vector<std::string>& texts, const std::vector<std::string>& watched = {}) {
    UseSearchTexts(std::make_shared<const SearchTextSet>(texts, watched));
  }
  void UseSearchTexts(std::shared_ptr<const SearchTextSet> texts);
  // Whether the row added `row`-th holds a watched text, or may: every row is watched when a
  // watched text cannot be indexed (it has a wildcard).
  bool Watched(std::size_t row) const { return (texts_ && texts_->WatchEveryRow()) || watchedRows_[row]; }

  // The codes of the rows whose current address holds both texts (character-aware; an
  // empty text asks for nothing), in load order. Texts not given to SetSearchTexts are
  // looked for in every row. A text with a wildcard is not looked for here: `keep` decides.
  // `keep`, when given, may leave out more rows by their current address.
  std::vector<RowKey> Candidates(const std::string& prefecture, const std::string& oldName2,
                                 const std::function<bool(std::string_view)>& keep = nullptr) const;

  // The row as the candidate search gives it; the code must be one of the table's.
  RowInput Row(RowKey code) const;
  AddressParts Address(RowKey code) const;
  std::string_view Name(RowKey code) const;
  // The address the row was added with; nullopt while no update has touched the row.
  std::optional<AddressParts> AddedAddress(RowKey code) const;

  // Frees what SetSearchTexts built once no search is to come; the rows stay.
  void ForgetSearchTexts();

  std::size_t RowCount() const { return codes_.size(); }
  // The code of the row added `row`-th (0 first).
  RowKey CodeAt(std::size_t row) const { return codes_[row]; }
  // The row's place in the order of adding; the code must be one of the table's.
  std::size_t RowNumber(RowKey code) const;
  void Clear();

 private:
  // A row's entry in the text store: when the row was updated, the offset of the entry it
  // was added with; then its flag and the lengths (7 bits a byte), the name and the parts.
  struct Place {
    const char* name = nullptr;  // the parts follow it
    std::uint32_t nameLength = 0;
    std::array<std::uint32_t, 3> partLength{};
    std::optional<TextArena::Offset> added;
  };

  std::uint32_t RowOf(RowKey code) const;
  TextArena::Offset Append(std::string_view name, const AddressParts& address, std::optional<TextArena::Offset> added);
  Place PlaceOf(TextArena::Offset entry) const;
  std::string_view JoinedOf(std::uint32_t row) const;
  static AddressParts PartsAt(const Place& place);
  void IndexRow(std::uint32_t row);

  std::vector<std::uint32_t> codes_;
  std::vector<TextArena::Offset> places_;  // row -> its entry in the store
  // Every row's texts, far less memory than a string each for a million rows. An updated
  // row's texts are added anew, right after the place it was added with.
  TextArena store_;
  // code - firstCode_ -> row; codes are line numbers, so the table is dense.
  std::vector<std::uint32_t> rowOfCode_;
  std::uint32_t firstCode_ = 0;
  std::shared_ptr<const SearchTextSet> texts_;
  std::vector<std::vector<std::uint32_t>> rowsHolding_;  // text id -> rows that held it at some time
  std::vector<bool> watchedRows_;                        // row -> holds a watched text
};

}  // namespace soranix
