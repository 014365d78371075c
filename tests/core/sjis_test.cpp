#include "settings/sjis.h"

#include <gtest/gtest.h>

#include "test_text.h"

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
  EXPECT_EQ(sjis::Trim(std::string("\t \x01" "a b\r\n\0", 9)), "a b");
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
