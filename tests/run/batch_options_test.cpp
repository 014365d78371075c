/*
 * Checks how the batch converter's command line becomes settings, and which message a bad one
 * gets. The tests go through one helper that hands ParseBatchOptions an argument list and a fixed
 * current date, and takes back either the options or an error text. One test gives nearly every
 * setting and reads each back, one gives the bare minimum to pin the defaults, and a table of
 * faulty command lines pins the refusals.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include "../core/test_text.h"

using namespace soranix;

namespace {

// The fixed date stands in for today, so the default end of the range does not depend on the
// clock.
std::optional<BatchOptions> Parse(std::vector<std::string> args, std::string& error) {
  return ParseBatchOptions(args, Date{2026, 12, 17}, error);
}

}  // namespace

TEST(BatchOptions, ReadsEverySetting) {
  std::string error;
  const auto options = Parse({"--source",
                              "/tmp/c.csv",
                              "--delimiters",
                              "tab,space",
                              "--header",
                              "--name-column",
                              "1",
                              "--address1-column",
                              "2",
                              "--address3-column",
                              "4",
                              "--default-prefecture",
                              "長野県",
                              "--from",
                              "2005-01-01",
                              "--to",
                              "2006-12-31",
                              "--report",
                              "/tmp/r.csv",
                              "--overwrite",
                              "--embedded"},
                             error);
  ASSERT_TRUE(options) << error;
  const ImportSettings& s = options->settings;
  EXPECT_EQ(s.SourceFileName, "/tmp/c.csv");
  // The given list replaces the default: comma is no longer a delimiter once tab and space are
  // named.
  EXPECT_EQ(s.Delimiters, kDelimiterTab | kDelimiterSpace);
  EXPECT_TRUE(s.FirstRowIsHeader);
  // The slots are the name and the three address parts. --address2-column was left out, so its
  // slot holds -1, the value for a column that is not there.
  EXPECT_EQ(s.ColumnPositions, (std::array<std::int32_t, 4>{1, 2, -1, 4}));
  // Arguments arrive as UTF-8 and the setting is kept in Shift-JIS, hence the refusal of
  // characters that encoding cannot hold.
  EXPECT_EQ(s.DefaultPrefecture, S("長野県"));
  EXPECT_EQ(s.DateFrom, (Date{2005, 1, 1}));
  EXPECT_EQ(s.DateTo, (Date{2006, 12, 31}));
  EXPECT_TRUE(options->dateFromGiven);
  EXPECT_EQ(options->reportFile, "/tmp/r.csv");
  EXPECT_TRUE(options->overwrite);
  EXPECT_TRUE(options->embedded);
}

TEST(BatchOptions, DefaultsAreTheImportSettingsDefaults) {
  std::string error;
  // The smallest accepted command line: a source, one address column and one destination. Columns
  // count from 0, so 0 is a real column and not "none".
  const auto options = Parse({"--source", "/tmp/c.csv", "--address1-column", "0", "--output", "/tmp/o.csv"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->settings.Delimiters, kDelimiterComma);
  EXPECT_EQ(options->settings.DateFrom, (Date{2003, 4, 1}));
  // Not chosen: the run starts the range at the merger list's first date instead.
  EXPECT_FALSE(options->dateFromGiven);
  // Without --to the range ends on the date passed in as today.
  EXPECT_EQ(options->settings.DateTo, (Date{2026, 12, 17}));
  // All 47 prefectures of Japan are targets unless told otherwise.
  EXPECT_EQ(options->settings.TargetPrefectures.size(), 47u);
}

TEST(BatchOptions, RefusesBadArgumentsWithAMessage) {
  // Each row pairs a command line with a piece of the expected message. Giving neither --output
  // nor --overwrite and giving both get the same message, since exactly one destination is
  // required. In the last row the missing value is reported ahead of the missing columns and
  // destination.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--address1-column", "0", "--output", "o"}, "--source is missing"},
      {{"--source", "s", "--output", "o"}, "give at least one of"},
      {{"--source", "s", "--address1-column", "x", "--output", "o"}, "'x' is not a column number"},
      {{"--source", "s", "--address1-column", "-2", "--output", "o"}, "'-2' is not a column number"},
      {{"--source", "s", "--address1-column", "0"}, "either --output FILE or --overwrite"},
      {{"--source", "s", "--address1-column", "0", "--output", "o", "--overwrite"}, "either --output FILE or --overwrite"},
      {{"--source", "s", "--address1-column", "0", "--address2-column", "0", "--output", "o"}, "same column 0"},
      {{"--source", "s", "--address1-column", "0", "--output", "o", "--delimiters", "semicolon"}, "'semicolon' is none of"},
      {{"--source", "s", "--address1-column", "0", "--output", "o", "--from", "2005-02-30"}, "is not a date"},
      {{"--source", "s", "--address1-column", "0", "--output", "o", "--default-prefecture", "\xF0\x9F\x98\x80"}, "cannot hold"},
      {{"--source", "s", "--address1-column", "0", "--output", "o", "--wat"}, "unknown argument '--wat'"},
      {{"--source"}, "--source needs a value"},
  };
  for (const auto& [args, expected] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, error));
    // Only a part of the message is compared, so its remaining wording may change without breaking
    // the test.
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}
