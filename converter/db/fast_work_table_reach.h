#pragma once
// How far down the merger list a row can still be found. Records apply in list order, and a
// row is a candidate of a record only when its joined address holds the record's second old
// name (a record without one, or with a wildcard in it, may find any row). So once the
// records have passed the last one whose name a row's address holds, nothing changes that
// row any more and it can be stored, even while the searches go on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/address_index.h"
#include "engine/pattern_matcher.h"

namespace soranix {

class RecordReach {
 public:
  static constexpr std::int32_t kNoRecord = -1;

  // The records' second old names in list order ("" for a record without one).
  explicit RecordReach(const std::vector<std::string>& secondOldNames);

  // The last record (its place in the list) whose search could find an address: the last
  // whose name the address holds, or kNoRecord.
  std::int32_t LastFinding(std::string_view joined) const;
  // LastFinding for every row of `index` at once, by the row's place in it, as the rows are
  // now; the index must have been given the names as search texts.
  std::vector<std::int32_t> LastFindingRows(const AddressIndex& index) const;

  // Places the record about to search, known by its second old name: the first record after
  // the one placed last that has this name. Records outside the run's dates never search,
  // so this may fall before the true place, never after it: a row is never thought past
  // its last search too early. Returns the place (kNoRecord before the first search).
  std::int32_t Advance(const std::string& secondOldName);
  std::int32_t Current() const { return current_; }
  std::size_t Records() const { return records_; }

 private:
  std::vector<std::string> names_;                                       // distinct names that can be indexed
  std::vector<std::int32_t> lastOfName_;                                 // name id -> last record with that name
  std::unordered_map<std::string, std::vector<std::int32_t>> placesOf_;  // name -> its records, in order
  std::int32_t lastOfEveryRow_ = kNoRecord;                              // the last record that may find any row
  std::optional<PatternMatcher> matcher_;
  std::int32_t current_ = kNoRecord;
  std::size_t records_ = 0;
};

}  // namespace soranix
