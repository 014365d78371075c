#pragma once
// SQL LIKE over Shift-JIS text, one character at a time: "%" stands for any run of
// characters, "_" for exactly one character (one or two bytes), every other character
// for itself, byte for byte; there is no escape character. A match never starts or ends
// inside a double-byte character.

#include <string>
#include <string_view>

namespace soranix::db {

bool SjisLike(std::string_view text, std::string_view pattern);

// The pattern for the server, whose LIKE compares single bytes: "_" becomes "%" (a
// character may take two bytes) and runs of "%" become one, so the server finds every
// row SjisLike finds, and possibly a few more that the check in code then drops.
std::string ServerLikePattern(std::string_view pattern);

}  // namespace soranix::db
