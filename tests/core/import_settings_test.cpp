/*
 * Checks the settings an import starts with and the small rules that read them. The date range and
 * the default prefecture decide which mergers apply and whether a search leaves out the
 * prefecture; the date parser and formatter handle the text form of such dates.
 */
#include "text/import_settings.h"

#include <gtest/gtest.h>

#include "test_text.h"

using namespace soranix;

TEST(ImportSettings, DefaultsAtStart) {
  const ImportSettings s = DefaultImportSettings(Date{2026, 12, 17});
  EXPECT_EQ(s.Delimiters, kDelimiterComma);
  EXPECT_FALSE(s.FirstRowIsHeader);
  EXPECT_TRUE(s.DefaultPrefecture.empty());
  EXPECT_TRUE(s.SourceFileName.empty());
  EXPECT_EQ(s.DateFrom, (Date{2003, 4, 1}));
  EXPECT_EQ(s.DateTo, (Date{2026, 12, 17}));
  EXPECT_EQ(s.TargetPrefectures.size(), 47u);
  // The extra parentheses keep the commas of the array from being read as separators of macro
  // arguments.
  EXPECT_EQ((s.ColumnPositions), (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
}

TEST(PrefectureTable, FixedOrder) {
  const auto& table = PrefectureTable();
  EXPECT_EQ(table[0], S("北海道"));
  // Index 12 is prefecture 13 of the standard numbering, which starts at 1 with 北海道.
  EXPECT_EQ(table[12], S("東京都"));
  EXPECT_EQ(table[13], S("神奈川県"));
  EXPECT_EQ(table[46], S("沖縄県"));
}

TEST(DateRange, BothEndsIncluded) {
  ImportSettings s = DefaultImportSettings(Date{2010, 3, 23});
  EXPECT_TRUE(DateInRange(Date{2003, 4, 1}, s));
  EXPECT_TRUE(DateInRange(Date{2010, 3, 23}, s));
  EXPECT_FALSE(DateInRange(Date{2003, 3, 31}, s));
  EXPECT_FALSE(DateInRange(Date{2010, 3, 24}, s));
  s.DateFrom = Date{2011, 1, 1};
  EXPECT_FALSE(DateInRange(Date{2010, 1, 1}, s));  // a reversed range applies nothing
}

TEST(DateRange, DefaultPrefectureDropsThePrefectureOnlyWhenEqual) {
  ImportSettings s = DefaultImportSettings(Date{2010, 1, 1});
  EXPECT_FALSE(SearchWithoutPrefecture(S("長野県"), s));
  s.DefaultPrefecture = S("長野県");
  EXPECT_TRUE(SearchWithoutPrefecture(S("長野県"), s));
  s.DefaultPrefecture = S("長野");
  EXPECT_FALSE(SearchWithoutPrefecture(S("長野県"), s));
}

TEST(ParseDate, AcceptsRealDatesOnly) {
  EXPECT_EQ(ParseDate("2005/09/20"), (Date{2005, 9, 20}));
  EXPECT_EQ(ParseDate("2005/9/2"), (Date{2005, 9, 2}));
  EXPECT_EQ(ParseDate("2004-02-29"), (Date{2004, 2, 29}));
  // 1900 is no leap year, being divisible by 100 but not by 400. Mixed separators, a two-digit
  // year and a three-digit month are refused as well.
  for (const char* bad :
       {"", "2005/13/01", "2005/02/29", "1900/02/29", "2005/9", "2005/09/20x", "05/09/20", "2005/9-20", "abc", "2005/001/01"}) {
    EXPECT_FALSE(ParseDate(bad)) << bad;
  }
  EXPECT_EQ(FormatDate(Date{2003, 4, 1}), "2003/04/01");
}
