/*
 * Searches, checks, trims and converts code page 932 text. Find, IsWellFormed and IsCharBoundary
 * step from the start of the text or a given character start by CharLength, so that a trail byte
 * is not taken for a character. Conversions go through two iconv converters, one per direction,
 * opened on first use in each thread. ToUtf8 marks what cannot be decoded and goes on, FromUtf8
 * gives up on the whole text, and Literal turns that failure into an exception.
 */
#include "settings/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace soranix::sjis {

std::size_t Find(std::string_view text, std::string_view what, std::size_t from) {
  // The subtraction comes after the check that from lies inside the text, so it cannot wrap
  // around. An empty search text is never found.
  if (what.empty() || from >= text.size() || what.size() > text.size() - from) return npos;
  const std::size_t last = text.size() - what.size();
  for (std::size_t pos = from; pos <= last; pos += CharLength(text, pos)) {
    if (text.compare(pos, what.size(), what) == 0) return pos;
  }
  return npos;
}

bool IsWellFormed(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
    // A lead byte that counts as a single byte has no trail byte to go with it, as at the end of a
    // text cut inside a character.
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && CharLength(text, pos) == 1) return false;
  }
  return true;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
  std::size_t at = 0;
  while (at < pos && at < text.size()) at += CharLength(text, at);
  // A position inside a double-byte character is stepped over: with such a character at 0,
  // position 1 leaves at on 2. The end of the text is a boundary, a position past it is not.
  return at == pos;
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

namespace {

// One iconv descriptor per direction and thread; opening one costs far more than a short conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns false at the first input it cannot convert,
  // with `consumed` telling how far it came.
  bool Convert(std::string_view in, std::string& out, std::size_t& consumed) {
    // Resets the shift state, since the descriptor is reused and an earlier call may have stopped
    // in the middle of its input.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      // A full buffer (E2BIG) is no failure: its content is already in out and the loop goes on
      // with an empty one. Any other error, a character cut off at the end included, stops here.
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        consumed = in.size() - srcLeft;
        return false;
      }
    }
    consumed = in.size();
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& Decoder() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& Encoder() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

}  // namespace

std::string ToUtf8(std::string_view sjis, bool* exact) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  bool allDecoded = true;
  while (!sjis.empty()) {
    std::size_t consumed = 0;
    if (Decoder().Convert(sjis, out, consumed)) break;
    // Skip one undecodable character and mark it.
    const std::size_t bad = CharLength(sjis, consumed);
    out += "\xEF\xBF\xBD";
    allDecoded = false;
    sjis.remove_prefix(consumed + bad);
  }
  if (exact) *exact = allDecoded;
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t consumed = 0;
  if (!Encoder().Convert(utf8, out, consumed)) return std::nullopt;
  return out;
}

std::string Literal(std::string_view utf8) {
  auto converted = FromUtf8(utf8);
  if (!converted) throw std::logic_error("text has no code page 932 form");
  return *converted;
}

}  // namespace soranix::sjis
