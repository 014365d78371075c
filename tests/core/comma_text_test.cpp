/*
 * Pins down how a comma text is cut into fields and how fields are put together again, with
 * Shift-JIS names among the input. Splitting is checked on its own first, then the quoting done by
 * joining. The last test feeds joined text back to the splitter, so a change to the quoting on one
 * side has to be matched on the other.
 */
#include "text/comma_text.h"

#include <gtest/gtest.h>

#include "test_text.h"

using namespace soranix;
using Fields = std::vector<std::string>;

TEST(SplitCommaText, Grammar) {
  EXPECT_EQ(SplitCommaText(""), Fields{});
  EXPECT_EQ(SplitCommaText("   "), Fields{});
  EXPECT_EQ(SplitCommaText("a b"), (Fields{"a", "b"}));
  EXPECT_EQ(SplitCommaText("a,,b"), (Fields{"a", "", "b"}));
  EXPECT_EQ(SplitCommaText("a,"), (Fields{"a", ""}));
  EXPECT_EQ(SplitCommaText(",a"), (Fields{"", "a"}));
  EXPECT_EQ(SplitCommaText("\"a,b\",c"), (Fields{"a,b", "c"}));
  EXPECT_EQ(SplitCommaText("\"a\"\"b\""), (Fields{"a\"b"}));
  EXPECT_EQ(SplitCommaText("\"\""), (Fields{""}));
  EXPECT_EQ(SplitCommaText("  a , b  "), (Fields{"a", "b"}));
  // The closing quote ends the field, so ab and cd become two fields although no comma stands
  // between them.
  EXPECT_EQ(SplitCommaText("\"ab\"cd,e"), (Fields{"ab", "cd", "e"}));
  EXPECT_EQ(SplitCommaText("\"unclosed"), (Fields{"unclosed"}));
  EXPECT_EQ(SplitCommaText(std::string("a\0,b", 4)), (Fields{"a"}));
}

TEST(SplitCommaText, RecordAndSubRuleLines) {
  EXPECT_EQ(SplitCommaText(S("#B,中野,中野町")), SList({"#B", "中野", "中野町"}));
  EXPECT_EQ(SplitCommaText(S("長野県,,南川町,東原市,南川町,2005/09/20")),
            SList({"長野県", "", "南川町", "東原市", "南川町", "2005/09/20"}));
  EXPECT_EQ(SplitCommaText(S("長野県,北山郡,南川町,東原市,南川町,2005/09/20,")).size(), 7u);
  // ソ and 表 end in 0x5C; 一 is 0x88 0xEA. Trail bytes are never taken for anything else.
  EXPECT_EQ(SplitCommaText(S("ソ表,\"ソ\"")), SList({"ソ表", "ソ"}));
}

TEST(JoinCommaText, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(JoinCommaText({"a", "", "b c"}), "a,,\"b c\"");
  // A single empty field has to be quoted: written bare it would be the empty text, which splits
  // into no fields.
  EXPECT_EQ(JoinCommaText({""}), "\"\"");
  EXPECT_EQ(JoinCommaText({}), "");
  EXPECT_EQ(JoinCommaText({"a\"b", "c,d"}), "\"a\"\"b\",\"c,d\"");
  EXPECT_EQ(JoinCommaText(SList({"長野県東原市", "中野町上野12", ""})), S("長野県東原市,中野町上野12,"));
}

TEST(JoinCommaText, ReadsBackTheSameFields) {
  const std::vector<Fields> lists = {{"", ""},      {"", "", ""},        {" lead", "trail "}, {"\"", "\"\""},
                                     {"\x81", "x"}, {"\x81\"", "\x81,"}, {"a\tb", "\r\n"},    SList({"ソ", "表,"})};
  for (const Fields& fields : lists) EXPECT_EQ(SplitCommaText(JoinCommaText(fields)), fields);
}
