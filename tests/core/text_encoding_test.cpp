// Files as offices write them: which encodings are recognised and refused, and how a UTF-8
// file's fields reach the work table and how a rewritten address goes back into them.

#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include "results/write_back.h"
#include "test_text.h"

using namespace soranix;

namespace {

struct DetectCase {
  const char* name;
  std::string bytes;
  bool complete;
  DetectedEncoding expected;
};

void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }

// Texts as the programs that write them produce them (byte for byte, not through our converter).
const std::vector<DetectCase>& DetectCases() {
  static const std::vector<DetectCase> cases = {
      // 静岡県 in code page 932: 0x90C3 0x89AA 0x8CA7
      {"shift_jis", "1,\x90\xC3\x89\xAA\x8C\xA7\r\n", true, DetectedEncoding::ShiftJis},
      {"half_width_kana_shift_jis", "\xB1\xB2\xB3,\xB4\r\n", true, DetectedEncoding::ShiftJis},
      {"ascii_reads_as_shift_jis", "a,b,c\r\n", true, DetectedEncoding::ShiftJis},
      {"empty_file", "", true, DetectedEncoding::ShiftJis},
      {"utf8", "1,\xE9\x9D\x99\xE5\xB2\xA1\xE7\x9C\x8C\n", true, DetectedEncoding::Utf8},
      {"utf8_with_bom",
       "\xEF\xBB\xBF"
       "a,b\r\n",
       true, DetectedEncoding::Utf8},
      {"utf8_cut_at_the_sample_end", "1,\xE9\x9D\x99\xE5\xB2", false, DetectedEncoding::Utf8},
      {"utf8_cut_at_the_file_end_is_not_utf8", "1,\xE9\x9D\x99\xE5\xB2", true, DetectedEncoding::ShiftJis},
      {"utf16le_with_bom",
       std::string("\xFF\xFE"
                   "a\0,\0b\0",
                   8),
       true, DetectedEncoding::Utf16},
      {"utf16be_with_bom", std::string("\xFE\xFF\0a\0,\0b", 8), true, DetectedEncoding::Utf16},
      {"utf16le_without_bom", std::string("1\0,\0a\0b\0\r\0\n\0", 12), true, DetectedEncoding::Utf16},
      {"excel_workbook", std::string("PK\x03\x04\x14\0\x06\0", 8) + "xl/workbook.xml", true, DetectedEncoding::Binary},
      {"old_excel_workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), true, DetectedEncoding::Binary},
      {"short_workbook_start", std::string("PK\x03\x04\x14\0\x06\0", 8), true, DetectedEncoding::Binary},
      {"nul_bytes", "a,b" + std::string(10, '\0') + std::string(200, 'a'), true, DetectedEncoding::Binary},
      {"control_bytes", std::string(50, '\x01') + std::string(100, 'a'), true, DetectedEncoding::Binary},
      {"a_stray_nul_in_a_text_field", std::string("a,b\0c,d\r\n") + std::string(200, 'x'), true, DetectedEncoding::ShiftJis},
      {"tab_cr_lf_and_eof_mark_are_text", "a\tb\r\nc\x1A", true, DetectedEncoding::ShiftJis},
  };
  return cases;
}

class DetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, TellsTheEncoding) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(DetectEncoding(c.bytes, c.complete), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, DetectTest, testing::ValuesIn(DetectCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncoding, RefusedKindsSayWhatWasFound) {
  EXPECT_NE(RefusalText(DetectedEncoding::Utf16).find("UTF-16"), std::string::npos);
  EXPECT_NE(RefusalText(DetectedEncoding::Binary).find("バイナリ"), std::string::npos);
  EXPECT_EQ(RefusalText(DetectedEncoding::Utf8), "");
}

TEST(TextEncoding, Utf8FieldsBecomeShiftJisAndMarkWhatShiftJisCannotHold) {
  bool exact = true;
  EXPECT_EQ(ToWorkText("静岡県浜名郡新居町", TextEncoding::Utf8, exact), S("静岡県浜名郡新居町"));
  EXPECT_TRUE(exact);
  // 𠮷 (U+20BB7) has no Shift-JIS form; an invalid byte none either.
  EXPECT_EQ(ToWorkText("𠮷野町1", TextEncoding::Utf8, exact), S("？野町1"));
  EXPECT_FALSE(exact);
  exact = true;
  EXPECT_EQ(ToWorkText("a\xFF"
                       "b",
                       TextEncoding::Utf8, exact),
            S("a？b"));
  EXPECT_FALSE(exact);
  // A Shift-JIS file's field is taken as it is, whatever its bytes.
  exact = true;
  EXPECT_EQ(ToWorkText("\x81\x5C\xFF", TextEncoding::ShiftJis, exact), "\x81\x5C\xFF");
  EXPECT_TRUE(exact);
}

struct ReplaceCase {
  const char* name;
  std::string oldText;  // UTF-8, converted to work text
  std::string newText;
  std::string field;  // raw UTF-8 bytes of the file
  std::string expected;
};

TEST(TextEncoding, ReplacesInAUtf8FieldOnlyTheCharactersThatChange) {
  const ReplaceCase cases[] = {
      {"plain", "静岡県浜名郡新居町", "静岡県湖西市新居町", " \"静岡県浜名郡新居町\" ", " \"静岡県湖西市新居町\" "},
      // U+2212 and U+301C read as Shift-JIS 0x817C and 0x8160 but stay themselves in the file.
      {"unchanged_characters_keep_their_form", "長野県北山郡南川町1−2〜3", "長野県東原市南川町1−2〜3",
       "長野県北山郡南川町1\u22122\u301C3", "長野県東原市南川町1\u22122\u301C3"},
      {"only_the_first_occurrence", "南川町", "東原市南川町", "南川町南川町", "東原市南川町南川町"},
      {"absent_old_text", "新居町", "湖西市", "浜松市", "浜松市"},
      {"empty_old_text", "", "湖西市", "浜松市", "浜松市"},
      // ソ ends in the byte 0x5C: the match must not start inside a character.
      {"character_aware", "表", "裏", "ソ表", "ソ裏"},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(ReplaceInField(S(c.oldText), S(c.newText), c.field, TextEncoding::Utf8), c.expected) << c.name;
  }
}

TEST(TextEncoding, WriteBackOfAUtf8FileWithBomChangesOnlyTheAddressText) {
  ImportSettings settings = DefaultImportSettings(Date{2026, 1, 1});
  settings.Encoding = TextEncoding::Utf8;
  settings.ColumnPositions = {1, 0, -1, -1};
  ResultsList results;
  ConversionResult row;
  row.LineIndex = 0;
  row.OldAddress = {S("静岡県浜名郡新居町"), "", ""};
  row.NewAddress = {S("静岡県湖西市新居町"), "", ""};
  results.Append(row);
  // The quoted first field holds a comma: the mark must not hide its quote.
  const std::string file = "\xEF\xBB\xBF\"静岡県浜名郡新居町,新居1\",𠮷田 太郎\n2,x\n";
  const RewriteResult rewritten = RewriteLines(file, settings, results);
  ASSERT_EQ(rewritten.error, "");
  EXPECT_EQ(rewritten.bytes, "\xEF\xBB\xBF\"静岡県湖西市新居町,新居1\",𠮷田 太郎\r\n2,x\r\n");
}

}  // namespace
