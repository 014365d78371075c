#pragma once
// The one place where Shift-JIS (code page 932) meets Unicode: iconv's CP932 on POSIX
// (sjis_codec_iconv.cpp), the system's code page 932 on Windows (sjis_codec_windows.cpp).
// Both follow the same table: code page 932 both ways, and on the way in also the JIS forms
// of nine characters that code page 932 writes differently (¥ ‾ — ‖ − 〜 ¢ £ ¬), as glibc does.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace soranix::sjis::codec {

// Appends the UTF-8 form of `cp932` to `utf8` up to the first character it cannot decode;
// returns false there, with `consumed` saying how many bytes were decoded.
bool Decode(std::string_view cp932, std::string& utf8, std::size_t& consumed);

// The code page 932 form of a UTF-8 text; nothing when the text is not UTF-8 or holds a
// character that code page 932 cannot hold.
std::optional<std::string> Encode(std::string_view utf8);

}  // namespace soranix::sjis::codec
