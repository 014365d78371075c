#pragma once
// Comma text: the line format of the merger list, of a result's alternatives and of the
// result report.

#include <string>
#include <string_view>
#include <vector>

namespace soranix {

// Reads a line into fields. The scan is character-aware: a trail byte is never taken for
// a comma, a quote or a blank. A zero byte ends the text.
std::vector<std::string> SplitCommaText(std::string_view text);

// Writes fields so that SplitCommaText reads them back (for fields without zero bytes).
std::string JoinCommaText(const std::vector<std::string>& fields);

}  // namespace soranix
