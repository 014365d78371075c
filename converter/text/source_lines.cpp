/*
 * Cuts text into lines in two ways. SourceLineViews returns views into the caller's buffer, which
 * must outlive them; SplitLines returns copies and also ends a line at a lone CR.
 */
#include "text/source_lines.h"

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
    // The lineEnd > start test keeps an empty first line from reading before the text.
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    lines.push_back(text.substr(start, lineEnd - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '\r' && text[p] != '\n') continue;
    lines.emplace_back(text.substr(start, p - start));
    // Takes CR LF as one end, so "a\r\nb" gives no empty line between.
    if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
    start = p + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace soranix
