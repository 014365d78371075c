// Working through the results: filters and their counts, the search, the sort orders, the
// check state, and what an edit does to a row's mark and reason.

#include "results/review.h"

#include <gtest/gtest.h>

#include "mergerlist/postal_areas.h"
#include "test_text.h"

using namespace soranix;

namespace {

ConversionResult Row(long line, ResultMark mark, const AddressParts& newParts = {}) {
  ConversionResult r;
  r.LineIndex = line;
  r.Mark = mark;
  r.NewAddress = newParts;
  return r;
}

PostalCheck SmallCheck() {
  static const Result<PostalAreas> areas = ParsePostalAreas(SList({
      "POSTAL_AREAS,test",
      "=群馬県",
      "*前橋市",
      "鼻毛石町",
      "富士見町原之郷",
      "=山梨県",
      "*甲斐市",
      "竜王",
      "篠原",
  }));
  return PostalCheck(*areas);
}

}  // namespace

TEST(Review, NextWarningStopsAtMarkedRowsNotYetChecked) {
  ConversionResult marked = Row(1, ResultMark::rmNotCurrentAddress);
  EXPECT_TRUE(NeedsReview(marked));
  marked.Checked = true;
  EXPECT_FALSE(NeedsReview(marked));
  EXPECT_FALSE(NeedsReview(Row(1, ResultMark::rmNone)));
}

TEST(Review, EveryFilterKeepsItsRowsAndCountsThem) {
  ResultsList list;
  list.Append(Row(1, ResultMark::rmNone));
  list.Append(Row(2, ResultMark::rmNotCurrentAddress));
  ConversionResult checked = Row(3, ResultMark::rmNotCurrentAddress);
  checked.Checked = true;
  list.Append(checked);
  list.Append(Row(4, ResultMark::rmHasAlternatives));
  list.Append(Row(5, ResultMark::rmOldNameMissing));
  list.Append(Row(6, ResultMark::rmTooLong));
  list.Append(Row(7, ResultMark::rmNotShiftJis));
  ConversionResult edited = Row(8, ResultMark::rmNone);
  edited.Edited = true;
  list.Append(edited);

  const FilterCounts counts = CountFilters(list);
  const std::pair<ResultFilter, std::size_t> expected[] = {
      {ResultFilter::All, 8},           {ResultFilter::NotCurrent, 2},
      {ResultFilter::Alternatives, 1},  {ResultFilter::OldNameMissing, 1},
      {ResultFilter::LeftUnchanged, 2}, {ResultFilter::Edited, 1},
      {ResultFilter::Unchecked, 5},  // the marked rows but the checked one
  };
  for (const auto& [filter, count] : expected) {
    EXPECT_EQ(counts[static_cast<std::size_t>(filter)], count) << static_cast<int>(filter);
  }
  EXPECT_TRUE(FilterAccepts(ResultFilter::NotCurrent, list.At(2)));
  EXPECT_FALSE(FilterAccepts(ResultFilter::Unchecked, list.At(2)));
  EXPECT_EQ(CountFilters(ResultsList{}), FilterCounts{});
}

TEST(Review, SearchLooksInTheOldAndTheNewAddressWrittenTogether) {
  ConversionResult row;
  row.OldAddress = {S("山梨県中巨摩郡竜王町"), S("篠原"), S("100")};
  row.NewAddress = {S("山梨県甲斐市"), S("竜王篠原"), S("100")};
  row.Name = S("鈴木");
  const struct {
    const char* text;
    bool found;
  } cases[] = {
      {"竜王町", true},      // old only
      {"甲斐市竜王", true},  // new, over two parts
      {"町篠原1", true},     // old, over three parts
      {"", true},            // no search
      {"鈴木", false},       // the name is not an address
      {"甲府市", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressSearch(S(c.text)).Matches(row), c.found) << c.text;

  // ヶ and ケ are one; a match never starts on a trail byte (能 ends in 0x5C, 表 in 0x5C too).
  row.NewAddress = {S("岡山県岡山市北区"), S("旭ヶ丘"), S("能")};
  EXPECT_TRUE(AddressSearch(S("旭ケ丘")).Matches(row));
  row.NewAddress = {S("表"), "", ""};
  EXPECT_FALSE(AddressSearch("\\").Matches(row));
  EXPECT_TRUE(AddressSearch().Empty());
}

TEST(Review, SortOrdersOfTheColumns) {
  ConversionResult a = Row(9, ResultMark::rmNone, {S("静岡県湖西市"), S("新居町"), "1"});
  ConversionResult b = Row(10, ResultMark::rmNotCurrentAddress, {S("静岡県湖西市"), S("新居町"), "2"});
  a.MergerDate = "2010/03/23";
  b.MergerDate = "2005/9/1";  // not the list's own writing: read as a date
  a.OldAddress = {S("静岡県浜名郡新居町"), "", ""};
  b.OldAddress = {S("静岡県浜名郡新居町"), "", ""};
  EXPECT_LT(CompareForColumn(a, b, 0), 0);  // 9 before 10, as numbers
  EXPECT_GT(CompareForColumn(a, b, 8), 0);  // 2005 before 2010
  EXPECT_LT(CompareForColumn(a, b, 6), 0);  // the part ties: the whole address decides
  EXPECT_EQ(CompareForColumn(a, b, 2), 0);  // equal: the caller keeps the list's order
  EXPECT_GT(CompareForColumn(a, b, 9), 0);  // ？ before no mark

  // Marks: ？ ！ ▽ × none; among equal marks the unchecked first.
  const ResultMark order[] = {ResultMark::rmNotCurrentAddress, ResultMark::rmOldNameMissing, ResultMark::rmHasAlternatives,
                              ResultMark::rmTooLong, ResultMark::rmNone};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_LT(CompareForColumn(Row(1, order[i]), Row(1, order[i + 1]), 9), 0) << i;
  }
  ConversionResult checked = Row(1, ResultMark::rmNotCurrentAddress);
  checked.Checked = true;
  EXPECT_LT(CompareForColumn(Row(2, ResultMark::rmNotCurrentAddress), checked, 9), 0);
}

TEST(Review, OnlyTheLastResultOfALineIsItsLast) {
  ResultsList list;
  list.Append(Row(4, ResultMark::rmNone));
  list.Append(Row(5, ResultMark::rmNone));
  list.Append(Row(4, ResultMark::rmNone));
  EXPECT_FALSE(IsLastOfLine(list, 0));
  EXPECT_TRUE(IsLastOfLine(list, 1));
  EXPECT_TRUE(IsLastOfLine(list, 2));
  EXPECT_FALSE(IsLastOfLine(list, 3));
}

// The mark a row had before the postal check comes back when its address is today's again.
TEST(Review, APostalCheckMarkComesAndGoes) {
  ConversionResult row = Row(1, ResultMark::rmOldNameMissing);
  SetAddressCheck(row, PostalCheckResult::UnknownArea);
  EXPECT_EQ(row.Mark, ResultMark::rmNotCurrentAddress);
  SetAddressCheck(row, PostalCheckResult::UnknownMunicipality);  // ？ again keeps the mark before it
  SetAddressCheck(row, PostalCheckResult::Current);
  EXPECT_EQ(row.Mark, ResultMark::rmOldNameMissing);
  EXPECT_EQ(row.AddressCheck, PostalCheckResult::Current);

  ConversionResult offering = Row(1, ResultMark::rmHasAlternatives);
  SetAddressCheck(offering, PostalCheckResult::UnknownArea);
  EXPECT_EQ(offering.Mark, ResultMark::rmHasAlternatives);
  ConversionResult unchanged = Row(1, ResultMark::rmTooLong);
  SetAddressCheck(unchanged, PostalCheckResult::UnknownArea);
  EXPECT_EQ(unchanged.Mark, ResultMark::rmTooLong);
  EXPECT_EQ(unchanged.AddressCheck, PostalCheckResult::Current);
}

TEST(Review, AnEditChecksTheAddressAgainAndARightOneTakesTheMarkOff) {
  const PostalCheck check = SmallCheck();
  ConversionResult row = Row(1, ResultMark::rmNone, {S("群馬県前橋市"), S("鼻毛石1"), ""});
  row.OldAddress = {S("群馬県勢多郡宮城村"), S("大字鼻毛石1"), ""};
  SetAddressCheck(row, check.Check(row.NewAddress[0] + row.NewAddress[1]));
  OfferTodaysAddresses(row, check.Candidates(row.NewAddress, "", kTodaysAddressLimit));
  ASSERT_EQ(row.Mark, ResultMark::rmNotCurrentAddress);
  ASSERT_EQ(row.Alternatives, (std::vector<std::string>{S("群馬県前橋市,鼻毛石1,"), S("群馬県前橋市,鼻毛石町1,")}));

  // The candidate: today's address, no mark, no reason, checked and edited.
  const ConversionResult picked = EditedRow(row, *AlternativeParts(S("群馬県前橋市,鼻毛石町1,")), &check, true);
  EXPECT_EQ(picked.NewAddress[1], S("鼻毛石町1"));
  EXPECT_EQ(picked.Mark, ResultMark::rmNone);
  EXPECT_EQ(picked.AddressCheck, PostalCheckResult::Current);
  EXPECT_EQ(MarkReason(picked), "");
  EXPECT_TRUE(picked.Checked);
  EXPECT_TRUE(picked.Edited);
  EXPECT_EQ(picked.Alternatives, row.Alternatives);  // the user may still change his mind

  // A wrong edit keeps the mark and waits for review.
  const ConversionResult typo = EditedRow(row, {S("群馬県前橋市"), S("鼻毛岩町1"), ""}, &check, true);
  EXPECT_EQ(typo.Mark, ResultMark::rmNotCurrentAddress);
  EXPECT_FALSE(typo.Checked);
  EXPECT_TRUE(typo.Edited);

  // An earlier result of its line is not checked (the run checked the line's last one).
  const ConversionResult earlier = EditedRow(row, *AlternativeParts(S("群馬県前橋市,鼻毛石町1,")), &check, false);
  EXPECT_EQ(earlier.Mark, ResultMark::rmNotCurrentAddress);
  // Without the postal data nothing is judged either.
  EXPECT_EQ(EditedRow(row, *AlternativeParts(S("群馬県前橋市,鼻毛石町1,")), nullptr, true).Mark, ResultMark::rmNotCurrentAddress);

  // OK on the same address is no edit, but the user has looked at the row.
  ConversionResult plain = Row(1, ResultMark::rmOldNameMissing, {S("山梨県甲斐市"), S("竜王"), ""});
  const ConversionResult same = EditedRow(plain, plain.NewAddress, &check, true);
  EXPECT_FALSE(same.Edited);
  EXPECT_TRUE(same.Checked);
  EXPECT_EQ(same.Mark, ResultMark::rmOldNameMissing);

  // A typed address that is not today's marks a row that was fine, and offers today's forms.
  const ConversionResult wrong = EditedRow(plain, {S("山梨県甲斐市"), S("竜王篠原"), ""}, &check, true);
  EXPECT_EQ(wrong.Mark, ResultMark::rmNotCurrentAddress);
  EXPECT_EQ(wrong.AddressCheck, PostalCheckResult::UnknownArea);
  EXPECT_EQ(EditedRow(wrong, plain.NewAddress, &check, true).Mark, ResultMark::rmOldNameMissing);
}
