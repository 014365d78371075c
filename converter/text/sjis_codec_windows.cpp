// Shift-JIS through the system's code page 932, held to glibc's CP932 table (the POSIX side).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "text/sjis.h"
#include "text/sjis_codec.h"

namespace soranix::sjis::codec {

namespace {

constexpr UINT kCodePage = 932;

// Single bytes that code page 932 defines: ASCII and the half-width katakana. Windows gives
// 0x80, 0xA0 and 0xFD-0xFF private-use characters; glibc refuses them, and so does this.
bool IsDefinedSingle(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

bool ToWide(UINT codePage, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  const int length = static_cast<int>(in.size());
  const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), length, nullptr, 0);
  if (size <= 0) return false;
  out.resize(static_cast<std::size_t>(size));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), length, out.data(), size) == size;
}

void AppendUtf8(const std::wstring& wide, std::string& out) {
  if (wide.empty()) return;
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data() + at, size, nullptr, nullptr);
}

// How many bytes from the start are characters code page 932 defines.
std::size_t DefinedPrefix(std::string_view bytes) {
  std::size_t pos = 0;
  std::wstring ignored;
  while (pos < bytes.size()) {
    const std::size_t length = CharLength(bytes, pos);
    if (length == 1 ? !IsDefinedSingle(static_cast<unsigned char>(bytes[pos])) : !ToWide(kCodePage, bytes.substr(pos, 2), ignored))
      break;
    pos += length;
  }
  return pos;
}

// The JIS forms that glibc also takes for their code page 932 characters.
wchar_t CodePageForm(wchar_t c) {
  switch (c) {
    case 0x00A5:
      return 0x005C;  // ¥
    case 0x203E:
      return 0x007E;  // ‾
    case 0x2014:
      return 0x2015;  // —
    case 0x2016:
      return 0x2225;  // ‖
    case 0x2212:
      return 0xFF0D;  // −
    case 0x301C:
      return 0xFF5E;  // 〜
    case 0x00A2:
      return 0xFFE0;  // ¢
    case 0x00A3:
      return 0xFFE1;  // £
    case 0x00AC:
      return 0xFFE2;  // ¬
    default:
      return c;
  }
}

// Characters that Windows writes as the single bytes 0x80, 0xA0 and 0xFD-0xFF, which the
// decoder refuses: refused here too, so that every text written reads back.
bool HasNoSingleByteForm(wchar_t c) { return c == 0x0080 || (c >= 0xF8F0 && c <= 0xF8F3); }

}  // namespace

bool Decode(std::string_view cp932, std::string& utf8, std::size_t& consumed) {
  // Most texts convert in one call; only a text with an undefined character is walked.
  std::size_t valid = cp932.size();
  for (std::size_t pos = 0; pos < cp932.size(); pos += CharLength(cp932, pos)) {
    if (CharLength(cp932, pos) == 1 && !IsDefinedSingle(static_cast<unsigned char>(cp932[pos]))) {
      valid = pos;
      break;
    }
  }
  std::wstring wide;
  if (!ToWide(kCodePage, cp932.substr(0, valid), wide)) {
    valid = DefinedPrefix(cp932.substr(0, valid));
    ToWide(kCodePage, cp932.substr(0, valid), wide);
  }
  AppendUtf8(wide, utf8);
  consumed = valid;
  return valid == cp932.size();
}

std::optional<std::string> Encode(std::string_view utf8) {
  std::wstring wide;
  if (!ToWide(CP_UTF8, utf8, wide)) return std::nullopt;
  if (wide.empty()) return std::string();
  for (wchar_t& c : wide) {
    if (HasNoSingleByteForm(c)) return std::nullopt;
    c = CodePageForm(c);
  }
  const int length = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace soranix::sjis::codec
