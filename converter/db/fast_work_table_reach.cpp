/*
 * Works out, from the records' second old names, the last record that can still find a row. The
 * constructor notes the last place of each distinct name; LastFinding answers for one address
 * through the matcher, LastFindingRows for a whole index by each name's candidates. Advance
 * separately moves the place of the record about to search, and never backwards.
 */
#include "db/fast_work_table_reach.h"

#include <algorithm>

namespace soranix {

RecordReach::RecordReach(const std::vector<std::string>& secondOldNames) : records_(secondOldNames.size()) {
  std::unordered_map<std::string, std::uint32_t> ids;
  for (std::size_t i = 0; i < secondOldNames.size(); ++i) {
    const std::string& name = secondOldNames[i];
    const auto place = static_cast<std::int32_t>(i);
    placesOf_[name].push_back(place);
    // Such a name rules out no row, so it is not matched but raises the floor of every answer: for
    // "A", "B", "A", "" the last places are A 2 and B 1, and the floor is 3.
    if (name.empty() || HasWildcard(name)) {
      lastOfEveryRow_ = place;
      continue;
    }
    const auto [id, added] = ids.emplace(name, static_cast<std::uint32_t>(names_.size()));
    if (added) {
      names_.push_back(name);
      lastOfName_.push_back(place);
    } else {
      lastOfName_[id->second] = place;
    }
  }
  matcher_.emplace(names_);
}

std::int32_t RecordReach::LastFinding(std::string_view joined) const {
  thread_local std::vector<std::uint32_t> found;
  matcher_->Find(joined, found);
  std::int32_t last = lastOfEveryRow_;
  for (const std::uint32_t id : found) last = std::max(last, lastOfName_[id]);
  return last;
}

std::vector<std::int32_t> RecordReach::LastFindingRows(const AddressIndex& index) const {
  std::vector<std::int32_t> last(index.RowCount(), lastOfEveryRow_);
  for (std::size_t id = 0; id < names_.size(); ++id) {
    for (const long code : index.Candidates({}, names_[id])) {
      std::int32_t& row = last[index.RowNumber(code)];
      row = std::max(row, lastOfName_[id]);
    }
  }
  return last;
}

std::int32_t RecordReach::Advance(const std::string& secondOldName) {
  const auto places = placesOf_.find(secondOldName);
  if (places == placesOf_.end()) return current_;  // not a record of the list: nothing is known to be past
  // With places 2 and 7 and current_ at 2 this gives 7; after that none is later and the place
  // stays.
  const auto next = std::upper_bound(places->second.begin(), places->second.end(), current_);
  if (next != places->second.end()) current_ = *next;
  return current_;
}

}  // namespace soranix
