#include "results/results_list.h"

#include <gtest/gtest.h>

#include <tuple>

#include "test_text.h"

using namespace soranix;

namespace {

ConversionResult Listed(ResultMark mark, const AddressParts& oldParts, const AddressParts& newParts) {
  ConversionResult r;
  r.Mark = mark;
  r.OldAddress = oldParts;
  r.NewAddress = newParts;
  return r;
}

}  // namespace

TEST(ResultMarks, AlternativesFirstThenAMissingOldName) {
  const AddressParts old{S("長野県北山郡"), S("南川町"), ""};
  EXPECT_EQ(MarkFor(true, S("西郡"), old), ResultMark::rmHasAlternatives);
  EXPECT_EQ(MarkFor(false, S("西郡"), old), ResultMark::rmOldNameMissing);
  EXPECT_EQ(MarkFor(false, S("北山郡"), old), ResultMark::rmNone);
  EXPECT_EQ(MarkFor(false, S("郡南"), old), ResultMark::rmNone);  // found across two parts
  EXPECT_EQ(MarkFor(false, "", old), ResultMark::rmNone);
}

TEST(CellStyles, BackgroundsAndBlueBoldByColumnAndMark) {
  const AddressParts old{"a", "b", "c"};
  const AddressParts changedTwo{"a", "X", "c"};
  struct Case {
    ResultMark mark;
    int column;
    Rgb background;
    bool blueBold;
  };
  const Case cases[] = {
      {ResultMark::rmNone, 0, {255, 255, 255}, false},
      {ResultMark::rmNone, 3, {255, 240, 255}, false},
      {ResultMark::rmNone, 5, {240, 255, 255}, false},
      {ResultMark::rmNone, 6, {240, 255, 255}, true},
      {ResultMark::rmNone, 8, {255, 255, 255}, false},
      {ResultMark::rmHasAlternatives, 1, {221, 255, 221}, false},
      {ResultMark::rmHasAlternatives, 2, {221, 240, 221}, false},
      {ResultMark::rmHasAlternatives, 7, {206, 255, 221}, false},
      {ResultMark::rmOldNameMissing, 8, {221, 223, 253}, false},
      {ResultMark::rmOldNameMissing, 4, {221, 208, 253}, false},
      {ResultMark::rmOldNameMissing, 6, {206, 223, 253}, true},
      // A new address that is not today's is a warning too, tinted as one.
      {ResultMark::rmNotCurrentAddress, 9, {221, 223, 253}, false},
      {ResultMark::rmNotCurrentAddress, 3, {221, 208, 253}, false},
      {ResultMark::rmNotCurrentAddress, 5, {206, 223, 253}, false},
  };
  for (const Case& c : cases) {
    const CellStyle style = CellStyleFor(Listed(c.mark, old, changedTwo), c.column);
    EXPECT_EQ(style.background, c.background) << "column " << c.column;
    EXPECT_EQ(style.blueBold, c.blueBold) << "column " << c.column;
  }
}

TEST(ResultsList, EditAlternativeAndExclude) {
  ResultsList list;
  std::vector<std::string> events;
  list.SetObserver({[&] { events.push_back("reset"); }, [&](std::size_t i) { events.push_back("append " + std::to_string(i)); },
                    [&](std::size_t i) { events.push_back("change " + std::to_string(i)); },
                    [&](std::size_t i) { events.push_back("remove " + std::to_string(i)); },
                    [&](std::size_t i) { events.push_back("insert " + std::to_string(i)); }});
  ConversionResult r = Listed(ResultMark::rmHasAlternatives, {"a", "b", "c"}, {"A", "b", "c"});
  r.Alternatives = std::vector<std::string>{"A,b,c", "B,b,"};
  list.Append(r);
  list.Append(Listed(ResultMark::rmNone, {"x", "", ""}, {"y", "", ""}));

  EXPECT_TRUE(list.ApplyAlternative(0, "B,b,"));
  EXPECT_EQ(list.At(0).NewAddress, (AddressParts{"B", "b", ""}));
  EXPECT_TRUE(list.ApplyAlternative(0, "P,Q"));
  EXPECT_EQ(list.At(0).NewAddress, (AddressParts{"P", "Q", ""}));
  EXPECT_FALSE(list.ApplyAlternative(0, "only"));
  EXPECT_EQ(list.At(0).Mark, ResultMark::rmHasAlternatives);

  const ConversionResult excluded = list.At(0);
  list.Exclude(0);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.At(0).NewAddress[0], "y");
  // Undo puts the row back at its place, alternatives and all.
  list.Insert(0, excluded);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(0).Alternatives, excluded.Alternatives);
  EXPECT_EQ(list.At(1).NewAddress[0], "y");
  list.Source().loaded = FileFingerprint{1, 2, 3};
  list.Reset();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Source().loaded);  // the rows' file goes with them
  EXPECT_EQ(events, (std::vector<std::string>{"append 0", "append 1", "change 0", "change 0", "remove 0", "insert 0", "reset"}));
}

TEST(ResultsList, EditChoicesAreDistinctValuesInFirstOrder) {
  ConversionResult r;
  r.Alternatives = std::vector<std::string>{"A,x,1", "A,y,1", "B,y,2"};
  const auto choices = AlternativeChoices(r);
  EXPECT_EQ(choices[0], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(choices[1], (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(choices[2], (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(AlternativeChoices(ConversionResult{})[0].empty());
}

// A row whose new address is not today's keeps its mark and gets today's addresses as its
// alternatives, its own address first; a row that offers alternatives already keeps them.
TEST(ResultsList, OffersTodaysAddressesForARowThatIsNotCurrent) {
  ResultsList list;
  std::vector<std::string> events;
  list.SetObserver({{}, {}, [&](std::size_t i) { events.push_back("change " + std::to_string(i)); }, {}, {}});
  const AddressParts old{S("群馬県勢多郡宮城村"), S("大字鼻毛石"), S("1")};
  list.Append(Listed(ResultMark::rmNone, old, {S("群馬県前橋市"), S("鼻毛石"), S("1")}));
  ConversionResult offering = Listed(ResultMark::rmHasAlternatives, old, {S("群馬県前橋市"), S("鼻毛石"), S("1")});
  offering.Alternatives = std::vector<std::string>{S("群馬県前橋市,鼻毛石,1"), S("群馬県前橋市,宮城鼻毛石,1")};
  list.Append(offering);
  const std::vector<AddressParts> today{{S("群馬県前橋市"), S("鼻毛石町"), S("1")}};

  list.MarkNotCurrent(0, PostalCheckResult::UnknownArea);
  list.OfferTodaysAddresses(0, today);
  EXPECT_EQ(list.At(0).Mark, ResultMark::rmNotCurrentAddress);
  EXPECT_EQ(list.At(0).Alternatives, (std::vector<std::string>{S("群馬県前橋市,鼻毛石,1"), S("群馬県前橋市,鼻毛石町,1")}));
  EXPECT_EQ(list.At(0).NewAddress[1], S("鼻毛石"));  // the row's own address stays applied
  EXPECT_EQ(MarkReason(list.At(0)), S("新住所の町域が今の郵便番号データにありません、今の住所の候補から選べます"));
  EXPECT_EQ(ReportMark(list.At(0).Mark), S("？"));

  list.MarkNotCurrent(1, PostalCheckResult::UnknownArea);
  list.OfferTodaysAddresses(1, today);
  EXPECT_EQ(list.At(1).Alternatives, offering.Alternatives);
  EXPECT_EQ(list.At(1).Mark, ResultMark::rmHasAlternatives);

  list.OfferTodaysAddresses(0, {});  // nothing to offer changes nothing
  EXPECT_EQ(list.At(0).Alternatives->size(), 2u);
  EXPECT_EQ(events, (std::vector<std::string>{"change 0", "change 0", "change 1"}));
}

namespace {

// Every field of a row, for comparing rows the list gives back with the rows it was given.
auto Fields(const ConversionResult& r) {
  return std::tie(r.LineIndex, r.Name, r.OldAddress, r.NewAddress, r.MergerDate, r.Alternatives, r.Mark, r.AddressCheck, r.OldName2,
                  r.MarkBeforeCheck, r.Checked, r.Edited);
}

}  // namespace

// The list keeps its rows packed (texts together, shared texts once, a new part equal to its
// old part once): each row must come back as it went in, whatever its texts hold.
TEST(ResultsList, GivesBackEveryRowAsItWasAdded) {
  std::vector<ConversionResult> rows;
  rows.emplace_back();  // every text empty, no alternatives
  ConversionResult trail;
  trail.LineIndex = 3;
  trail.Name = S("ソ表");                                             // trail bytes 0x5C
  trail.OldAddress = {S("長野県北山郡南川町"), S("大字ソ"), "\x83"};  // a lone lead byte at a part's end
  trail.NewAddress = {S("長野県東原市"), S("南川町ソ"), "\x83"};
  trail.MergerDate = "2005/10/01";
  trail.OldName2 = S("南川町");
  trail.Mark = ResultMark::rmOldNameMissing;
  rows.push_back(trail);
  ConversionResult otherDay = trail;  // shared texts that differ by one byte stay apart
  otherDay.LineIndex = 4;
  otherDay.MergerDate = "2005/10/02";
  otherDay.OldName2 = S("南川村");
  otherDay.NewAddress = otherDay.OldAddress;
  otherDay.Alternatives = std::vector<std::string>{};  // offered, though empty
  rows.push_back(otherDay);
  ConversionResult longTexts;  // lengths that take two and three bytes to write, and more than a block
  longTexts.LineIndex = 2000000000;
  longTexts.Name = std::string(127, 'n');
  longTexts.OldAddress = {std::string(128, 'a'), std::string(20000, 'b'), std::string(3u << 20, 'c')};
  longTexts.NewAddress = {std::string(128, 'a'), std::string(16384, 'B'), ""};
  longTexts.Alternatives = std::vector<std::string>{S("長野県東原市,南川町,1"), ""};
  longTexts.Mark = ResultMark::rmNotCurrentAddress;
  longTexts.MarkBeforeCheck = ResultMark::rmHasAlternatives;
  longTexts.AddressCheck = PostalCheckResult::UnknownMunicipality;
  longTexts.Checked = true;
  longTexts.Edited = true;
  rows.push_back(longTexts);

  ResultsList list;
  for (const ConversionResult& row : rows) list.Append(row);
  ASSERT_EQ(list.Count(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Fields(list.At(i)), Fields(rows[i]));
    EXPECT_EQ(list.LineIndexAt(i), rows[i].LineIndex);
  }

  // Changes keep the other rows and the row's other fields; an excluded row put back is whole.
  list.SetNewAddress(1, trail.OldAddress);
  rows[1].NewAddress = trail.OldAddress;
  list.SetNewAddress(2, trail.NewAddress);
  rows[2].NewAddress = trail.NewAddress;
  ConversionResult replaced = rows[3];
  replaced.Name = S("表");
  replaced.Alternatives.reset();
  replaced.Checked = false;
  list.Replace(3, replaced);
  rows[3] = replaced;
  list.Replace(0, trail);
  rows[0] = trail;
  const ConversionResult excluded = list.At(2);
  list.Exclude(2);
  list.Insert(2, excluded);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Fields(list.At(i)), Fields(rows[i]));
  }

  list.Reset();
  list.Append(otherDay);
  EXPECT_EQ(Fields(list.At(0)), Fields(otherDay));
}
