#include "text/fields.h"

#include "text/sjis.h"

namespace soranix {

namespace {

// The scan both operations share. None of the bytes that matter here (tab, space, double
// quote, comma) can be a trail byte, so a byte scan never cuts a character.
// Returns the end of the field or piece that starts at `start`: the position of the
// delimiter that ended it, or the line's size.
std::size_t ScanField(std::string_view line, std::size_t start, DelimiterSet delimiters) {
  bool quoted = line[start] == '"';
  std::size_t p = start;
  for (;;) {
    if (!quoted && IsDelimiter(static_cast<unsigned char>(line[p]), delimiters)) return p;
    ++p;
    if (p >= line.size()) return p;
    if (quoted && line[p] == '"') quoted = false;
  }
}

}  // namespace

std::vector<std::string> SplitFields(std::string_view line, DelimiterSet delimiters) {
  std::vector<std::string> fields;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t end = ScanField(line, p, delimiters);
    std::string_view field = sjis::Trim(line.substr(p, end - p));
    if (!field.empty() && field.front() == '"') {
      field.remove_prefix(1);
      if (!field.empty()) field.remove_suffix(1);
    }
    fields.emplace_back(field);
    p = end + 1;
  }
  return fields;
}

std::vector<std::string> SplitRawPieces(std::string_view line, DelimiterSet delimiters) {
  std::vector<std::string> pieces;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t end = ScanField(line, p, delimiters);
    const std::size_t withDelimiter = end < line.size() ? end + 1 : end;
    pieces.emplace_back(line.substr(p, withDelimiter - p));
    p = end + 1;
  }
  return pieces;
}

}  // namespace soranix
