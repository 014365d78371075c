#pragma once
// The work table's current addresses kept in memory, with an index of which search texts
// (prefectures and second old names of the merger list) each holds, so that a record's
// candidates are found without reading every row.

#include <cstdint>
#include <functional>
#include <string_view>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/pattern_matcher.h"

namespace soranix {

class AddressIndex {
 public:
  // Rows are added in load order; `joined` is CITY, TOWN and ADDRESS written together.
  void AddRow(long code, std::string joined);
  void UpdateRow(long code, std::string joined);
  // The texts searches will ask for; rows are indexed for them at once and on every update.
  void SetSearchTexts(const std::vector<std::string>& texts);

  // The codes of the rows whose current address holds both texts (character-aware; an
  // empty text asks for nothing), in load order. Texts not given to SetSearchTexts are
  // looked for in every row.
  // `keep`, when given, may leave out more rows by their current address.
  std::vector<long> Candidates(const std::string& prefecture, const std::string& oldName2,
                               const std::function<bool(std::string_view)>& keep = nullptr) const;

  std::size_t RowCount() const { return codes_.size(); }
  void Clear();

 private:
  void IndexRow(std::uint32_t row);

  std::vector<long> codes_;
  std::vector<std::string> texts_;
  std::vector<std::uint32_t> rowOfCode_;  // code -> row; codes are line numbers, so the table is dense
  std::optional<PatternMatcher> matcher_;
  std::unordered_map<std::string, std::uint32_t> textId_;
  std::vector<std::vector<std::uint32_t>> rowsHolding_;  // text id -> rows that held it at some time
};

}  // namespace soranix
