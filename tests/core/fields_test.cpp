/*
 * Runs one table of lines through both ways of cutting a line: SplitFields gives the trimmed
 * values, SplitRawPieces the untouched stretches with their delimiters. Each row holds the
 * expected result of both for the same line and delimiter set, so the two are checked to agree on
 * where a line is cut.
 */
#include "text/fields.h"

#include <gtest/gtest.h>

#include "test_text.h"

using namespace soranix;

namespace {

struct SplitCase {
  const char* name;
  std::string line;  // UTF-8; ◆ stands for a double quote, ⇥ for a tab
  DelimiterSet delimiters;
  std::vector<std::string> fields;
  std::vector<std::string> pieces;
};

// The length replaced is taken from the placeholder, which is longer than the one byte put in its
// place. The loop ends because neither replacement contains its placeholder.
std::string Bytes(std::string text) {
  for (auto [from, to] : {std::pair{"◆", "\""}, std::pair{"⇥", "\t"}}) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::string(from).size(), to);
  }
  return S(text);
}

std::vector<std::string> Bytes(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) out.push_back(Bytes(text));
  return out;
}

// A quote hides delimiters only when it is the first character of the piece. The value is trimmed,
// and if it then starts with a quote, it loses its first and its last character, whatever the last
// one is: ◆ab◆cd gives ab◆c, and ◆ab gives a. In the row with a space before the quote the comma
// therefore cuts, the first piece trims to ◆x, and losing both characters leaves it empty.
const SplitCase kCases[] = {
    {"EmptyMiddleField", "a,,b", kDelimiterComma, {"a", "", "b"}, {"a,", ",", "b"}},
    {"LeadingDelimiter", ",a", kDelimiterComma, {"", "a"}, {",", "a"}},
    {"TrailingDelimiterGivesNoField", "a,b,", kDelimiterComma, {"a", "b"}, {"a,", "b,"}},
    {"Trimmed", "a, b ,c", kDelimiterComma, {"a", "b", "c"}, {"a,", " b ,", "c"}},
    {"QuotedDelimiter", "◆x,y◆,z", kDelimiterComma, {"x,y", "z"}, {"◆x,y◆,", "z"}},
    {"SpaceBeforeQuoteIsNotQuoted", " ◆x, y◆ ,z", kDelimiterComma, {"", "y◆", "z"}, {" ◆x,", " y◆ ,", "z"}},
    {"DoubledQuotesStay", "◆a◆◆b◆,c", kDelimiterComma, {"a◆◆b", "c"}, {"◆a◆◆b◆,", "c"}},
    {"TextAfterClosingQuote", "◆ab◆cd", kDelimiterComma, {"ab◆c"}, {"◆ab◆cd"}},
    {"UnclosedQuote", "◆ab", kDelimiterComma, {"a"}, {"◆ab"}},
    {"QuoteClosedThenDelimiter", "◆a,b◆c,d", kDelimiterComma, {"a,b◆", "d"}, {"◆a,b◆c,", "d"}},
    {"LoneQuote", "◆", kDelimiterComma, {""}, {"◆"}},
    {"SpacesAreNotMerged", "a  b", kDelimiterSpace, {"a", "", "b"}, {"a ", " ", "b"}},
    {"SpacesWithComma", "a  b", kDelimiterComma, {"a  b"}, {"a  b"}},
    {"Tabs", "東京都⇥港区⇥芝公園", kDelimiterTab, {"東京都", "港区", "芝公園"}, {"東京都⇥", "港区⇥", "芝公園"}},
    {"TabsWithComma", "東京都⇥港区⇥芝公園", kDelimiterComma, {"東京都⇥港区⇥芝公園"}, {"東京都⇥港区⇥芝公園"}},
    {"EmptyLine", "", kDelimiterComma | kDelimiterTab | kDelimiterSpace, {}, {}},
    {"NoDelimiters", " ◆a,b◆ ", 0, {"a,b"}, {" ◆a,b◆ "}},
    {"TrailBytesAreNotDelimiters", "ソ,表", kDelimiterComma, {"ソ", "表"}, {"ソ,", "表"}},
    {"FullWidthSpaceStays", "　a　,b", kDelimiterComma | kDelimiterSpace, {"　a　", "b"}, {"　a　,", "b"}},
    {"AllThreeDelimiters",
     "a b\tc,d",
     kDelimiterComma | kDelimiterTab | kDelimiterSpace,
     {"a", "b", "c", "d"},
     {"a ", "b\t", "c,", "d"}},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTable : public testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(SplitTable, FieldsAndPieces) {
  const SplitCase& c = GetParam();
  const std::string line = Bytes(c.line);
  EXPECT_EQ(SplitFields(line, c.delimiters), Bytes(c.fields));
  const auto pieces = SplitRawPieces(line, c.delimiters);
  EXPECT_EQ(pieces, Bytes(c.pieces));
  // Pieces keep their delimiters, quotes and blanks, so putting them together must give back the
  // line byte for byte.
  std::string joined;
  for (const auto& piece : pieces) joined += piece;
  EXPECT_EQ(joined, line);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
