// How far down the merger list a row can still be found, and the rows the fast work table
// hands to its store while the searches go on.

#include <gtest/gtest.h>

#include <map>

#include "../core/test_host.h"
#include "../db/db_fixture.h"
#include "db/fast_work_table.h"
#include "db/fast_work_table_reach.h"
#include "mergerlist/merger_record.h"
#include "text/comma_text.h"

using namespace soranix;
using soranix::db::test::S;

TEST(RecordReach, TheLastRecordWhoseNameAnAddressHolds) {
  // Records 0-4; record 3 has a wildcard and is looked for only where the table asks.
  const RecordReach reach({S("南川町"), S("中野村"), S("南川町"), S("南%町"), S("表町")});
  struct Case {
    const char* address;
    std::int32_t last;
  };
  const Case cases[] = {
      {"長野県北山郡南川町1", 3},  // every row may be found by the wildcard record
      {"長野県北山郡中野村1", 3},
      {"静岡県表町1", 4},  // after the wildcard record
      {"静岡県中野村表町南川町", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(reach.LastFinding(S(c.address)), c.last) << c.address;

  const RecordReach plain({S("南川町"), S("中野村"), S("南川町"), S("表")});
  const Case plainCases[] = {
      {"長野県北山郡南川町1", 2},  // the second record with the name
      {"長野県北山郡中野村1", 1},
      {"長野県東原市1", RecordReach::kNoRecord},
      {"長野県鴛\\町", RecordReach::kNoRecord},  // 鴛 ends in 表's first byte, "\\" is its second: no character match
      {"静岡県表町1", 3},
  };
  for (const Case& c : plainCases) EXPECT_EQ(plain.LastFinding(S(c.address)), c.last) << c.address;
}

TEST(RecordReach, ARecordIsPlacedNeverPastItsTruePlace) {
  // Records whose dates lie outside the run never search: the next record with a name is the
  // first one after the last placed, which may lie before the true one, never after it.
  RecordReach reach({S("南川町"), S("中野村"), S("南川町"), S(""), S("中野村")});
  struct Step {
    const char* name;
    std::int32_t place;
  };
  const Step steps[] = {
      {"中野村", 1},                                // record 0 lay outside the dates
      {"南川町", 2}, {"東原市", 2},                 // no record of the list: nothing more is known to be past
      {"", 3},       {"中野村", 4}, {"中野村", 4},  // past the last one: stays
  };
  EXPECT_EQ(reach.Current(), RecordReach::kNoRecord);
  for (const Step& step : steps) EXPECT_EQ(reach.Advance(S(step.name)), step.place) << step.name;
}

TEST(FastMode, ARowGoesToTheStoreOnceNoRecordToComeCanFindIt) {
  const std::vector<std::string> list = {"CV,test",
                                         "長野県,北山郡,南川町,東原市,南川町,2005/09/20",
                                         "長野県,,西原市,,中野市,2006/01/01",
                                         "長野県,,中野村,,中野町,2006/04/01",
                                         "長野県,,上野村,,上野町,2007/04/01",
                                         "以上,,"};
  std::vector<std::string> lines;
  for (const std::string& line : list) lines.push_back(S(line));
  std::vector<MergerRecord> records;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) records.push_back(*ParseMergerRecord(SplitCommaText(lines[i]), i).record);

  std::string source = "h\n";
  const char* addresses[] = {"長野県北山郡南川町1", "長野県北山郡南川町2", "長野県上野村3", "長野県東原市4"};
  for (int i = 0; i < 4; ++i) source += std::to_string(i + 1) + ",x," + S(addresses[i]) + "\n";

  // Row 1 goes a chain: record 0 moves it into record 1's name, record 1 out of every name.
  // Row 2 only record 0 finds; row 3 waits for the last record; row 4 no record finds.
  struct Step {
    std::size_t record;                   // the record that searches next
    std::map<long, std::string> changes;  // what it changes
    std::map<long, bool> mayStore;        // rows 1-4 as it starts
  };
  const Step steps[] = {
      {0, {{1, "長野県西原市南川1"}}, {{1, false}, {2, false}, {3, false}, {4, true}}},
      {1, {{1, "長野県中野市南川1"}}, {{1, false}, {2, true}, {3, false}, {4, true}}},
      {2, {}, {{1, true}, {2, true}, {3, false}, {4, true}}},
      {3, {}, {{1, true}, {2, true}, {3, false}, {4, true}}},
  };

  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted after record 2" : "to the end");
    db::test::TempDatabase temp;
    TestHost host;
    db::WorkDatabase database(temp.File(), db::EngineMode::Server, host.progress);
    database.Login() = db::test::ConfiguredLogin();
    FastWorkTable table(database);
    ImportSettings settings = DefaultImportSettings(Date{2026, 12, 17});
    settings.FirstRowIsHeader = true;
    settings.ColumnPositions = {1, 2, -1, -1};
    settings.SourceFileName = temp.WriteSource("c.csv", source);
    table.Connect();
    table.PrepareSearches(lines);
    table.LoadCustomerRows(settings);
    std::map<long, std::string> last;
    for (int i = 0; i < 4; ++i) last[i + 1] = S(addresses[i]);
    for (const Step& step : steps) {
      if (abort && step.record == 3) break;
      table.FindRecordCandidates(records[step.record], S("長野県"));
      for (const auto& [code, mayStore] : step.mayStore) {
        EXPECT_EQ(table.MayStore(code), mayStore) << "record " << step.record << ", row " << code;
      }
      for (const auto& [code, address] : step.changes) {
        table.StoreNewAddress(std::to_string(code), {S(address), "", ""});
        last[code] = S(address);
      }
    }
    table.FinishSearches();
    if (abort) table.DropPendingRows();
    table.Commit();
    table.Disconnect();

    // Whatever went in went in with its last address and the one it was read with; after
    // an abort, the rows not taken yet stay out.
    const auto rows = db::test::ReadTable(temp.File());
    if (!abort) {
      ASSERT_EQ(rows.size(), 4u);
    }
    for (const auto& row : rows) {
      const long code = std::stol(row.CustCode);
      EXPECT_EQ(row.City, last[code]) << "row " << code;
      EXPECT_EQ(row.OCity, S(addresses[code - 1])) << "row " << code;
    }
  }
}
