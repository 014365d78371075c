/*
 * Folds and compares Shift-JIS text one character at a time, changing case only in single-byte
 * characters.
 */
#include "text/ascii_case.h"

#include "text/sjis.h"

namespace soranix {

namespace {

template <char (*Fold)(char)>
std::string Folded(std::string_view text) {
  std::string result(text);
  for (std::size_t pos = 0; pos < result.size();) {
    const std::size_t length = sjis::CharLength(result, pos);
    if (length == 1) result[pos] = Fold(result[pos]);
    pos += length;
  }
  return result;
}

}  // namespace

// The template parameter takes a function from char to char, which picks the one-character
// overload, so this does not call itself.
std::string AsciiLower(std::string_view text) { return Folded<AsciiLower>(text); }
std::string AsciiUpper(std::string_view text) { return Folded<AsciiUpper>(text); }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    const std::size_t length = sjis::CharLength(a, pos);
    // Both texts must have characters of the same length at the same place, and double-byte ones
    // must match exactly.
    if (sjis::CharLength(b, pos) != length) return false;
    if (length == 1 ? AsciiLower(a[pos]) != AsciiLower(b[pos]) : a.compare(pos, length, b, pos, length) != 0) return false;
    pos += length;
  }
  return true;
}

}  // namespace soranix
