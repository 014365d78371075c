// ASCII case folding for names, keys and file names: only the 52 letters fold, and never a
// trail byte of a Shift-JIS character, though 0x41-0x5A and 0x61-0x7A are trail bytes too.

#include "text/ascii_case.h"

#include <gtest/gtest.h>

#include "test_text.h"

using namespace soranix;

namespace {

struct FoldCase {
  const char* name;
  std::string text;
  std::string lower;
  std::string upper;
};

void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }

class AsciiFold : public testing::TestWithParam<FoldCase> {};

TEST_P(AsciiFold, FoldsLettersOnly) {
  const FoldCase& c = GetParam();
  EXPECT_EQ(AsciiLower(c.text), c.lower);
  EXPECT_EQ(AsciiUpper(c.text), c.upper);
}

INSTANTIATE_TEST_SUITE_P(Texts, AsciiFold,
                         testing::Values(FoldCase{"letters_digits_signs", "Mode=Server_1$", "mode=server_1$", "MODE=SERVER_1$"},
                                         // The bytes right beside the letter ranges.
                                         FoldCase{"range_edges", "@AZ[`az{", "@az[`az{", "@AZ[`AZ{"}, FoldCase{"empty", "", "", ""},
                                         // ア is 0x83 0x41, ャ is 0x83 0x61: their trail bytes are 'A' and 'a'.
                                         FoldCase{"trail_bytes_stay", S("アャX"), S("アャx"), S("アャX")},
                                         // Half-width katakana are single bytes above 0x7F and stay.
                                         FoldCase{"half_width_kana", "\xB1\x61\xB2\x42", "\xB1\x61\xB2\x62", "\xB1\x41\xB2\x42"},
                                         // A lead byte at the end is a character of its own.
                                         FoldCase{"lone_lead_byte", "A\x83", "a\x83", "A\x83"}),
                         [](const testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

TEST(EqualIgnoringAsciiCase, FoldsOnlySingleByteLetters) {
  EXPECT_TRUE(EqualIgnoringAsciiCase("SORANIX.EXE", "soranix.exe"));
  EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
  EXPECT_FALSE(EqualIgnoringAsciiCase("soranix", "soranix.exe"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(EqualIgnoringAsciiCase(S("ア.exe"), S("ャ.exe")));
  EXPECT_TRUE(EqualIgnoringAsciiCase(S("ソラニアX"), S("ソラニアx")));
  // The same bytes as ア and ャ: never equal, though their trail bytes are 'A' and 'a'.
  EXPECT_FALSE(EqualIgnoringAsciiCase("\x83\x41", "\x83\x61"));
}

}  // namespace
