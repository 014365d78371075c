#pragma once
// Case folding of the ASCII letters A-Z and a-z only, for names, keys and file names.
// Texts are Shift-JIS (plain ASCII is too): both bytes of a double-byte character stay as
// they are, though a trail byte may look like an ASCII letter.

#include <string>
#include <string_view>

namespace soranix {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// Equal after folding the ASCII letters of both texts.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace soranix
