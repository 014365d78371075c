/*
 * Checks how a merger record turns an old address into a new one, in two stages. ApplyRecord
 * rewrites the names in the three address parts, or yields no row, and records in the CandidateRow
 * how far the rewritten text reaches. ApplySubRules then changes those rows in place, working from
 * that point on, so it must run second. Offsets are byte counts in the text S() makes, where a
 * Japanese character takes two bytes and an ASCII one takes one.
 */
#include "engine/rewrite.h"

#include <gtest/gtest.h>

#include "test_text.h"
#include "text/comma_text.h"

using namespace soranix;

namespace {

MergerRecord Record(const std::string& utf8Line) {
  // S() converts the line before it is split, so the record's names and the addresses from Row are
  // in the same encoding and can match. The helper returns a value, which rules out ASSERT_TRUE,
  // so a line given here has to parse.
  auto parsed = ParseMergerRecord(SplitCommaText(S(utf8Line)), 1);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return *parsed;
}

RowInput Row(const std::string& a1, const std::string& a2 = "", const std::string& a3 = "") {
  // The line index 7 is arbitrary, but WorkedExampleOne expects it back in the result.
  return RowInput{7, S("山田"), {S(a1), S(a2), S(a3)}};
}

AddressParts Parts(const std::string& a1, const std::string& a2 = "", const std::string& a3 = "") { return {S(a1), S(a2), S(a3)}; }

}  // namespace

TEST(ReplaceFirst, ReplacesTheFirstMatchAfterTheOffset) {
  std::size_t offset = 4;
  bool changed = false;
  // The search starts at byte 4, past the 字 at byte 2, and finds the one at byte 8. The offset
  // becomes the match position plus the replacement's length, here 8 + 0.
  EXPECT_EQ(ReplaceFirst(S("字"), "", S("大字中野字上"), offset, changed), S("大字中野上"));
  EXPECT_EQ(offset, 8u);
  EXPECT_TRUE(changed);

  offset = 2;
  // A match exactly at the offset counts.
  EXPECT_EQ(ReplaceFirst(S("字"), "", S("大字中野字上"), offset, changed), S("大中野字上"));
  EXPECT_EQ(offset, 2u);

  offset = 0;
  EXPECT_EQ(ReplaceFirst(S("大字"), "", S("大字中野"), offset, changed), S("中野"));
  EXPECT_EQ(offset, 0u);

  offset = 2;
  // The only match lies before the offset, so the text and offset stay, and changed, still true
  // from the call above, is set back to false.
  EXPECT_EQ(ReplaceFirst(S("北山郡"), S("東原市"), S("北山郡南川町"), offset, changed), S("北山郡南川町"));
  EXPECT_FALSE(changed);
  EXPECT_EQ(offset, 2u);
}

TEST(ReplaceFirst, EmptyFindOrOffsetPastTheEndChangesNothing) {
  std::size_t offset = 3;
  // Starts as true to show that a call without a match clears it.
  bool changed = true;
  EXPECT_EQ(ReplaceFirst("", "x", "abc", offset, changed), "abc");
  EXPECT_FALSE(changed);
  offset = 3;
  EXPECT_EQ(ReplaceFirst("c", "x", "abc", offset, changed), "abc");
  EXPECT_EQ(offset, 3u);
  offset = 99;
  EXPECT_EQ(ReplaceFirst("c", "x", "abc", offset, changed), "abc");
  EXPECT_EQ(offset, 99u);
}

TEST(ReplaceInFirstPart, ChangesOnlyTheFirstPartHoldingTheText) {
  AddressParts parts = Parts("a", "xb", "b");
  PartOffsets offsets{0, 0, 0};
  EXPECT_TRUE(ReplaceInFirstPart("b", "c", parts, offsets));
  EXPECT_EQ(parts, (AddressParts{"a", "xc", "b"}));
  // Match at byte 1 plus one byte of replacement gives 2. The third part also holds "b" but is not
  // reached.
  EXPECT_EQ(offsets, (PartOffsets{0, 2, 0}));
  EXPECT_FALSE(ReplaceInFirstPart("z", "c", parts, offsets));
}

TEST(ApplyRecord, WorkedExampleOne) {
  const auto row =
      ApplyRecord(Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B"), Row("長野県北山郡南川町", "大字中野字上野12"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->NewAddress, Parts("長野県東原市南川町", "中野字上野12"));
  EXPECT_EQ(row->OldAddress, Parts("長野県北山郡南川町", "大字中野字上野12"));
  // 長野県東原市南川町 is nine characters, so 18 bytes. Deleting 大字 in the second part leaves that part's
  // offset at 0.
  EXPECT_EQ(row->EndPos, (PartOffsets{18, 0, 0}));
  // Parts are numbered from 1 here; 0 means that no part counts as changed.
  EXPECT_EQ(row->FirstChangedPart, 1);
  EXPECT_EQ(row->FirstChangedPos, 18u);
  EXPECT_EQ(row->LineIndex, 7);
  EXPECT_FALSE(row->Alternatives);
}

TEST(ApplyRecord, AlreadyConvertedRowsAreLeftOut) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B");
  // 南川町 could still match as an old name; the new names already standing in the address are what
  // leave the row out.
  EXPECT_FALSE(ApplyRecord(record, Row("長野県東原市南川町中野1")));
  // The parts are joined without a separator, so a name split across two parts counts.
  EXPECT_FALSE(ApplyRecord(record, Row("長野県東原", "市南川町中野1")));
  // A record whose new names equal its old names never excludes a row here.
  EXPECT_TRUE(ApplyRecord(Record("長野県,北山郡,南川町,北山郡,南川町,2005/09/20"), Row("長野県北山郡南川町")));
}

TEST(ApplyRecord, ExclusionWordsInAnyPart) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,,,,除外");
  EXPECT_FALSE(ApplyRecord(record, Row("長野県北山郡南川町", "", "除外ビル")));
  EXPECT_TRUE(ApplyRecord(record, Row("長野県北山郡南川町", "", "ビル")));  // the empty word excludes nothing
}

TEST(ApplyRecord, SecondNameIsLookedForAfterTheFirst) {
  // OldName1 in part 2, OldName2 in part 1 before it: part 1 is searched from its start.
  const auto row = ApplyRecord(Record("長野県,北山郡,南川町,東原市,南川,2005/09/20"), Row("南川町", "北山郡"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->NewAddress, Parts("南川", "東原市"));
  // The lowest-numbered part with a nonzero offset is reported: part 1, where 南川 ends at byte 4,
  // although part 2 was changed too.
  EXPECT_EQ(row->FirstChangedPart, 1);
  EXPECT_EQ(row->FirstChangedPos, 4u);
}

TEST(ApplyRecord, DeletionAtTheStartDoesNotCountAsAChange) {
  // 富士郡 is not in the address, yet finding the second old name is enough for a row. Its empty
  // replacement at byte 0 leaves the offset at 0, which reads as no change.
  const auto row = ApplyRecord(Record("静岡県,富士郡,芝川町,富士宮市,,2010/03/23"), Row("静岡県", "芝川町内房1"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->NewAddress, Parts("静岡県", "内房1"));
  EXPECT_EQ(row->FirstChangedPart, 0);
  EXPECT_EQ(row->FirstChangedPos, 0u);
}

TEST(ApplyRecord, NewPrefectureAndLabelRules) {
  auto row =
      ApplyRecord(Record("長野県,木曽郡,山口村,中津川市,山口,2005/02/13,#C,岐阜県"), Row("長野県木曽郡山口村大字神坂字馬籠1"));
  ASSERT_TRUE(row);
  // "#C" takes out both 大字 and 字, while "#D" below takes out just the first 字, even the one within
  // 大字. The unknown "#X" leaves the labels alone.
  EXPECT_EQ(row->NewAddress[0], S("岐阜県中津川市山口神坂馬籠1"));
  row = ApplyRecord(Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,#D"), Row("長野県北山郡南川町大字中野字上"));
  EXPECT_EQ(row->NewAddress[0], S("長野県東原市南川町大中野字上"));
  row = ApplyRecord(Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,#X"), Row("長野県北山郡南川町大字中野"));
  EXPECT_EQ(row->NewAddress[0], S("長野県東原市南川町大字中野"));
}

TEST(ApplyRecord, EndOffsetsFollowADeletionBeforeThem) {
  // "#D" deletes the first 字 of the address, here inside the county's name, before the end offset.
  const auto row = ApplyRecord(Record("長野県,字1郡,南川町,東原市,南1町,2005/09/20,#D"), Row("長野県字1郡南川町中野"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->NewAddress[0], S("長野県東原市南1町中野"));
  // That is 17 bytes: six each for 長野県 and 東原市, five for 南1町 with its ASCII digit.
  EXPECT_EQ(row->EndPos[0], S("長野県東原市南1町").size());
  EXPECT_EQ(row->FirstChangedPos, S("長野県東原市南1町").size());
}

TEST(ApplySubRules, WorkedExampleTwoGivesAlternatives) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町", "大字中野字上野12"))};
  EXPECT_EQ(ApplySubRules(SList({"#D,中野,中野町", "#D,中野,南川中野"}), rows).error(), "");
  EXPECT_EQ(rows[0].NewAddress, Parts("長野県東原市南川町", "中野町上野12"));
  ASSERT_TRUE(rows[0].Alternatives);
  // Both sub-rules start from the same address, 中野字上野12, not from each other's result. The first
  // one stays applied, and each alternative is the three parts joined by commas, hence the
  // trailing comma for the empty third part.
  EXPECT_EQ(*rows[0].Alternatives, SList({"長野県東原市南川町,中野町上野12,", "長野県東原市南川町,南川中野上野12,"}));
  EXPECT_TRUE(rows[0].SubRuleApplied);
}

TEST(ApplySubRules, WorkedExampleThreeInsertsAfterTheNames) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川,2006/01/10");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町大字中野1"))};
  // 長野県東原市南川 is 16 bytes. A sub-rule with an empty place name inserts its text at this position.
  EXPECT_EQ(rows[0].FirstChangedPos, 16u);
  EXPECT_EQ(ApplySubRules({S("#,,区")}, rows).error(), "");
  EXPECT_EQ(rows[0].NewAddress[0], S("長野県東原市南川区大字中野1"));
}

TEST(ApplySubRules, ExclusionWordPassesTheRowToTheNextSubRule) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町中野団地1")),
                                 *ApplyRecord(record, Row("長野県北山郡南川町中野2"))};
  EXPECT_EQ(ApplySubRules(SList({"#,中野,中野町,,団地", "#,中野,中野台"}), rows).error(), "");
  EXPECT_EQ(rows[0].NewAddress[0], S("長野県東原市南川町中野台団地1"));
  EXPECT_EQ(rows[1].NewAddress[0], S("長野県東原市南川町中野町2"));
  // One fitting sub-rule gives no choice, so no alternatives are listed.
  EXPECT_FALSE(rows[0].Alternatives);
}

TEST(ApplySubRules, PlaceNameIsLookedForOnlyAfterTheRewrittenNames) {
  const MergerRecord record = Record("長野県,北山郡,中野町,東原市,中野,2005/09/20");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡中野町上野"))};
  EXPECT_EQ(ApplySubRules(SList({"#,中野,X"}), rows).error(), "");
  // The 中野 that the record itself wrote ends at byte 16, where the search begins, so it is not
  // matched. A sub-rule that finds nothing is no error.
  EXPECT_EQ(rows[0].NewAddress[0], S("長野県東原市中野上野"));
  EXPECT_FALSE(rows[0].SubRuleApplied);
}

TEST(ApplySubRules, AlternativesStayWhenTheRowEndsUnchanged) {
  const MergerRecord record = Record("長野県,北山郡,南川町,北山郡,南川町,2005/09/20");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町中野"))};
  EXPECT_EQ(ApplySubRules(SList({"#,中野,中野", "#,中野,西中野"}), rows).error(), "");
  // The first sub-rule replaces 中野 with itself, so the address ends as it began, but 西中野 must
  // remain on offer.
  EXPECT_EQ(rows[0].NewAddress, rows[0].OldAddress);
  ASSERT_TRUE(rows[0].Alternatives);
  EXPECT_EQ(rows[0].Alternatives->size(), 2u);
}

TEST(ApplySubRules, ShortSubRuleFailsOnlyWhenTriedOnARow) {
  std::vector<CandidateRow> none;
  // With no rows the malformed sub-rule is never split or judged; with one, the error quotes it.
  EXPECT_TRUE(ApplySubRules({"#B,x"}, none).ok());
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川町,2005/09/20");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町"))};
  EXPECT_NE(ApplySubRules({"#B,x"}, rows).error().find("#B,x"), std::string::npos);
}

TEST(RemoveDoubledName, DeletesTheFirstOfTwo) {
  CandidateRow row;
  row.NewAddress = Parts("長野県", "東原市南川南川", "南川");
  RemoveDoubledName(row, S("南川"));
  EXPECT_EQ(row.NewAddress, Parts("長野県", "東原市南川", "南川"));
  RemoveDoubledName(row, S("南川"));
  // A second call changes nothing: the remaining pair is split between two parts, and only a
  // repeat inside one part counts as doubled.
  EXPECT_EQ(row.NewAddress, Parts("長野県", "東原市南川", "南川"));
  RemoveDoubledName(row, "");
  EXPECT_EQ(row.NewAddress, Parts("長野県", "東原市南川", "南川"));
}

TEST(ApplySubRules, MarkerEDeletesTheDoubledNameThenTheLabels) {
  const MergerRecord record = Record("長野県,北山郡,南川町,東原市,南川,2005/09/20");
  std::vector<CandidateRow> rows{*ApplyRecord(record, Row("長野県北山郡南川町南川大字中野字上1"))};
  EXPECT_EQ(rows[0].NewAddress[0], S("長野県東原市南川南川大字中野字上1"));
  EXPECT_EQ(ApplySubRules(SList({"#E,南川,南川"}), rows).error(), "");
  // 南川 after the names is replaced by itself, one of the two adjoining 南川 goes, then 大字 and 字 are
  // both removed.
  EXPECT_EQ(rows[0].NewAddress[0], S("長野県東原市南川中野上1"));
}
