#include "text/sjis.h"

#include <gtest/gtest.h>

#include "test_text.h"
#include "text/file_fingerprint.h"

using namespace soranix;

TEST(SjisFind, NeverStartsOnATrailByte) {
  // ソ is 0x83 0x5C: its trail byte is a backslash.
  const std::string text = S("ソ\\");
  EXPECT_EQ(sjis::Find(text, "\\"), 2u);
  EXPECT_EQ(sjis::Find(S("ソ"), "\\"), sjis::npos);
  // 表 is 0x95 0x5C; "\x5C\x95" spans two characters and is no match.
  EXPECT_EQ(sjis::Find(S("表表"), "\x5C\x95"), sjis::npos);
}

TEST(SjisFind, SearchesAfterAnOffsetAndRefusesEmptyTexts) {
  const std::string text = S("大字中野字上");
  EXPECT_EQ(sjis::Find(text, S("字")), 2u);
  EXPECT_EQ(sjis::Find(text, S("字"), 4), 8u);
  EXPECT_EQ(sjis::Find(text, ""), sjis::npos);
  EXPECT_EQ(sjis::Find("", "a"), sjis::npos);
  EXPECT_EQ(sjis::Find(text, S("字"), text.size()), sjis::npos);
  EXPECT_EQ(sjis::Find(text, S("字"), 1000), sjis::npos);
  EXPECT_EQ(sjis::Find("ab", "abc"), sjis::npos);
}

TEST(SjisFind, MalformedBytesAreCharactersOfOneByte) {
  // A lone lead byte at the end, and a lead byte before a byte that cannot be a trail byte.
  EXPECT_EQ(sjis::Find("a\x81", "\x81"), 1u);
  EXPECT_EQ(sjis::Find("\x81\x20x", " x"), 1u);
  EXPECT_EQ(sjis::Find("\x81", "\x81\x40"), sjis::npos);
  EXPECT_FALSE(sjis::IsWellFormed("a\x81"));
  EXPECT_TRUE(sjis::IsWellFormed(S("髙①ｱ")));
}

TEST(SjisTrim, RemovesControlBytesAndSpacesButNotTheFullWidthSpace) {
  EXPECT_EQ(sjis::Trim(std::string("\t \x01"
                                   "a b\r\n\0",
                                   9)),
            "a b");
  EXPECT_EQ(sjis::Trim(S("　a　")), S("　a　"));
  EXPECT_EQ(sjis::Trim("   "), "");
}

TEST(SjisConversion, RoundTripsCodePage932Extensions) {
  for (const char* text : {"髙橋①", "ﾃｽﾄｱ", "～∥－￢", "①Ⅰ㈱"}) {
    const auto bytes = sjis::FromUtf8(text);
    ASSERT_TRUE(bytes) << text;
    EXPECT_EQ(sjis::ToUtf8(*bytes), text);
  }
  EXPECT_EQ(sjis::FromUtf8("\xE9\xAB\x99").value(), "\xFB\xFC");  // 髙
}

TEST(SjisConversion, RefusesWhatCodePage932CannotHold) {
  EXPECT_FALSE(sjis::FromUtf8("\xF0\x9F\x98\x80"));  // an emoji
  EXPECT_FALSE(sjis::FromUtf8("\xC3"));              // not UTF-8
  bool exact = true;
  EXPECT_EQ(sjis::ToUtf8("a\x81", &exact), "a\xEF\xBF\xBD");
  EXPECT_FALSE(exact);
}

namespace {

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::uint64_t Hash(std::string_view text) {
  ContentHash hash;
  hash.Add(text);
  return hash.Value();
}

}  // namespace

// Both converters (iconv here, code page 932 on Windows) follow glibc's CP932 table. The hashes
// are of that table as glibc's own iconv gives it, in the form below: every single byte and
// every lead and trail byte pair decoded ("?" when refused), then every code point up to
// U+2FFFF encoded.
TEST(SjisConversion, TheWholeTableIsGlibcsCp932BothWays) {
  std::string decoded;
  const auto decode = [&](const std::string& bytes) {
    bool exact = true;
    const std::string text = sjis::ToUtf8(bytes, &exact);
    decoded += exact ? text : "?";
    decoded += '\n';
  };
  for (int b = 0; b < 256; ++b) decode(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) decode({static_cast<char>(lead), static_cast<char>(trail)});
  }
  std::string encoded;
  for (char32_t c = 1; c < 0x30000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    encoded += sjis::FromUtf8(Utf8Of(c)).value_or("?");
    encoded += '\n';
  }
  EXPECT_EQ(decoded.size(), 98537u);
  EXPECT_EQ(Hash(decoded), 0x15D4F1CE16732533ull);
  EXPECT_EQ(encoded.size(), 398331u);
  EXPECT_EQ(Hash(encoded), 0x1E0FC8EB7654A7FCull);
}

// Where Windows' code page 932 and glibc part: the program holds to glibc on both.
TEST(SjisConversion, CharactersWhereTheTablesDiffer) {
  struct Case {
    const char* name;
    std::string utf8;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      // JIS forms written as their code page 932 characters (Windows refuses them).
      {"yen", "¥", "\x5C"},
      {"overline", "‾", "\x7E"},
      {"em_dash", "—", "\x81\x5C"},
      {"double_vertical_line", "‖", "\x81\x61"},
      {"minus", "−", "\x81\x7C"},
      {"wave_dash", "〜", "\x81\x60"},
      {"cent", "¢", "\x81\x91"},
      {"pound", "£", "\x81\x92"},
      {"not", "¬", "\x81\xCA"},
      // Windows' own single bytes, which glibc does not define.
      {"u0080", "\xC2\x80", std::nullopt},
      {"uF8F0", "\xEF\xA3\xB0", std::nullopt},
      {"uF8F3", "\xEF\xA3\xB3", std::nullopt},
      // The NEC and IBM duplicates are written in their IBM form, as Windows writes them.
      {"ibm_kanji", "纊", "\xFA\x5C"},
      {"because", "∵", "\x81\xE6"},
      {"user_defined", "\xEE\x80\x80", "\xF0\x40"},
      // No best fit: é is no e.
      {"e_acute", "é", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sjis::FromUtf8(c.utf8), c.bytes) << c.name;
  }
  for (const char* undefined : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF", "\x81\xAD", "\x85\x40"}) {
    bool exact = true;
    EXPECT_EQ(sjis::ToUtf8(undefined, &exact), "\xEF\xBF\xBD") << undefined;
    EXPECT_FALSE(exact);
  }
  EXPECT_EQ(sjis::ToUtf8("\xED\x40\xFA\x5C"), "纊纊");
}
