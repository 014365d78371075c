/*
 * Searches, checks, trims and converts Shift-JIS text. The second byte of a two-byte character can
 * equal an ASCII byte, so searching and checking walk from character to character with CharLength,
 * while the codec does the conversions.
 */
#include "text/sjis.h"

#include <stdexcept>

#include "text/sjis_codec.h"

namespace soranix::sjis {

std::size_t Find(std::string_view text, std::string_view what, std::size_t from) {
  // `from` is checked first, so the subtraction cannot wrap below zero. An empty `what` is never
  // found.
  if (what.empty() || from >= text.size() || what.size() > text.size() - from) return npos;
  const std::size_t last = text.size() - what.size();
  // `from` must be the start of a character. The bytes 95 5C form one character, so a search for
  // 5C does not match inside it.
  for (std::size_t pos = from; pos <= last; pos += CharLength(text, pos)) {
    if (text.compare(pos, what.size(), what) == 0) return pos;
  }
  return npos;
}

bool IsWellFormed(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && CharLength(text, pos) == 1) return false;
  }
  return true;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
  // Boundaries can only be found by walking from the start. A `pos` beyond the end gives false,
  // while the end itself is a boundary.
  std::size_t at = 0;
  while (at < pos && at < text.size()) at += CharLength(text, at);
  return at == pos;
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string ToUtf8(std::string_view sjis, bool* exact) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  bool allDecoded = true;
  while (!sjis.empty()) {
    std::size_t consumed = 0;
    if (codec::Decode(sjis, out, consumed)) break;
    // Skip one undecodable character and mark it.
    const std::size_t bad = CharLength(sjis, consumed);
    // U+FFFD in UTF-8. Decoding resumes behind the skipped character, so one bad spot does not
    // cost the rest of the text.
    out += "\xEF\xBF\xBD";
    allDecoded = false;
    sjis.remove_prefix(consumed + bad);
  }
  if (exact) *exact = allDecoded;
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) { return codec::Encode(utf8); }

std::string Literal(std::string_view utf8) {
  auto converted = FromUtf8(utf8);
  // Throws instead of returning an empty result, so use it only for text known to be convertible.
  if (!converted) throw std::logic_error("text has no code page 932 form");
  return *converted;
}

}  // namespace soranix::sjis
