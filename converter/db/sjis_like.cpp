#include "db/sjis_like.h"

#include "text/sjis.h"

namespace soranix::db {

namespace {

bool IsWildcard(std::string_view pattern, std::size_t pos, char which) {
  return pattern[pos] == which && sjis::CharLength(pattern, pos) == 1;
}

}  // namespace

bool SjisLike(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  // After a "%": where the pattern goes on, and the text position it was last tried at.
  std::size_t afterPercent = std::string_view::npos;
  std::size_t retryFrom = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      if (IsWildcard(pattern, p, '%')) {
        afterPercent = ++p;
        retryFrom = t;
        continue;
      }
      const std::size_t patternChar = sjis::CharLength(pattern, p);
      const std::size_t textChar = sjis::CharLength(text, t);
      if (IsWildcard(pattern, p, '_') ||
          (patternChar == textChar && text.compare(t, textChar, pattern.substr(p, patternChar)) == 0)) {
        t += textChar;
        p += patternChar;
        continue;
      }
    }
    if (afterPercent == std::string_view::npos) return false;
    // Let the last "%" take one more character and try the rest again.
    retryFrom += sjis::CharLength(text, retryFrom);
    t = retryFrom;
    p = afterPercent;
  }
  while (p < pattern.size() && IsWildcard(pattern, p, '%')) ++p;
  return p == pattern.size();
}

std::string ServerLikePattern(std::string_view pattern) {
  std::string result;
  result.reserve(pattern.size());
  for (std::size_t pos = 0; pos < pattern.size();) {
    const std::size_t length = sjis::CharLength(pattern, pos);
    if (IsWildcard(pattern, pos, '%') || IsWildcard(pattern, pos, '_')) {
      // "%" (0x25) is never the second byte of a character, so a "%" at the end is a wildcard.
      if (result.empty() || result.back() != '%') result += '%';
    } else {
      result.append(pattern.substr(pos, length));
    }
    pos += length;
  }
  return result;
}

}  // namespace soranix::db
