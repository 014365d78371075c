#pragma once
// Checking and packing a merger list, as the data tool does before it ships one.

#include <string>
#include <string_view>
#include <vector>

namespace soranix {

struct ListCheck {
  // What stops a conversion run: a record with fewer than six fields or an invalid date, a
  // sub-rule with fewer than three fields, a closing line with fewer than three.
  std::vector<std::string> errors;
  // What the converter reads but is likely a mistake: an unknown prefecture, a last line
  // that looks like a record to apply (so no closing line follows the last record).
  std::vector<std::string> warnings;
};

// Every message names its 0-based line number.
ListCheck CheckConversionData(const std::vector<std::string>& lines);

// The file's bytes for this text, byte for byte: the text scrambled, nothing added.
std::string PackConversionData(std::string_view text);

}  // namespace soranix
