#pragma once
// The list of changed rows a conversion run produces, which the user reviews, edits and
// trims before writing back; with the marks and the drawing rules the view reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/postal_check.h"
#include "engine/rewrite.h"
#include "engine/text_arena.h"
#include "text/file_fingerprint.h"

namespace soranix {

enum class ResultMark {
  rmNone,
  rmHasAlternatives,
  rmOldNameMissing,
  rmNotCurrentAddress,  // the new address starts no address of today's postal data
  rmNotShiftJis,        // left unchanged: the address holds a character Shift-JIS cannot hold
  rmTooLong,            // left unchanged: the new address is longer than the work table holds
};

// Whether the run left the row's address as it was and listed it only to show why.
inline bool LeftUnchanged(ResultMark mark) { return mark == ResultMark::rmNotShiftJis || mark == ResultMark::rmTooLong; }

struct ConversionResult {
  RowKey LineIndex = 0;
  std::string Name;
  AddressParts OldAddress;
  AddressParts NewAddress;
  std::string MergerDate;  // the record's date text exactly as the merger list writes it
  std::optional<std::vector<std::string>> Alternatives;
  ResultMark Mark = ResultMark::rmNone;
  // What the check against today's postal areas said of the new address after the run.
  PostalCheckResult AddressCheck = PostalCheckResult::Current;
  // The second old name of the record that produced the row (the town it merged away), from
  // which the check may offer today's area that keeps the town's name.
  std::string OldName2;
  // The mark the row had before the postal check made it ？: it comes back when an edit
  // makes the address one of today's.
  ResultMark MarkBeforeCheck = ResultMark::rmNone;
  bool Checked = false;  // the user has looked at the row: "next warning" passes it
  bool Edited = false;   // the user set its new address, typed or picked from its alternatives
};

// The mark of a new row: alternatives first; else an old first name that the old address
// does not show.
ResultMark MarkFor(bool hasAlternatives, const std::string& oldName1, const AddressParts& oldAddress);

// What the postal check says of the row's new address: a current address takes the ？ off
// (the mark before it comes back); any other marks the row ？ unless it offers alternatives
// of the merger list (▽), which the user reviews anyway. A row left unchanged (×) keeps its mark.
void SetAddressCheck(ConversionResult& result, PostalCheckResult check);
// Offers today's addresses as the row's alternatives, after its own new address as entry 0,
// unless it has alternatives already or the offer is empty.
void OfferTodaysAddresses(ConversionResult& result, const std::vector<AddressParts>& addresses);

// Changes the list tells its view about.
struct ResultsListObserver {
  std::function<void()> reset;
  std::function<void(std::size_t row)> appended;
  std::function<void(std::size_t row)> changed;
  std::function<void(std::size_t row)> removed;
  std::function<void(std::size_t row)> inserted;
};

// Where the bytes of the file that the run loaded are, for writing back: the source file,
// or after an overwrite its backup. Saving always starts from those bytes, so that a result
// is never applied to text that already carries it.
struct SourceState {
  std::optional<FileFingerprint> loaded;   // the source file as the run read it
  std::string backup;                      // after an overwrite: the backup that holds it
  std::optional<FileFingerprint> written;  // after an overwrite: the source file as it was written
};

class ResultsList {
 public:
  void SetObserver(ResultsListObserver observer) { observer_ = std::move(observer); }

  std::size_t Count() const { return rows_.size(); }
  // A copy of the row: the list keeps its rows packed, not as ConversionResult.
  ConversionResult At(std::size_t row) const;
  // The row's line, without unpacking the row.
  RowKey LineIndexAt(std::size_t row) const { return rows_.at(row).lineIndex; }
  ResultMark MarkAt(std::size_t row) const { return static_cast<ResultMark>(rows_.at(row).mark); }
  PostalCheckResult AddressCheckAt(std::size_t row) const { return static_cast<PostalCheckResult>(rows_.at(row).addressCheck); }

  void Append(ConversionResult result);
  // Appends the rows of `other` in their order, taking its storage rather than copying it;
  // `other` is left empty (and its file unknown).
  void TakeRows(ResultsList&& other);
  // Puts the rows in the order `order` gives (row i becomes the old row order[i]). Tells the
  // observer nothing: for a list that no view shows yet.
  void Reorder(const std::vector<std::uint32_t>& order);
  void Reserve(std::size_t rows);
  // Keeps the first `count` rows; the same.
  void KeepFirst(std::size_t count) {
    if (count < rows_.size()) rows_.resize(count);
  }
  void Reset();
  void Exclude(std::size_t row);
  // Puts an excluded row back at its place (undo).
  void Insert(std::size_t row, ConversionResult result);
  void SetNewAddress(std::size_t row, const AddressParts& parts);
  // Puts `result` in the row's place: an edit, a check, their undo, or a row that changed in
  // the run's own list on its thread.
  void Replace(std::size_t row, ConversionResult result);
  // Sets the new parts from an alternative's comma text; false when it has fewer than two parts.
  bool ApplyAlternative(std::size_t row, const std::string& commaText);
  // Records that the row's new address is not one of today's; the row is marked
  // rmNotCurrentAddress unless it offers alternatives, which the user reviews anyway.
  void MarkNotCurrent(std::size_t row, PostalCheckResult why);
  // Offers today's addresses for a row marked rmNotCurrentAddress as its alternatives, after
  // the row's own new address as entry 0, so that the user picks one instead of typing it. A
  // row that has alternatives already, or an empty offer, is left as it is; the mark stays.
  void OfferTodaysAddresses(std::size_t row, const std::vector<AddressParts>& addresses);

  // The file the rows belong to; emptied with the rows.
  SourceState& Source() { return source_; }
  const SourceState& Source() const { return source_; }

 private:
  // A row packed: its texts in the arena, the texts many rows share by number, and the
  // alternatives only where there are any. A million rows then cost about their bytes.
  struct StoredResult {
    TextArena::Offset texts = 0;  // the name, the old parts and the new parts that differ from them
    RowKey lineIndex = 0;
    std::uint32_t alternatives = 0;  // 1 + its place in alternatives_; 0 for none
    std::uint32_t mergerDate = 0;    // places in shared_
    std::uint32_t oldName2 = 0;
    std::uint8_t mark = 0;             // ResultMark
    std::uint8_t markBeforeCheck = 0;  // ResultMark
    std::uint8_t addressCheck = 0;     // PostalCheckResult
    std::uint8_t flags = 0;
  };
  struct RowTexts {
    std::string name;
    AddressParts oldAddress;
    AddressParts newAddress;
  };

  StoredResult Pack(ConversionResult result, const StoredResult* before = nullptr);
  TextArena::Offset PackTexts(const ConversionResult& result, std::uint8_t& flags);
  RowTexts UnpackTexts(const StoredResult& stored) const;
  std::uint32_t Share(const std::string& text);

  std::vector<StoredResult> rows_;
  TextArena texts_;
  std::vector<std::string> shared_;  // merger dates and second old names, each once
  std::unordered_map<std::string, std::uint32_t> sharedPlace_;
  std::vector<std::vector<std::string>> alternatives_;
  SourceState source_;
  ResultsListObserver observer_;
};

// The three new parts an alternative's comma text sets (an empty third part when it has
// two); nothing when it has fewer than two parts.
std::optional<AddressParts> AlternativeParts(std::string_view commaText);

// The drop-down lists of the edit dialog: the distinct values of each part of the
// alternatives, in the order of their first appearance.
std::array<std::vector<std::string>, 3> AlternativeChoices(const ConversionResult& result);

// Drawing rules of the view.
inline constexpr int kResultColumns = 10;  // the last one says why a row is marked
struct Rgb {
  int red;
  int green;
  int blue;
  bool operator==(const Rgb&) const = default;
};
struct CellStyle {
  Rgb background;
  bool blueBold;  // a new part that differs from its old part
};
CellStyle CellStyleFor(const ConversionResult& result, int column);

// The report's mark: "▽", "！", "？", "×" or empty (Shift-JIS).
std::string ReportMark(ResultMark mark);

// Why a row is marked, for the list and the report (Shift-JIS); empty for an unmarked row.
std::string MarkReason(const ConversionResult& result);

}  // namespace soranix
