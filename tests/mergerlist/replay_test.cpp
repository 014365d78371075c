// The in-memory record loop that the accuracy check relies on must walk the list as the
// conversion run does: file order, chaining, the date range, the unapplied last record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mergerlist/postal_areas.h"
#include "replay.h"
#include "text/sjis.h"

namespace {

using soranix::sjis::Literal;
using soranix::sjis::ToUtf8;

// Turns the UTF-8 literals into the Shift-JIS lines that Replay takes; Joined goes the other way,
// so the expectations can stay readable.
std::vector<std::string> Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* line : utf8) lines.push_back(Literal(line));
  return lines;
}

std::string Joined(const mergerlist::ReplayRow& row) { return ToUtf8(row.address[0] + row.address[1] + row.address[2]); }

struct Case {
  const char* name;
  std::vector<std::string> lines;
  const char* expected;
};

TEST(Replay, WalksTheListAsTheConversionRunDoes) {
  // Wide enough for the 2005 and 2010 records below; the 2021/03/23 one falls after its end, which
  // is what the second case needs.
  const mergerlist::ReplayRange range{{1999, 4, 1}, {2020, 12, 31}};
  // All cases start from 静岡県浜名郡新居町 + 浜名1. In the first, record one writes 浜名郡甲町新居, and only that
  // text lets record two, which looks for 浜名郡甲町, turn it into 湖西市甲町新居. In the last, the record's
  // empty fifth field drops 新居町 from part 1, and the sub-rule puts it back in front of 浜名 in part
  // 2, so a lost sub-rule would show as 湖西市浜名1.
  const std::vector<Case> cases = {
      {"a later record sees the address an earlier one wrote",
       Lines({"H,1", "静岡県,浜名郡,新居町,浜名郡,甲町新居,2005/01/01", "静岡県,浜名郡,甲町,湖西市,甲町,2010/01/01", "以上,,"}),
       "静岡県湖西市甲町新居浜名1"},
      {"records outside the date range are skipped", Lines({"H,1", "静岡県,浜名郡,新居町,湖西市,新居町,2021/03/23", "以上,,"}),
       "静岡県浜名郡新居町浜名1"},
      {"the last record with no line after it is never applied", Lines({"H,1", "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23"}),
       "静岡県浜名郡新居町浜名1"},
      {"a row of another prefecture is not a candidate", Lines({"H,1", "愛知県,浜名郡,新居町,湖西市,新居町,2010/03/23", "以上,,"}),
       "静岡県浜名郡新居町浜名1"},
      {"comments and blank lines between a record and its sub-rules change nothing",
       Lines({"H,1", "静岡県,浜名郡,新居町,湖西市,,2010/03/23", "// note", "", "#,浜名,新居町浜名", "以上,,"}),
       "静岡県湖西市新居町浜名1"},
  };
  for (const Case& c : cases) {
    std::vector<mergerlist::ReplayRow> rows(1);
    // Replay rewrites the rows in place, so each case needs a fresh one.
    rows[0].address = {Literal("静岡県浜名郡新居町"), Literal("浜名1"), ""};
    // The returned text is the error message; empty means the whole list was walked.
    EXPECT_EQ(mergerlist::Replay(c.lines, range, rows), "") << c.name;
    EXPECT_EQ(Joined(rows[0]), c.expected) << c.name;
  }
}

TEST(Replay, KeepsTheAlternativesASubRuleOffers) {
  // Both sub-rules match 横越. The first decides the address the row carries on with, and the
  // choices are kept in their list order, so 江南区 is offered second.
  const auto lines = Lines({"H,1", "新潟県,中蒲原郡,横越町,新潟市,,2005/03/21", "#,横越,北区横越", "#,横越,江南区横越", "以上,,"});
  std::vector<mergerlist::ReplayRow> rows(1);
  rows[0].address = {Literal("新潟県中蒲原郡横越町"), Literal("横越1"), ""};
  ASSERT_EQ(mergerlist::Replay(lines, {{1999, 4, 1}, {2020, 1, 1}}, rows), "");
  EXPECT_EQ(Joined(rows[0]), "新潟県新潟市北区横越1");
  ASSERT_EQ(rows[0].offered.size(), 2u);
  EXPECT_EQ(ToUtf8(rows[0].offered[1]), "新潟県新潟市江南区横越1");
}

TEST(Replay, ReportsAMalformedRecord) {
  std::vector<mergerlist::ReplayRow> rows(1);
  // February 30 has the right form but is no day of the calendar, so the record is refused instead
  // of being skipped as out of range.
  const auto lines = Lines({"H,1", "静岡県,浜名郡,新居町,湖西市,新居町,2010/02/30", "以上,,"});
  EXPECT_NE(mergerlist::Replay(lines, {{1999, 4, 1}, {2020, 1, 1}}, rows), "");
}

}  // namespace

// After the replay the rows go through the converter's own review: the same verdict, and
// today's addresses offered as the run offers them.
TEST(Replay, ReviewsTheRowsAsTheConverterDoes) {
  // The index knows 鼻毛石町 in 前橋市 but not the older spelling 鼻毛石, which separates row 0 from row 1.
  const soranix::PostalCheck postal(*soranix::ParsePostalAreas(Lines({"POSTAL_AREAS,test", "=群馬県", "*前橋市", "鼻毛石町"})));
  const auto lines = Lines({"H,1", "群馬県,勢多郡,宮城村,前橋市,,2004/12/05,#B", "以上,,"});
  std::vector<mergerlist::ReplayRow> rows(3);
  rows[0].address = {Literal("群馬県勢多郡宮城村"), Literal("大字鼻毛石1"), ""};
  rows[1].address = {Literal("群馬県勢多郡宮城村"), Literal("大字鼻毛石町1"), ""};
  rows[2].address = {Literal("群馬県前橋市"), Literal("鼻毛石1"), ""};  // no record lists it
  ASSERT_EQ(mergerlist::Replay(lines, {{1999, 4, 1}, {2020, 1, 1}}, rows), "");
  // Needs the rows as Replay left them, since the verdict is about the address each row ended
  // with.
  mergerlist::ReviewReplayed(postal, rows);

  EXPECT_EQ(rows[0].postalCheck, soranix::PostalCheckResult::UnknownArea);
  std::vector<std::string> offered;
  for (const std::string& address : rows[0].offered) offered.push_back(ToUtf8(address));
  // The row's own address comes first, then the one the index knows.
  EXPECT_EQ(offered, (std::vector<std::string>{"群馬県前橋市鼻毛石1", "群馬県前橋市鼻毛石町1"}));
  EXPECT_EQ(Joined(rows[0]), "群馬県前橋市鼻毛石1");
  EXPECT_EQ(rows[1].postalCheck, soranix::PostalCheckResult::Current);
  EXPECT_TRUE(rows[1].offered.empty());
  // Row 2 spells the very address row 0 is refused for, yet it stays Current and gets no offers,
  // because no record changed it.
  EXPECT_EQ(rows[2].postalCheck, soranix::PostalCheckResult::Current);
  EXPECT_TRUE(rows[2].offered.empty());
}
