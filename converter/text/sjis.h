#pragma once
// Shift-JIS (code page 932) byte strings: character-aware search, trimming and
// exact conversion to and from UTF-8 for the screen and the command line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace soranix::sjis {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Bytes taken by the character that starts at pos (pos < text.size()). A lead byte at
// the end, or followed by a byte that cannot be a trail byte, is a character of its own.
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
                 IsTrailByte(static_cast<unsigned char>(text[pos + 1]))
             ? 2
             : 1;
}

// Byte position of the first occurrence of what in text at or after byte `from`, counting
// characters from `from`, so that a match never starts on a trail byte. An empty `what` or
// an empty tail never matches. Returns npos when there is no match.
std::size_t Find(std::string_view text, std::string_view what, std::size_t from = 0);

inline bool Contains(std::string_view text, std::string_view what) { return Find(text, what) != npos; }

// True when every lead byte is followed by a trail byte.
bool IsWellFormed(std::string_view text);

// True when pos is the start of a character (or the end) when text is read from its start.
bool IsCharBoundary(std::string_view text, std::size_t pos);

inline bool IsBlank(unsigned char b) { return b <= 0x20; }

// Removes the bytes 0x00-0x20 from both ends; the full-width space stays.
std::string_view Trim(std::string_view text);

// Code page 932 to UTF-8. Bytes that code page 932 does not define become U+FFFD;
// `exact` (when given) tells whether every byte was decoded.
std::string ToUtf8(std::string_view sjis, bool* exact = nullptr);

// UTF-8 to code page 932; nothing when a character has no code-page-932 form or the
// input is not UTF-8.
std::optional<std::string> FromUtf8(std::string_view utf8);

// For texts written in the program's sources: converts a UTF-8 literal that is known
// to have a code-page-932 form.
std::string Literal(std::string_view utf8);

}  // namespace soranix::sjis
