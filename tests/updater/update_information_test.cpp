/*
 * Checks how update information is taken apart: text into lines, the lines into a verdict on form,
 * completeness and target, and the file lines into numbered entries with address, destination and
 * digest. It works on strings alone, without server or folder. Several cases are Shift-JIS text
 * whose bytes can be mistaken for separators, or bytes that are no Shift-JIS at all.
 */
#include "update_information.h"

#include <gtest/gtest.h>

#include "../core/test_text.h"

using namespace tornel;
using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineEndsAndTheZeroByte) {
  EXPECT_EQ(SplitTextLines("a\r\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\rb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\n\nb\r\n"), (Lines{"a", "", "b"}));
  // CR LF is one line end, not two. The first ends "a" and the second ends an empty line; nothing
  // follows it, so there is no third line.
  EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (Lines{"a", ""}));
  // The explicit length of 7 keeps the zero byte and what follows it in the string. The text ends
  // at that byte, so "c" and "d" are dropped.
  EXPECT_EQ(SplitTextLines(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines(""), Lines{});
}

TEST(FileNamePart, NeverCutsInsideACharacter) {
  EXPECT_EQ(FileNamePart("soranix.exe"), "soranix.exe");
  EXPECT_EQ(FileNamePart("bin\\soranix.exe"), "soranix.exe");
  EXPECT_EQ(FileNamePart("C:soranix.exe"), "soranix.exe");
  EXPECT_EQ(FileNamePart("bin/soranix"), "soranix");
  // ソ and 表 end in the byte 0x5C.
  EXPECT_EQ(FileNamePart(S("dir\\ソフト表.exe")), S("ソフト表.exe"));
}

TEST(CheckUpdateInformation, FormCompletenessAndTarget) {
  struct Case {
    const char* name;
    Lines lines;
    std::string programFile;
    InformationCheck expected;
    // Counts from 0 at the header, so a bad first file line is 1. Looked at only in the
    // Undecodable cases.
    int line = 0;
  };
  const std::string end = S("以上");
  const std::string file = "http://h/a,a,0123";
  // The folder is taken off the settings line but not off the header, so "bin\soranix" on both
  // sides is still another target. The closing word counts only after the header and only if
  // nothing but blank lines follows it. With a single line the verdict is Malformed, even though
  // the closing line is missing as well.
  const Case cases[] = {
      {"no lines", {}, "soranix", InformationCheck::Malformed},
      {"one line only", {"soranix,1.1"}, "soranix", InformationCheck::Malformed},
      {"header of one field", {"soranix", file, end}, "soranix", InformationCheck::Malformed},
      {"header of two fields", {"soranix,1.1", end}, "soranix", InformationCheck::Accepted},
      {"quoted header", {"\"soranix\",\"1, 2\"", "", end}, "soranix", InformationCheck::Accepted},
      {"case of ASCII letters", {"SORANIX.EXE,1.1", end}, "soranix.exe", InformationCheck::Accepted},
      {"settings line with a folder", {"soranix,1.1", end}, "bin\\soranix", InformationCheck::Accepted},
      {"another program", {"other.exe,1.1", end}, "soranix.exe", InformationCheck::OtherTarget},
      {"folder in the header", {"bin\\soranix,1.1", end}, "bin\\soranix", InformationCheck::OtherTarget},
      {"no settings file", {"soranix,1.1", end}, "", InformationCheck::OtherTarget},
      {"closing line with blank lines after it", {"soranix,1.1", file, end + ",,", "", " "}, "soranix", InformationCheck::Accepted},
      {"cut short: no closing line", {"soranix,1.1", file, "http://h/b,b,4567"}, "soranix", InformationCheck::Incomplete},
      {"cut short inside the closing line", {"soranix,1.1", file, "\x88\xc8"}, "soranix", InformationCheck::Incomplete},
      {"a file line after the closing line", {"soranix,1.1", end, file}, "soranix", InformationCheck::Incomplete},
      {"header and blank lines only", {"soranix,1.1", "", ""}, "soranix", InformationCheck::Incomplete},
      {"closing word in the header only", {end + ",1.1", ""}, end, InformationCheck::Incomplete},
      // UTF-8 "データ.txt": its bytes are no Shift-JIS text.
      {"UTF-8 name",
       {"soranix,1.1", "http://h/a,\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf.txt,0123", end},
       "soranix",
       InformationCheck::Undecodable,
       1},
      {"lone lead byte", {"soranix,1.1", file, "\x81", end}, "soranix", InformationCheck::Undecodable, 2},
  };
  for (const auto& c : cases) {
    const InformationVerdict verdict = CheckUpdateInformation(c.lines, c.programFile);
    EXPECT_EQ(verdict.check, c.expected) << c.name;
    // The line is compared for this verdict alone; the others do not promise a value.
    if (c.expected == InformationCheck::Undecodable) {
      EXPECT_EQ(verdict.line, c.line) << c.name;
    }
  }
}

TEST(FileLines, NumberingCountsBlankAndShortLines) {
  const Lines lines{"soranix,1.1", "", "http://h/a,a,0123", "http://h/b,b", "\"http://h/c d\",\"c,1\",\"\""};
  // The header is not counted: five lines give 4.
  EXPECT_EQ(FileLineCount(lines), 4);
  const auto files = FileLines(lines);
  ASSERT_EQ(files.size(), 2u);
  // Numbers are positions after the header. The blank line is 1, "a" is 2, the line of two fields
  // is 3 but gives no entry, and the last line is 4.
  EXPECT_EQ(files[0].number, 2);
  EXPECT_EQ(files[0].address, "http://h/a");
  EXPECT_EQ(files[0].destination, "a");
  EXPECT_EQ(files[0].digest, "0123");
  EXPECT_EQ(files[1].number, 4);
  EXPECT_EQ(files[1].address, "http://h/c d");
  EXPECT_EQ(files[1].destination, "c,1");
  // A quoted empty digest is still a third field, so the line is kept with an empty digest, unlike
  // the line with only two fields.
  EXPECT_EQ(files[1].digest, "");
}
