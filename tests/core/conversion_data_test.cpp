#include "mergerlist/conversion_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mergerlist/data_check.h"
#include "mergerlist/merger_record.h"
#include "test_text.h"
#include "text/comma_text.h"
#include "text/platform.h"

using namespace soranix;
using Lines = std::vector<std::string>;

TEST(ConversionData, UnscramblesAndCutsLines) {
  // CR LF, a lone CR and a lone LF each end one line. The CR LF pair counts once, so the empty
  // line before d comes from the second pair.
  EXPECT_EQ(DecodeConversionData(Scramble("h,1\r\na\rb\nc\r\n\r\nd")), (Lines{"h,1", "a", "b", "c", "", "d"}));
  EXPECT_EQ(DecodeConversionData(Scramble("h\n")), (Lines{"h"}));
  // A NUL ends the data: the line it falls in keeps what stands before it, and the lines after it
  // are dropped.
  EXPECT_EQ(DecodeConversionData(Scramble(std::string("h\na\0b\nc", 7))), (Lines{"h", "a"}));
  EXPECT_EQ(DecodeConversionData(Scramble(std::string("\0h", 2))), Lines{});
  EXPECT_EQ(DecodeConversionData(""), Lines{});
  EXPECT_EQ(DecodeConversionData(Scramble("  h , x  ")), (Lines{"  h , x  "}));
}

TEST(ConversionData, DataVersionIsHeaderFieldOne) {
  EXPECT_EQ(DataVersion({"CV,2024.01", "x"}), "2024.01");
  EXPECT_FALSE(DataVersion({"CV"}));
  EXPECT_FALSE(DataVersion({}));
}

TEST(ConversionData, MissingFileIsAnErrorThatNamesIt) {
  const auto result = LoadConversionDataFrom("/nonexistent/data/CV_data.dat");
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error().find("/nonexistent/data/CV_data.dat"), std::string::npos);
}

// In a folder with a Japanese name, as the program's own folder may be.
TEST(ConversionData, PackedFileLoadsBack) {
  const auto folder = std::filesystem::temp_directory_path() / platform::PathOf("soranix_cv_test_株式会社");
  std::filesystem::create_directories(folder);
  const auto path = folder / "CV_data.dat";
  const Lines lines = SList({"H,1", "長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B", "#D,中野,中野町", "以上,,"});
  {
    // Binary mode keeps Windows from writing a CR before scrambled bytes that happen to equal LF.
    // The inner block closes the stream, so the bytes are on disk before the file is loaded.
    std::ofstream out(path, std::ios::binary);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    out << PackConversionData(text);
  }
  const auto loaded = LoadConversionDataFrom(platform::Utf8Of(path));
  // Removed before the assertion, which would leave the test at once and the folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, lines);
}

TEST(LineKinds, CommentsBlanksSubRulesAndRecords) {
  EXPECT_EQ(ClassifyLine("anything", 0, false), LineKind::Header);
  EXPECT_EQ(ClassifyLine("  //x", 3, true), LineKind::Comment);
  EXPECT_EQ(ClassifyLine("/x", 3, true), LineKind::Record);
  EXPECT_EQ(ClassifyLine(" \t", 3, true), LineKind::Blank);
  EXPECT_EQ(ClassifyLine(" #B,a,b", 3, true), LineKind::SubRule);
  // The first line after the header that is neither a comment nor blank is a record.
  EXPECT_EQ(ClassifyLine("#B,a,b", 1, false), LineKind::Record);
}

TEST(MergerRecordFields, ByPosition) {
  const auto parsed = ParseMergerRecord(SplitCommaText(S("長野県,北山郡,南川町,東原市,南川町,2005/9/20,#C,岐阜県,除外,,語")), 7);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const MergerRecord& r = *parsed;
  EXPECT_EQ(r.Prefecture, S("長野県"));
  EXPECT_EQ(r.EffectiveDate, (Date{2005, 9, 20}));
  EXPECT_EQ(r.EffectiveDateText, "2005/9/20");
  EXPECT_EQ(r.LabelRule, "#C");
  EXPECT_EQ(r.NewPrefecture, S("岐阜県"));
  // The exclusion words are the fields from index 8 on. The empty one at index 9 keeps its place
  // and does not end the list.
  EXPECT_EQ(r.ExclusionWords, SList({"除外", "", "語"}));

  const auto noRule = ParseMergerRecord(SplitCommaText(S("長野県,,南川町,東原市,南川町,2005/09/20")), 1);
  ASSERT_TRUE(noRule.ok());
  EXPECT_TRUE(noRule->OldName1.empty());
  EXPECT_FALSE(noRule->LabelRule);
}

TEST(MergerRecordFields, ShortRecordsAndBadDatesNameTheLine) {
  EXPECT_EQ(ParseMergerRecord({"a", "b", "c", "d", "e"}, 12).error(), "line 12: a record needs six fields, it has 5");
  EXPECT_EQ(ParseMergerRecord({"a", "b", "c", "d", "e", "2005/02/30"}, 4).error(), "line 4: '2005/02/30' is not a valid date");
  const auto sub = ParseSubRule({"#B", "x"}, "#B,x");
  EXPECT_FALSE(sub.ok());
  EXPECT_NE(sub.error().find("#B,x"), std::string::npos);
  EXPECT_EQ(ParseSubRule({" #E ", "a", "b", "unused", "w"}, "")->Marker, "#E");
}

TEST(DataCheck, ErrorsStopARunWarningsDoNot) {
  Lines lines = SList({"H,1", "長野県,北山郡,南川町,東原市,南川町,2005/09/20", "#B,a,b"});
  EXPECT_EQ(CheckConversionData(lines).warnings, Lines{"line 1: the last record is never applied: no closing line follows it"});
  EXPECT_TRUE(CheckConversionData(lines).errors.empty());
  // Any last line that is not meant as a record closes the list.
  for (const char* closing : {"以上,,", "end,of,list", "以上,a,b,c,d,e"}) {
    // Back to header, record and sub-rule, so that the closing line of the round before is gone.
    // The third candidate has six fields like a record, yet it closes the list too, its last field
    // being no date.
    lines.resize(3);
    lines.push_back(S(closing));
    const ListCheck check = CheckConversionData(lines);
    EXPECT_TRUE(check.errors.empty() && check.warnings.empty()) << closing;
  }
  lines[1] = S("長野,北山郡,南川町,東原市,南川町,2005/09/20");
  EXPECT_EQ(CheckConversionData(lines).warnings, Lines{"line 1: the prefecture is not one of the 47"});
  lines.back() = "x,y";  // the run shows the closing line by its first three fields
  EXPECT_EQ(CheckConversionData(lines).errors, Lines{"line 3: the closing line needs three fields, it has 2"});
}

TEST(DataCheck, PackingIsTheTextScrambledNothingAdded) {
  for (const std::string& text :
       {S("H,1\r\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\n以上,,"), std::string("H,1\n\0x\n", 7), std::string()}) {
    const std::string packed = PackConversionData(text);
    EXPECT_EQ(packed.size(), text.size());
    EXPECT_EQ(Scramble(packed), text);
    // Packing keeps the bytes after a NUL, but decoding stops there, so the expected lines come
    // from the text before it. Without a NUL, find returns npos and substr takes the whole text.
    EXPECT_EQ(DecodeConversionData(packed), SplitLines(std::string_view(text).substr(0, text.find('\0'))));
  }
}
