// The fast work table gives exactly what the plain one gives: the same results in the same
// order, the same rewritten file and the same work table, on many generated merger lists
// and customer files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "../core/test_files.h"
#include "../core/test_host.h"
#include "../db/db_fixture.h"
#include "db/database_work_table.h"
#include "db/fast_work_table.h"
#include "db/fb_connection.h"
#include "mergerlist/conversion_data.h"
#include "results/conversion_run.h"
#include "results/write_back.h"

using namespace soranix;
using soranix::db::test::S;

namespace {

struct Case {
  std::vector<std::string> list;  // UTF-8
  std::string customers;          // UTF-8
  std::string defaultPrefecture;  // UTF-8
};

// Names that chain, overlap, hide trail-byte traps (ソ and 表 end in 0x5C) and wildcards.
Case Generate(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const std::vector<std::string> prefectures = {"長野県", "静岡県", "東京都"};
  const std::vector<std::string> counties = {"北山郡", "西郡", "ソ表郡", ""};
  const std::vector<std::string> towns = {"南川町", "中野村", "表町", "ソ町", "東原", "南川", "南%町", "_野村", "\\"};
  const std::vector<std::string> news = {"東原市", "西原市", "南川市", "中野", "", "表"};
  const std::vector<std::string> labels = {"", "#B", "#C", "#D", "#X"};
  const std::vector<std::string> places = {"中野", "上野", "字東", "", "表"};
  const std::vector<std::string> markers = {"#B", "#C", "#D", "#E", "#"};
  const std::vector<std::string> areas = {"大字中野字上野", "大字上野", "字東", "中野団地", "表通り", "ソ\\", "南川南川", ""};

  Case c;
  c.list.push_back("CV,generated");
  const int records = 6 + static_cast<int>(random() % 10);
  for (int r = 0; r < records; ++r) {
    std::string line = pick(prefectures) + "," + pick(counties) + "," + pick(towns) + "," + pick(news) + "," + pick(news) + "," +
                       std::to_string(2002 + random() % 9) + "/0" + std::to_string(1 + random() % 9) + "/1" +
                       std::to_string(random() % 10);
    const int extra = static_cast<int>(random() % 4);
    if (extra >= 1) line += "," + pick(labels);
    if (extra >= 2) line += "," + (random() % 3 == 0 ? pick(prefectures) : std::string());
    if (extra >= 3) line += "," + pick(areas) + ",";
    c.list.push_back(line);
    const int subRules = static_cast<int>(random() % 4);
    for (int s = 0; s < subRules; ++s) {
      c.list.push_back(pick(markers) + "," + pick(places) + "," + pick(news) + pick(places) + ",," +
                       (random() % 4 == 0 ? pick(areas) : std::string()));
    }
  }
  c.list.push_back("以上,,");

  c.customers = "コード,名前,住所1,住所2,住所3\n";
  const int rows = 20 + static_cast<int>(random() % 40);
  for (int i = 0; i < rows; ++i) {
    const std::string prefecture = random() % 4 == 0 ? "" : pick(prefectures);
    c.customers += std::to_string(i) + ",客" + std::to_string(i) + "," + prefecture + pick(counties) + pick(towns) + "," +
                   pick(areas) + std::to_string(random() % 99) + "," + (random() % 3 == 0 ? pick(areas) : "") + "\n";
  }
  if (random() % 2 == 0) c.defaultPrefecture = pick(prefectures);
  return c;
}

struct Outcome {
  std::string report;
  std::string file;
  std::vector<db::test::TableRow> table;
  std::string error;
  std::vector<std::string> notes;  // the log's lines about rows (※)
};

// Converts a Shift-JIS customer file (with a header line; name, then three address parts)
// with a merger list, and collects what the run leaves behind.
// `connections`: how many the fast table stores its rows through (1: the run's own alone);
// `partRows`: the rows of each part it runs the records on (0: its own default).
Outcome ConvertFile(const ConversionDataFile& data, const std::string& source, const std::string& defaultPrefecture, Date from,
                    Date to, bool fast, std::size_t connections = 4, std::size_t partRows = 0,
                    ConversionRun::PostalLoader postal = nullptr) {
  db::test::TempDatabase temp;
  TestHost host;
  db::WorkDatabase database(temp.File(), db::EngineMode::Server, host.progress);
  database.Login() = db::test::ConfiguredLogin();
  database.SetLoadConnections(connections);
  DatabaseWorkTable plain(database);
  FastWorkTable quick(database);
  if (partRows > 0) quick.SetPartRows(partRows);
  WorkTable& table = fast ? static_cast<WorkTable&>(quick) : plain;

  ImportSettings settings = DefaultImportSettings(Date{2026, 12, 17});
  settings.DateFrom = from;
  settings.DateTo = to;
  settings.FirstRowIsHeader = true;
  settings.ColumnPositions = {1, 2, 3, 4};
  settings.DefaultPrefecture = defaultPrefecture;
  settings.SourceFileName = temp.WriteSource("customers.csv", source);

  ResultsList results;
  ConversionRun run(
      host, results, settings, table, [data] { return data; }, std::move(postal));
  Outcome outcome;
  outcome.error = run.Run().error;
  for (const std::string& line : host.log) {
    if (line.starts_with("※")) outcome.notes.push_back(line);
  }
  outcome.report = ReportText(results);
  outcome.file = RewriteLines(source, settings, results).bytes;
  outcome.table = db::test::ReadTable(temp.File());
  return outcome;
}

Outcome Convert(const Case& c, bool fast, std::size_t connections = 4, std::size_t partRows = 0) {
  std::vector<std::string> lines;
  for (const std::string& line : c.list) lines.push_back(S(line));
  return ConvertFile(ConversionDataFile(std::move(lines)), S(c.customers),
                     c.defaultPrefecture.empty() ? "" : S(c.defaultPrefecture), Date{2003, 1, 1}, Date{2009, 12, 31}, fast,
                     connections, partRows);
}

}  // namespace

TEST(FastMode, GivesWhatThePlainModeGives) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    const Case c = Generate(seed);
    const Outcome plain = Convert(c, false);
    const Outcome fast = Convert(c, true);
    EXPECT_EQ(fast.error, plain.error) << "seed " << seed;
    EXPECT_EQ(fast.report, plain.report) << "seed " << seed;
    EXPECT_EQ(fast.file, plain.file) << "seed " << seed;
    EXPECT_EQ(fast.table, plain.table) << "seed " << seed;
    // Stored on the run's own connection alone, as when its own connections cannot be had.
    const Outcome alone = Convert(c, true, 1);
    EXPECT_EQ(alone.report, plain.report) << "seed " << seed;
    EXPECT_EQ(alone.table, plain.table) << "seed " << seed;
    // In many parts of a few rows, on both kinds of store: rows of every part meet in a
    // record's results, which must still come in key order.
    for (const std::size_t connections : {4u, 1u}) {
      const Outcome parts = Convert(c, true, connections, 3 + seed % 5);
      EXPECT_EQ(parts.error, plain.error) << "seed " << seed;
      EXPECT_EQ(parts.report, plain.report) << "seed " << seed;
      EXPECT_EQ(parts.file, plain.file) << "seed " << seed;
      EXPECT_EQ(parts.table, plain.table) << "seed " << seed;
    }
  }
}

TEST(FastMode, ARowChangedBeforeOrAfterItsStoreEndsWithItsLastAddress) {
  // Rows that hold no old name of the list go in while the file is still read. A row changed
  // after the store took it is updated once the store has committed; one changed before goes in
  // with its last address. Either way it ends with its last address and the one it was read with.
  struct Order {
    const char* name;
    std::size_t connections;  // 1: no store of its own, the rows go in at the end
    bool storedFirst;
  };
  const Order orders[] = {
      {"changed after the store took the rows", 4, true},
      {"changed before the rows went in", 1, false},
  };
  std::string source = "h\n";
  for (int i = 1; i <= 6000; ++i) source += std::to_string(i) + ",x," + S("長野県東原市中野") + std::to_string(i) + "\n";
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    db::test::TempDatabase temp;
    TestHost host;
    db::WorkDatabase database(temp.File(), db::EngineMode::Server, host.progress);
    database.Login() = db::test::ConfiguredLogin();
    database.SetLoadConnections(order.connections);
    FastWorkTable table(database);
    ImportSettings settings = DefaultImportSettings(Date{2026, 12, 17});
    settings.FirstRowIsHeader = true;
    settings.ColumnPositions = {1, 2, -1, -1};
    settings.SourceFileName = temp.WriteSource("c.csv", source);
    table.Connect();
    table.PrepareSearches({"CV,test", S("長野県,北山郡,南川町,東原市,南川町,2005/09/20"), S("以上,,")});
    table.LoadCustomerRows(settings);
    // The store's connections take every row in the end: until then, none is changed.
    while (order.storedFirst && table.RowsHandedOut() < 6000) std::this_thread::yield();
    EXPECT_EQ(table.RowsHandedOut(), order.storedFirst ? 6000u : 0u);
    table.StoreNewAddress(5, {S("長野県"), S("西原市"), S("中野5")});
    table.StoreNewAddress(5, {S("長野県"), S("南原市"), S("中野5")});
    table.FinishSearches();
    table.Disconnect();
    const auto rows = db::test::ReadTable(temp.File());
    ASSERT_EQ(rows.size(), 6000u);
    db::test::TableRow expected = db::test::Loaded(5, "x", S("長野県東原市中野5"), "", "");
    expected.City = S("長野県");
    expected.Town = S("南原市");
    expected.Address = S("中野5");
    EXPECT_EQ(rows[4], expected);
    EXPECT_EQ(rows[5], db::test::Loaded(6, "x", S("長野県東原市中野6"), "", ""));
  }
}

TEST(FastMode, ALoadFailsAtTheSameLineKeepingTheSameRows) {
  // Line 250 holds a field longer than a column: both loads stop there with the same error and,
  // once the run disconnects, keep the same rows before it.
  std::string source = "h\n";
  for (int i = 1; i < 4000; ++i) source += std::to_string(i) + ",x," + (i == 2500 ? std::string(600, 'a') : "addr") + "\n";
  std::vector<std::vector<db::test::TableRow>> tables;
  std::vector<std::string> errors;
  for (const bool fast : {false, true}) {
    db::test::TempDatabase temp;
    TestHost host;
    db::WorkDatabase database(temp.File(), db::EngineMode::Server, host.progress);
    database.Login() = db::test::ConfiguredLogin();
    DatabaseWorkTable plain(database);
    FastWorkTable quick(database);
    WorkTable& table = fast ? static_cast<WorkTable&>(quick) : plain;
    ImportSettings settings = DefaultImportSettings(Date{2026, 12, 17});
    settings.ColumnPositions = {1, 2, -1, -1};
    settings.SourceFileName = temp.WriteSource("c.csv", source);
    table.Connect();
    try {
      table.LoadCustomerRows(settings);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
    table.Disconnect();
    tables.push_back(db::test::ReadTable(temp.File()));
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_NE(errors[0].find("2500"), std::string::npos);
  EXPECT_EQ(tables[0].size(), 2500u);
  EXPECT_EQ(tables[0], tables[1]);
}

TEST(FastMode, AStoreThatFailsWhileTheFileIsReadEndsTheRunWithItsError) {
  // Every row is refused. The reading waits while too many parts wait for the store; a store
  // that failed must not keep it waiting.
  db::test::TempDatabase temp;
  {
    db::Connection owner;
    db::AttachOptions options;
    options.DatabaseName = temp.File();
    options.EmbeddedOnly = true;
    options.Login = {"SYSDBA", {}};
    owner.Attach(options);
    for (const char* ddl : {"CREATE EXCEPTION NO_ROWS 'no rows'",
                            "CREATE TRIGGER NO_ROWS_IN FOR CUSTOMERS BEFORE INSERT AS BEGIN EXCEPTION NO_ROWS; END"}) {
      owner.Prepare(ddl);
      owner.Execute();
      owner.Commit();
    }
    owner.Detach();
  }
  TestHost host;
  db::WorkDatabase database(temp.File(), db::EngineMode::Embedded, host.progress);
  database.Login() = {db::test::ConfiguredLogin().UserName, ""};
  FastWorkTable table(database);
  table.SetPartRows(5);
  std::string source = "h\n";
  for (int i = 1; i <= 400; ++i) source += std::to_string(i) + S(",客,長野県北山郡南川町,大字中野") + std::to_string(i) + "\n";
  ImportSettings settings = DefaultImportSettings(Date{2026, 12, 17});
  settings.FirstRowIsHeader = true;
  settings.ColumnPositions = {1, 2, -1, -1};
  settings.SourceFileName = temp.WriteSource("c.csv", source);
  const std::vector<std::string> list = {"CV,t", S("長野県,北山郡,南川町,東原市,南川町,2005/09/20"), S("以上,,")};
  ResultsList results;
  ConversionRun run(host, results, settings, table, [list] { return ConversionDataFile(list); });
  const std::string error = run.Run().error;
  EXPECT_NE(error.find("NO_ROWS"), std::string::npos) << error;
}

TEST(FastMode, OnlyWildcardCharactersTakeThePlainSearch) {
  EXPECT_TRUE(HasWildcard("a%"));
  EXPECT_TRUE(HasWildcard(S("南_町")));
  EXPECT_FALSE(HasWildcard("\x8B\x5F"));  // a character whose trail byte is "_"
  EXPECT_TRUE(HasWildcard("\x81%"));
}

TEST(FastMode, ConvertsTheFixtureOfTheEndToEndTest) {
  const Case c{{"CV,test", "静岡県,浜名郡,新居町,湖西市,新居町,2005/03/23", "長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B",
                "#D,中野,中野町", "#D,中野,南川中野", "長野県,,東原市,,西原市,2006/01/01", "以上,,"},
               "コード,名前,住所1,住所2,住所3\n1,\"髙橋 ①\", \"静岡県浜名郡新居町\" "
               ",新居1234,\n2,ｱｲｳ,長野県北山郡南川町,大字中野字上野12,\n",
               ""};
  const Outcome plain = Convert(c, false);
  const Outcome fast = Convert(c, true);
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(fast.report, plain.report);
  EXPECT_EQ(fast.file, plain.file);
  EXPECT_EQ(fast.table, plain.table);
  EXPECT_NE(plain.report.find(S("西原市")), std::string::npos);
}

// The shipped merger list on a customer file made from the public postal data by
// realistic_customers.py: the committed one (make_fixture.sh), or the one that
// SORANIX_REALISTIC_CUSTOMERS names (realistic_test.sh makes a fresh one).
TEST(FastMode, GivesWhatThePlainModeGivesWithTheShippedListOnRealisticFiles) {
  const char* named = std::getenv("SORANIX_REALISTIC_CUSTOMERS");
  const std::string file = named != nullptr ? named : SORANIX_TEST_REALISTIC_CUSTOMERS;
  const ConversionDataFile data = LoadConversionDataFrom(SORANIX_TEST_DATA_FILE);
  ASSERT_TRUE(data.ok()) << data.error();
  const std::string source = FileBytes(file);
  ASSERT_FALSE(source.empty());

  struct Settings {
    const char* name;
    std::string defaultPrefecture;
    Date from, to;
  };
  const Settings table[] = {
      {"every merger", "", Date{1970, 1, 1}, Date{2026, 12, 17}},
      {"a default prefecture, mergers since 2005", S("長野県"), Date{2005, 1, 1}, Date{2026, 12, 17}},
  };
  for (const Settings& settings : table) {
    // With the check against today's postal data, which each part does for its own rows; in
    // parts of 300 rows.
    const Outcome plain =
        ConvertFile(data, source, settings.defaultPrefecture, settings.from, settings.to, false, 4, 0, SharedPostalCheck);
    const Outcome fast =
        ConvertFile(data, source, settings.defaultPrefecture, settings.from, settings.to, true, 4, 300, SharedPostalCheck);
    ASSERT_EQ(plain.error, "") << settings.name;
    EXPECT_FALSE(plain.notes.empty()) << settings.name << ": no row to mark";
    EXPECT_EQ(fast.notes, plain.notes) << settings.name;
    EXPECT_EQ(fast.error, plain.error) << settings.name;
    EXPECT_GT(std::count(plain.report.begin(), plain.report.end(), '\n'), 100) << settings.name << ": too few results to tell";
    EXPECT_TRUE(fast.report == plain.report) << settings.name << ": the reports differ";
    EXPECT_TRUE(fast.file == plain.file) << settings.name << ": the files differ";
    EXPECT_TRUE(fast.table == plain.table) << settings.name << ": the work tables differ";
  }
}
