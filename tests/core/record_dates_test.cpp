#include "mergerlist/record_dates.h"

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace soranix {
namespace {

std::vector<std::string> Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* line : utf8) lines.push_back(sjis::Literal(line));
  return lines;
}

// A list that is not in date order, with what a list holds besides its records.
const std::vector<std::string> kList = Lines({
    "CV_DATA,test",
    "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23",
    "#D,中野,中野町",
    "// a comment",
    "",
    "埼玉県,,大宮市,,さいたま市,2001/05/01",
    "埼玉県,,岩槻市,さいたま市,岩槻区,2005/04/01",
    "以上,,",
});

TEST(RecordDates, OneDateARecordAndTheEarliestFirst) {
  const RecordDates dates = ReadRecordDates(kList);
  EXPECT_EQ(dates.dates, (std::vector<Date>{{2010, 3, 23}, {2001, 5, 1}, {2005, 4, 1}}));
  EXPECT_EQ(dates.First(), (Date{2001, 5, 1}));
  EXPECT_FALSE(ReadRecordDates(Lines({"CV_DATA,empty", "以上,,"})).First());
}

TEST(RecordDates, OutsideCountsWhatARangeSkipsBothEndsIncluded) {
  const RecordDates dates = ReadRecordDates(kList);
  const struct {
    Date from, to;
    std::size_t outside;
  } cases[] = {
      {{2001, 5, 1}, {2010, 3, 23}, 0},  // both ends are in the range
      {{2003, 4, 1}, {2024, 1, 1}, 1},   // the old default start skips the earlier merger
      {{2001, 5, 2}, {2010, 3, 22}, 2},  // a day inside at either end
      {{2010, 1, 1}, {2001, 1, 1}, 3},   // a reversed range applies none
  };
  for (const auto& c : cases) EXPECT_EQ(dates.Outside(c.from, c.to), c.outside) << FormatDate(c.from) << "-" << FormatDate(c.to);
}

}  // namespace
}  // namespace soranix
