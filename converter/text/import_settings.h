#pragma once
// The settings of the current import, the prefecture table and the small types the
// converter's parts share. Texts are Shift-JIS bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/date.h"
#include "text/text_encoding.h"

namespace soranix {

// Flags: each set bit makes one byte a field delimiter.
using DelimiterSet = std::uint8_t;
inline constexpr DelimiterSet kDelimiterSpace = 1;
inline constexpr DelimiterSet kDelimiterTab = 2;
inline constexpr DelimiterSet kDelimiterComma = 4;

inline bool IsDelimiter(unsigned char byte, DelimiterSet delimiters) {
  return (byte == ' ' && (delimiters & kDelimiterSpace)) || (byte == '\t' && (delimiters & kDelimiterTab)) ||
         (byte == ',' && (delimiters & kDelimiterComma));
}

// The role of a source column; the value is the index into ColumnPositions.
enum ColumnRole : int {
  None = -1,
  CustomerName = 0,
  Address1 = 1,
  Address2 = 2,
  Address3 = 3,
};

inline constexpr std::size_t kPrefectureCount = 47;

// The 47 prefecture names in the order of their national codes, Shift-JIS.
const std::array<std::string, kPrefectureCount>& PrefectureTable();

struct ImportSettings {
  DelimiterSet Delimiters = kDelimiterComma;
  bool FirstRowIsHeader = false;
  std::string DefaultPrefecture;
  std::string SourceFileName;
  Date DateFrom{2003, 4, 1};
  Date DateTo{};
  std::vector<std::string> TargetPrefectures;
  std::array<std::int32_t, 4> ColumnPositions{-1, -1, -1, -1};
  TextEncoding Encoding = TextEncoding::ShiftJis;  // of the source file
};

// The settings every start of the program begins with; DateTo is `today`.
ImportSettings DefaultImportSettings(const Date& today);

// Whether a merger record with this effective date is applied: both ends included.
inline bool DateInRange(const Date& date, const ImportSettings& settings) {
  return settings.DateFrom <= date && date <= settings.DateTo;
}

// Whether the run searches a record of `prefecture` without requiring the prefecture's
// name in the address: the default prefecture is set and equals it byte for byte.
inline bool SearchWithoutPrefecture(const std::string& prefecture, const ImportSettings& settings) {
  return !settings.DefaultPrefecture.empty() && settings.DefaultPrefecture == prefecture;
}

}  // namespace soranix
