// The check of rewritten addresses against today's postal areas: a small index written
// here, and the shipped index with real addresses (current ones, and the wrong results of
// earlier merger lists).

#include <gtest/gtest.h>

#include "engine/postal_check.h"
#include "mergerlist/postal_areas.h"
#include "test_text.h"

using namespace soranix;

namespace {

// The first line carries the edition after its comma, and // lines are skipped. A line with =
// opens a prefecture and one with * a municipality, whose accepted spellings are separated by
// commas. A lone # says that a number may follow the municipality directly. Other lines are areas
// of the municipality above them, so the order of the lines carries the structure.
Result<PostalAreas> SmallIndex() {
  return ParsePostalAreas(SList({
      "POSTAL_AREAS,test",
      "// comment",
      "=東京都",
      "*西東京市",
      "東町",
      "保谷町",
      "*三宅島三宅村,三宅村",
      "=山梨県",
      "*甲斐市",
      "竜王",
      "竜王新町",
      "篠原",
      "=岡山県",
      "*岡山市北区",
      "表町",
      "旭ケ丘",
      "御津野々口",
      "=北海道",
      "*網走郡大空町,大空町",
      "#",
      "東藻琴",
      "=新潟県",
      "*新潟市北区",
      "潟本",
  }));
}

// Comparing names instead of enum values makes a failed check say which result came back. The
// return after the switch is reached only by a value outside the three enumerators.
std::string Name(PostalCheckResult result) {
  switch (result) {
    case PostalCheckResult::Current:
      return "Current";
    case PostalCheckResult::UnknownMunicipality:
      return "UnknownMunicipality";
    case PostalCheckResult::UnknownArea:
      return "UnknownArea";
  }
  return "?";
}

struct Case {
  const char* what;
  const char* address;
  PostalCheckResult expected;
};

}  // namespace

TEST(PostalAreasFile, ReadsPrefecturesMunicipalitiesFormsAndAreas) {
  const Result<PostalAreas> read = SmallIndex();
  ASSERT_TRUE(read.ok()) << read.error();
  const PostalAreas& areas = *read;
  EXPECT_EQ(areas.edition, "test");
  ASSERT_EQ(areas.prefectures.size(), 5u);
  // Index 3 is 北海道, the fourth line with =. Both spellings are kept as forms of one municipality,
  // and the # below it sets the flag without becoming an area.
  const PostalMunicipality& taiki = areas.prefectures[3].municipalities[0];
  EXPECT_EQ(taiki.forms, SList({"網走郡大空町", "大空町"}));
  EXPECT_TRUE(taiki.numberFollows);
  EXPECT_EQ(taiki.areas, SList({"東藻琴"}));
  // 三宅島三宅村 is followed directly by the next prefecture, so its list of areas stays empty. The
  // check below then accepts whatever follows its name.
  EXPECT_TRUE(areas.prefectures[0].municipalities[1].areas.empty());
}

TEST(PostalAreasFile, RefusesLinesOutsideTheirParent) {
  // A municipality needs a prefecture above it, and an area needs a municipality: here the first
  // has no = line and the second no * line. An empty list fails too, as does a file that cannot be
  // opened.
  EXPECT_FALSE(ParsePostalAreas(SList({"H,1", "*湖西市"})).ok());
  EXPECT_FALSE(ParsePostalAreas(SList({"H,1", "=静岡県", "新居"})).ok());
  EXPECT_FALSE(ParsePostalAreas({}).ok());
  EXPECT_FALSE(LoadPostalAreasFrom("/nonexistent/postal_areas.txt").ok());
}

TEST(PostalCheck, SmallIndex) {
  const PostalCheck check(*SmallIndex());
  // The municipality is settled first, with or without its prefecture, then the rest has to begin
  // with one of its areas. What follows the area decides: 竜王新町5 fits the longer area and leaves a
  // number, while 竜王篠原100 leaves another name after 竜王 and is refused. One kana before a number
  // passes as a lot letter, as in ソ1, but ソウ1 goes on as a name. A spelling such as 岡山市 without
  // its ward matches no form, so the result is UnknownMunicipality and not UnknownArea.
  const Case cases[] = {
      {"current, with prefecture", "東京都西東京市東町1-2-3", PostalCheckResult::Current},
      {"current, no prefecture", "西東京市東町1-2-3", PostalCheckResult::Current},
      {"with county", "北海道網走郡大空町東藻琴100", PostalCheckResult::Current},
      {"without county", "北海道大空町東藻琴100", PostalCheckResult::Current},
      {"number right after the municipality", "北海道大空町１００", PostalCheckResult::Current},
      {"island written without the island", "東京都三宅村阿古1", PostalCheckResult::Current},
      {"municipality without areas takes anything", "東京都三宅島三宅村", PostalCheckResult::Current},
      {"longest area", "山梨県甲斐市竜王新町5", PostalCheckResult::Current},
      {"area then lot letter", "山梨県甲斐市篠原甲100", PostalCheckResult::Current},
      {"area then 小字", "山梨県甲斐市篠原字東100", PostalCheckResult::Current},
      {"大字 before the area", "山梨県甲斐市大字篠原100", PostalCheckResult::Current},
      {"ward of a designated city", "岡山県岡山市北区表町1-1", PostalCheckResult::Current},
      {"大字 inside the area", "岡山県岡山市北区御津大字野々口1100", PostalCheckResult::Current},
      {"大字 inside the area, 字 after it", "岡山県岡山市北区御津大字野々口字上1100", PostalCheckResult::Current},
      {"大字 where the area has no former town", "岡山県岡山市北区大字野々口1100", PostalCheckResult::UnknownArea},
      {"ヶ for ケ", "岡山県岡山市北区旭ヶ丘3", PostalCheckResult::Current},
      {"trail byte 0x83 before 本 is not ヶ", "新潟県新潟市北区潟本1", PostalCheckResult::Current},
      {"former name inserted", "東京都西東京市保谷東町1-2-3", PostalCheckResult::UnknownArea},
      {"area that goes on with another name", "山梨県甲斐市竜王篠原100", PostalCheckResult::UnknownArea},
      {"area that goes on with katakana", "山梨県甲斐市篠原ソウ1", PostalCheckResult::UnknownArea},
      {"katakana lot letter", "山梨県甲斐市篠原ソ1", PostalCheckResult::Current},
      {"no area", "東京都西東京市", PostalCheckResult::UnknownArea},
      {"number where areas are needed", "東京都西東京市1-2", PostalCheckResult::UnknownArea},
      {"designated city without its ward", "岡山県岡山市表町1-1", PostalCheckResult::UnknownMunicipality},
      {"municipality lost", "山梨県篠原100", PostalCheckResult::UnknownMunicipality},
      {"municipality of another prefecture", "山梨県西東京市東町1", PostalCheckResult::UnknownMunicipality},
      {"empty", "", PostalCheckResult::UnknownMunicipality},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(check.Check(S(c.address))), Name(c.expected)) << c.what << ": " << c.address;
  }
}

TEST(PostalCheck, FoldsSmallKeAndKaOnlyAsWholeCharacters) {
  // Both small letters become their full-size form, so either spelling of a name compares equal. ヶ
  // is 83 96 in Shift-JIS, which is also the middle of the four bytes of 潟本; a plain byte search
  // would damage that name.
  EXPECT_EQ(FoldPlaceName(S("青ヶ島村ヵ")), S("青ケ島村カ"));
  EXPECT_EQ(FoldPlaceName(S("潟本")), S("潟本"));  // 8A 83 96 7B: no ヶ inside
}

// The addresses of the issue that reported wrong conversions: the current ones, and the
// wrong results the list made of former addresses.
TEST(PostalCheck, ShippedIndexKnowsRealAddresses) {
  const Result<PostalAreas> areas = LoadPostalAreasFrom(SORANIX_POSTAL_AREAS);
  ASSERT_TRUE(areas.ok()) << areas.error();
  const PostalCheck check(*areas);
  // A lower bound, not an exact count: the number of municipalities may change with the edition of
  // the index, while an index that lost a large part of them fails here.
  EXPECT_GT(check.MunicipalityCount(), 1700u);
  // Several refused rows differ from an accepted one by a replacement made inside a longer name.
  // 里多可町 is 里中町 with its 中町 replaced, and 本跡田 is 本耶馬渓町跡田 without 耶馬渓町. Their city is still found,
  // so the result is UnknownArea. 新潟市東556 has lost its ward as well and fails one step earlier.
  // 本郷町 shows that an area counts only under its own ward: it passes in 北区 and not in 大宮区.
  const Case cases[] = {
      {"", "東京都西東京市東町1-2-3", PostalCheckResult::Current},
      {"", "山梨県甲斐市篠原100", PostalCheckResult::Current},
      {"", "山梨県甲斐市竜王1000", PostalCheckResult::Current},
      {"", "新潟県新潟市西蒲区巻甲100", PostalCheckResult::Current},
      {"", "埼玉県さいたま市北区本郷町", PostalCheckResult::Current},
      {"", "山口県山陽小野田市西が迫986", PostalCheckResult::Current},
      {"", "兵庫県西宮市里中町465", PostalCheckResult::Current},
      {"", "大分県中津市本耶馬渓町跡田263", PostalCheckResult::Current},
      {"", "新潟県新潟市北区東栄町556", PostalCheckResult::Current},
      {"", "岡山県岡山市北区旭町160", PostalCheckResult::Current},
      {"", "静岡県湖西市新居町新居1234", PostalCheckResult::Current},
      {"", "北海道網走郡大空町東藻琴末広1", PostalCheckResult::Current},
      {"", "北海道大空町東藻琴末広1", PostalCheckResult::Current},
      {"", "東京都西東京市保谷東町1-2-3", PostalCheckResult::UnknownArea},
      {"", "山梨県甲斐市竜王篠原100", PostalCheckResult::UnknownArea},
      {"", "山梨県甲斐市竜王竜王1000", PostalCheckResult::UnknownArea},
      {"", "山梨県竜王篠原100", PostalCheckResult::UnknownMunicipality},
      {"", "新潟県巻甲100", PostalCheckResult::UnknownMunicipality},
      {"", "新潟県新潟市東556", PostalCheckResult::UnknownMunicipality},
      {"", "岡山県岡山市美咲町160", PostalCheckResult::UnknownMunicipality},
      {"", "山口県山陽山陽小野田市小野田西が迫986", PostalCheckResult::UnknownMunicipality},
      {"", "兵庫県西宮市里多可町465", PostalCheckResult::UnknownArea},
      {"", "大分県中津市本跡田263", PostalCheckResult::UnknownArea},
      {"", "埼玉県さいたま市大宮区本郷町", PostalCheckResult::UnknownArea},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(check.Check(S(c.address))), Name(c.expected)) << c.address;
  }
}

// What addresses write around today's area that the postal data leave out, and the wrong
// places next to them that stay marked.
TEST(PostalCheck, ShippedIndexLetsLabelsLotsAndAzaThrough) {
  const Result<PostalAreas> areas = LoadPostalAreasFrom(SORANIX_POSTAL_AREAS);
  ASSERT_TRUE(areas.ok()) << areas.error();
  const PostalCheck check(*areas);
  // The labels 大字 and 字 may stand between a former town and the rest of the area, so 八尾町大字福島 reads
  // as 八尾町福島. A further name in that place, as in 字宮腰福島, is refused, and so is leaving the former
  // town out. 無番地 can take the place of the lot number after an area but cannot replace the area
  // itself. 大島町1234 and 大島町大島1 both pass because the shorter and the longer name are areas of
  // their own.
  const Case cases[] = {
      {"大字 inside the area after the former town", "岡山県岡山市北区御津大字野々口1100", PostalCheckResult::Current},
      {"the former town dropped", "岡山県岡山市北区大字野々口1100", PostalCheckResult::UnknownArea},
      {"大字 after a kept former town", "富山県富山市八尾町大字福島200", PostalCheckResult::Current},
      {"字 after a kept former town", "富山県富山市八尾町字福島200", PostalCheckResult::Current},
      {"a 字 name before the area", "富山県富山市八尾町字宮腰福島200", PostalCheckResult::UnknownArea},
      {"the kept former town dropped", "富山県富山市大字福島200", PostalCheckResult::UnknownArea},
      {"katakana lot letter", "山梨県甲斐市篠原ソ1", PostalCheckResult::Current},
      {"katakana lot letter and a dash", "山梨県甲斐市篠原ヤ-5", PostalCheckResult::Current},
      {"hiragana lot letter", "山梨県甲斐市篠原は23", PostalCheckResult::Current},
      {"full-width number after the letter", "山梨県甲斐市篠原ぬ１２", PostalCheckResult::Current},
      {"lot letter after a wrong area", "山梨県甲斐市竜王篠原ソ1", PostalCheckResult::UnknownArea},
      {"kana that goes on with a name", "山梨県甲斐市篠原ソウ1", PostalCheckResult::UnknownArea},
      {"字 name after the area", "北海道北見市端野町三区字東1", PostalCheckResult::Current},
      {"字 name and a lot letter", "山梨県甲斐市篠原字東ソ1", PostalCheckResult::Current},
      {"無番地 after the area", "北海道網走郡大空町東藻琴無番地", PostalCheckResult::Current},
      {"無番地 after a 字 name", "山梨県甲斐市篠原字東無番地", PostalCheckResult::Current},
      {"無番地 without an area", "山梨県甲斐市無番地", PostalCheckResult::UnknownArea},
      {"area whose lot follows its name", "長崎県西海市大島町1234", PostalCheckResult::Current},
      {"longer area of the same name", "長崎県西海市大島町大島1", PostalCheckResult::Current},
      {"number right after a municipality with areas", "長崎県西海市1234", PostalCheckResult::UnknownArea},
      {"another area's name", "長崎県西海市大島1", PostalCheckResult::UnknownArea},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(check.Check(S(c.address))), Name(c.expected)) << c.what << ": " << c.address;
  }
}

// Today's addresses offered for a refused one: the area that keeps the old name (with a
// former town before it, or 町 after it), or the merged town's name as today's area.
TEST(PostalCheck, OffersTodaysAreasThatKeepTheOldName) {
  const Result<PostalAreas> areas = LoadPostalAreasFrom(SORANIX_POSTAL_AREAS);
  ASSERT_TRUE(areas.ok()) << areas.error();
  const PostalCheck check(*areas);
  struct Offer {
    const char* what;
    const char* formerTown;
    std::vector<std::string> address;
    std::vector<std::vector<std::string>> expected;
  };
  // An offer keeps the split into three parts and the lot number. 大字鼻毛石 loses its label and gains
  // 町, and 野々口 gets 御津 from the former town put before it. Where the address names no area, the
  // former town itself is tried: 新町 goes in front of 1080, or to the end of the first part when
  // the other two are empty. The last two rows expect no offer, one because no area fits, the
  // other because the municipality is not one of today's.
  const Offer offers[] = {
      {"大字 became 町", "宮城村", {"群馬県前橋市", "大字鼻毛石", "1"}, {{"群馬県前橋市", "鼻毛石町", "1"}}},
      {"in one part", "宮城村", {"群馬県前橋市鼻毛石1", "", ""}, {{"群馬県前橋市鼻毛石町1", "", ""}}},
      {"the former town before the area",
       "御津町",
       {"岡山県岡山市北区", "大字野々口", "1100"},
       {{"岡山県岡山市北区", "御津野々口", "1100"}}},
      {"the merged town is an area", "新町", {"群馬県高崎市", "1080", ""}, {{"群馬県高崎市", "新町1080", ""}}},
      {"at the end of the last part", "新町", {"群馬県高崎市", "", ""}, {{"群馬県高崎市新町", "", ""}}},
      {"the town is an area whose lot follows", "大島町", {"長崎県西海市", "1234", ""}, {{"長崎県西海市", "大島町1234", ""}}},
      {"nothing of today keeps the name", "竜王町", {"山梨県甲斐市竜王篠原100", "", ""}, {}},
      {"no municipality of today", "宮城村", {"群馬県勢多郡宮城村", "鼻毛石", ""}, {}},
  };
  // Reads indexes 0 to 2 without a check, so every address in the table needs three entries, with
  // empty strings for unused parts.
  const auto parts = [](const std::vector<std::string>& utf8) { return AddressParts{S(utf8[0]), S(utf8[1]), S(utf8[2])}; };
  for (const Offer& offer : offers) {
    std::vector<AddressParts> expected;
    for (const auto& address : offer.expected) expected.push_back(parts(address));
    // Whole lists are compared, so an extra offer or a different order fails just like a missing
    // one.
    EXPECT_EQ(check.Candidates(parts(offer.address), S(offer.formerTown), 8), expected) << offer.what;
  }
  // 上越市 has dozens of areas ending with 新田: the offer stops at the limit, in the
  // postal data's order.
  const auto many = check.Candidates({S("新潟県上越市"), S("新田1"), {}}, {}, 3);
  // Stops the test when the list is shorter, since the next line reads its first element.
  ASSERT_EQ(many.size(), 3u);
  // No former town was given, so the match rests on the ending alone: 新田 in the address finds
  // 天野原新田, and the 1 is carried over.
  EXPECT_EQ(many[0], (AddressParts{S("新潟県上越市"), S("天野原新田1"), {}}));
}
