#include "update_information.h"

#include <gtest/gtest.h>

#include "../core/test_text.h"

using namespace tornel;
using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineEndsAndTheZeroByte) {
  EXPECT_EQ(SplitTextLines("a\r\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\rb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\n\nb\r\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (Lines{"a", ""}));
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

TEST(SameTextIgnoringAsciiCase, FoldsOnlySingleByteLetters) {
  EXPECT_TRUE(SameTextIgnoringAsciiCase("SORANIX.EXE", "soranix.exe"));
  EXPECT_FALSE(SameTextIgnoringAsciiCase("soranix", "soranix.exe"));
  // ア is 0x83 0x41 and ャ is 0x83 0x61: folding the trail byte would take one for the other.
  EXPECT_FALSE(SameTextIgnoringAsciiCase(S("ア.exe"), S("ャ.exe")));
  EXPECT_TRUE(SameTextIgnoringAsciiCase(S("ソラニアX"), S("ソラニアx")));
}

TEST(CheckUpdateInformation, FormAndTarget) {
  struct Case {
    const char* name;
    Lines lines;
    std::string programFile;
    InformationCheck expected;
  };
  const Case cases[] = {
      {"no lines", {}, "soranix", InformationCheck::Malformed},
      {"one line only", {"soranix,1.1"}, "soranix", InformationCheck::Malformed},
      {"header of one field", {"soranix", "http://h/a,a,\"\""}, "soranix", InformationCheck::Malformed},
      {"header of two fields", {"soranix,1.1", ""}, "soranix", InformationCheck::Accepted},
      {"quoted header", {"\"soranix\",\"1, 2\"", ""}, "soranix", InformationCheck::Accepted},
      {"case of ASCII letters", {"SORANIX.EXE,1.1", ""}, "soranix.exe", InformationCheck::Accepted},
      {"settings line with a folder", {"soranix,1.1", ""}, "bin\\soranix", InformationCheck::Accepted},
      {"another program", {"other.exe,1.1", ""}, "soranix.exe", InformationCheck::OtherTarget},
      {"folder in the header", {"bin\\soranix,1.1", ""}, "bin\\soranix", InformationCheck::OtherTarget},
      {"no settings file", {"soranix,1.1", ""}, "", InformationCheck::OtherTarget},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckUpdateInformation(c.lines, c.programFile), c.expected) << c.name;
}

TEST(FileLines, NumberingCountsBlankAndShortLines) {
  const Lines lines{"soranix,1.1", "", "http://h/a,a,0123", "http://h/b,b", "\"http://h/c d\",\"c,1\",\"\""};
  EXPECT_EQ(FileLineCount(lines), 4);
  const auto files = FileLines(lines);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].number, 2);
  EXPECT_EQ(files[0].address, "http://h/a");
  EXPECT_EQ(files[0].destination, "a");
  EXPECT_EQ(files[0].digest, "0123");
  EXPECT_EQ(files[1].number, 4);
  EXPECT_EQ(files[1].address, "http://h/c d");
  EXPECT_EQ(files[1].destination, "c,1");
  EXPECT_EQ(files[1].digest, "");
}
