/*
 * Cuts a text into lines that are views into the caller's memory, which must outlive them.
 */
#include "settings/source_lines.h"

namespace soranix {

std::vector<std::string_view> SourceLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t lineEnd = end;
    // Only one CR goes with the LF, and the check against start keeps an empty line from looking
    // at the line before.
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    lines.push_back(text.substr(start, lineEnd - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace soranix
