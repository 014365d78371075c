// The conversion run end to end against the real work database: load, search, rewrite,
// store, write back and report.

#include "results/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../core/test_files.h"
#include "../core/test_host.h"
#include "../db/db_fixture.h"
#include "db/database_work_table.h"
#include "db/line_reader.h"
#include "results/write_back.h"
#include "text/source_lines.h"

using namespace soranix;
using soranix::db::test::S;
using Lines = std::vector<std::string>;

namespace {

// Sets up a private database, a scripted host and default settings for each test. A test writes
// its input with Source, adjusts the settings, calls Run, and then looks at the results, the
// host's log and the files.
class RunTest : public testing::Test {
 protected:
  RunTest() : database(temp.File(), db::EngineMode::Server, host.progress), table(database) {
    database.Login() = db::test::ConfiguredLogin();
    settings = DefaultImportSettings(Date{2026, 12, 17});
    settings.DateFrom = Date{1999, 4, 1};
    settings.FirstRowIsHeader = true;
    // Column 0 is the customer code, which the run does not use; the name is in 1, the first two
    // address parts are in 2 and 3, and there is no third part.
    settings.ColumnPositions = {1, 2, 3, -1};
  }

  // Runs with the merger list given as UTF-8 lines.
  RunOutcome Run(const Lines& list, ConversionRun::PostalLoader postal = nullptr) {
    // The list is turned into Shift-JIS first, the encoding the converter compares in. The loader
    // then hands out this prepared list in place of reading a file. Without a postal loader the
    // run does no check against today's addresses.
    std::vector<std::string> lines;
    for (const std::string& line : list) lines.push_back(S(line));
    const ConversionDataFile data(std::move(lines));
    ConversionRun run(
        host, results, settings, table, [data] { return data; }, std::move(postal));
    return run.Run();
  }

  // Must come before Run, which reads the file named here. It writes Shift-JIS, so a UTF-8 source
  // has to be written without it.
  void Source(const std::string& utf8) { settings.SourceFileName = temp.WriteSource("customers.csv", S(utf8)); }

  // The order of these members matters: database is built from temp and host, and table from
  // database, so each must be declared after what it uses. Destruction runs the other way round,
  // and the database folder goes last.
  db::test::TempDatabase temp;
  TestHost host;
  db::WorkDatabase database;
  DatabaseWorkTable table;
  ResultsList results;
  ImportSettings settings;
};

// The two #D sub-rules both match 中野, so an address there ends with two candidates. The closing 以上
// line is needed too, because a last record with nothing after it is not applied.
const Lines kList = {
    "CV,test",
    "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23",
    "長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B",
    "#D,中野,中野町",
    "#D,中野,南川中野",
    "以上,,",
};

}  // namespace

TEST_F(RunTest, ConvertsWritesBackAndReportsEveryByteExactly) {
  // The rows mix what writing back must keep: quotes, spaces outside the quotes, half-width kana,
  // extension characters such as 髙 and ①, and both kinds of line end. No record covers the third
  // row.
  Source(
      "コード,名前,住所1,住所2\n"
      "1,\"髙橋 ①\", \"静岡県浜名郡新居町\" ,新居1234\n"
      "2,ｱｲｳ,長野県北山郡南川町,大字中野字上野12\n"
      "3,山田,東京都港区芝公園,1\r\n");
  const RunOutcome outcome = Run(kList);
  ASSERT_TRUE(outcome.connected);
  ASSERT_EQ(outcome.error, "");

  // Results list changes, not source rows: the 東京都 row gives none.
  ASSERT_EQ(results.Count(), 2u);
  const ConversionResult& first = results.At(0);
  EXPECT_EQ(first.LineIndex, 1);
  EXPECT_EQ(first.Name, S("髙橋 ①"));
  EXPECT_EQ(first.NewAddress[0], S("静岡県湖西市新居町"));
  EXPECT_EQ(first.MergerDate, "2010/03/23");
  EXPECT_EQ(first.Mark, ResultMark::rmNone);
  const ConversionResult& second = results.At(1);
  EXPECT_EQ(second.LineIndex, 2);
  EXPECT_EQ(second.Mark, ResultMark::rmHasAlternatives);
  // The first candidate, 中野町, is already applied while the mark asks for a choice. 大字 and 字 are
  // gone: 大字中野字上野12 becomes 中野町上野12.
  EXPECT_EQ(second.NewAddress, (AddressParts{S("長野県東原市南川町"), S("中野町上野12"), ""}));
  EXPECT_EQ(host.status, "2 件");

  // The whole log is compared, so the order of the steps is fixed as well, with the database
  // closed last.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"■データベース接続完了", "■データの読み込み完了", "■コンバートの準備が完了しました。",
                                      "■変換データ読み込み完了", "■データ解析完了", "■データベース切断完了"}));
  EXPECT_TRUE(host.enabled[ActionId::Save]);
  EXPECT_TRUE(host.enabled[ActionId::Report]);
  EXPECT_TRUE(host.enabled[ActionId::Convert]);
  EXPECT_FALSE(host.enabled[ActionId::Abort]);
  EXPECT_TRUE(host.flags.RunStopped);
  // The run has let go of the database by now, and ReadTable opens it separately to look at what
  // was committed.
  EXPECT_FALSE(database.Connected());

  // The work table holds the converted addresses beside the original ones.
  const auto rows = db::test::ReadTable(temp.File());
  // All three rows are stored, including the one no record touched.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].City, S("静岡県湖西市新居町"));
  EXPECT_EQ(rows[0].OCity, S("静岡県浜名郡新居町"));

  // Answers to the file prompts, used in order: the first by SaveAs, the second by ExportReport.
  host.fileNames = {(temp.Folder() / "converted.csv").string(), (temp.Folder() / "report.csv").string()};
  // The loader's fingerprint is the one writing back takes of the file: the save trusts it.
  EXPECT_EQ(SaveAs(settings, results, host, host).error, "");
  // Only the changed cells differ from the source. The quotes and the spaces around them survive,
  // while every line end becomes CR LF, whatever it was before.
  EXPECT_EQ(FileBytes((temp.Folder() / "converted.csv").string()), S("コード,名前,住所1,住所2\r\n"
                                                                     "1,\"髙橋 ①\", \"静岡県湖西市新居町\" ,新居1234\r\n"
                                                                     "2,ｱｲｳ,長野県東原市南川町,中野町上野12\r\n"
                                                                     "3,山田,東京都港区芝公園,1\r\n"));
  EXPECT_TRUE(ExportReport(settings, results, host, host).Written());
  // The row with a single answer has an empty mark and reason; the one with candidates carries ▽
  // and says why.
  EXPECT_EQ(FileBytes((temp.Folder() / "report.csv").string()),
            S("警告,行番号,名称,旧住所１,旧住所２,旧住所３,新住所１,新住所２,新住所３,日付,理由\r\n"
              ",1,\"髙橋 ①\",静岡県浜名郡新居町,新居1234,,静岡県湖西市新居町,新居1234,,2010/03/23,\r\n"
              "▽,2,ｱｲｳ,長野県北山郡南川町,大字中野字上野12,,長野県東原市南川町,中野町上野12,,2005/09/20,候補が複数あります\r\n"));
}

TEST_F(RunTest, ChainedRecordsGiveOneResultEachAndTheLineEndsInItsLastState) {
  Source("h\n1,a,長野県北山郡南川町,\n");
  // The second record looks for 東原市, which is in the address only after the first record has
  // replaced 北山郡. It leaves the rest alone, so 南川町 stays at the end.
  ASSERT_EQ(Run({"CV,test", "長野県,北山郡,南川町,東原市,南川町,2005/09/20", "長野県,,東原市,,西原市,2006/01/01", "以上,,"}).error,
            "");
  ASSERT_EQ(results.Count(), 2u);
  // The link of the chain: the old address of the second result is what the first one wrote, not
  // what the source says.
  EXPECT_EQ(results.At(1).OldAddress[0], results.At(0).NewAddress[0]);
  EXPECT_EQ(results.At(1).NewAddress[0], S("長野県西原市南川町"));
  host.fileNames = {(temp.Folder() / "out.csv").string()};
  // The loader's fingerprint is the one writing back takes of the file: the save trusts it.
  EXPECT_EQ(SaveAs(settings, results, host, host).error, "");
  // Two results but one line in the file, holding the last address.
  EXPECT_EQ(FileBytes((temp.Folder() / "out.csv").string()), S("h\r\n1,a,長野県西原市南川町,\r\n"));
}

TEST_F(RunTest, OnlyRecordsInsideTheDateRangeApply) {
  Source("h\n1,a,長野県北山郡南川町,\n2,b,静岡県浜名郡新居町,\n3,c,静岡県富士郡芝川町,\n");
  settings.DateFrom = Date{2005, 9, 20};
  settings.DateTo = Date{2010, 3, 23};
  ASSERT_EQ(Run({"CV,test", "長野県,北山郡,南川町,東原市,南川町,2005/09/20", "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23",
                 "静岡県,富士郡,芝川町,富士宮市,,2010/03/24", "以上,,"})
                .error,
            "");
  ASSERT_EQ(results.Count(), 2u);
  EXPECT_EQ(results.At(0).LineIndex, 1);
  EXPECT_EQ(results.At(1).LineIndex, 2);
}

TEST_F(RunTest, AbortAnsweredNoGoesOnAndYesStopsWithTheRowsSoFar) {
  Source("h\n1,a,静岡県浜名郡新居町,\n2,b,長野県北山郡南川町,\n");
  // The abort command is pressed once the first record shows in the progress line, before
  // it is applied.
  bool pressed = false;
  // The run lets the host handle messages while it works, and this hook presses abort from there.
  // The flag pressed limits it to one press per run; otherwise the question would come up again
  // for as long as that progress line is the last one.
  host.onProcessMessages = [&] {
    if (!pressed && host.log.back().find("検索中...  ( 1 / ") != std::string::npos) {
      pressed = true;
      host.flags.AbortRequested = true;
    }
  };
  // The scripted reply to the question; false is No.
  host.answers = {false};
  ASSERT_EQ(Run(kList).error, "");
  EXPECT_EQ(results.Count(), 2u);
  EXPECT_EQ(host.questions, (std::vector<std::string>{"中断しますか?"}));
  // The fifth entry, right after the list was read: the progress line seen by the hook does not
  // remain in the log.
  EXPECT_EQ(host.log[4], "■データ解析完了");

  host.answers = {true};
  host.questions.clear();
  // Lets the hook press again in the second run.
  pressed = false;
  ASSERT_EQ(Run(kList).error, "");
  // The two results of the earlier run are gone, and this one stopped before its first record was
  // applied.
  EXPECT_EQ(results.Count(), 0u);
  EXPECT_EQ(host.log[4], "■データ解析を中止しました");
  // The request stays set after the stop, so the host can still tell an aborted run from a
  // finished one.
  EXPECT_TRUE(host.flags.AbortRequested);
  EXPECT_FALSE(host.enabled[ActionId::Save]);
  EXPECT_FALSE(database.Connected());
}

TEST_F(RunTest, ATooShortRecordStopsTheRunThroughItsEndSteps) {
  Source("h\n1,a,静岡県浜名郡新居町,\n2,b,長野県北山郡南川町,\n");
  const RunOutcome outcome =
      Run({"CV,test", "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23", "長野県,北山郡,南川町,東原市", "以上,,"});
  EXPECT_EQ(outcome.error, "line 2: a record needs six fields, it has 4");
  EXPECT_EQ(results.Count(), 1u);  // the rows listed before stay
  // The error does not skip the end steps: the database is still closed and the commands are
  // enabled again.
  EXPECT_EQ(host.log.back(), "■データベース切断完了");
  // A failed run never reads as a success.
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "■データ解析完了"), 0);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "■エラーのためデータ解析を中止しました"), 1);
  EXPECT_FALSE(database.Connected());
  EXPECT_TRUE(host.flags.RunStopped);
  EXPECT_TRUE(host.enabled[ActionId::Load]);
}

// The run checks the address each line ends with against the shipped index of today's
// postal areas, marks the rows that are not today's and names their lines in the log.
TEST_F(RunTest, MarksNewAddressesThatAreNotTodaysAndSaysWhy) {
  Source(
      "h\n"
      "1,a,山梨県中巨摩郡竜王町,篠原100\n"
      "2,b,静岡県浜名郡新居町,新居1234\n"
      "3,c,長野県北山郡南川町,\n");
  const Lines list = {"CV,test",
                      "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23",
                      "山梨県,中巨摩郡,竜王町,甲斐市,竜王,2004/09/01",
                      "長野県,北山郡,南川町,東原市,南川町,2005/09/20",
                      "長野県,,東原市,,西原市,2006/01/01",
                      "以上,,"};
  ASSERT_EQ(Run(list, SharedPostalCheck).error, "");
  ASSERT_EQ(results.Count(), 4u);
  EXPECT_EQ(results.At(0).Mark, ResultMark::rmNone);  // 静岡県湖西市新居町新居1234 is today's
  EXPECT_EQ(results.At(1).NewAddress[0] + results.At(1).NewAddress[1], S("山梨県甲斐市竜王篠原100"));
  EXPECT_EQ(results.At(1).Mark, ResultMark::rmNotCurrentAddress);
  // 甲斐市 itself is known and only the area 竜王篠原 is not. For 西原市 in 長野県 below, the check already
  // fails at the municipality.
  EXPECT_EQ(results.At(1).AddressCheck, PostalCheckResult::UnknownArea);
  // Line 3 went through two records: only its last address is checked.
  EXPECT_EQ(results.At(2).Mark, ResultMark::rmNone);
  EXPECT_EQ(results.At(3).Mark, ResultMark::rmNotCurrentAddress);
  EXPECT_EQ(results.At(3).AddressCheck, PostalCheckResult::UnknownMunicipality);
  // The log counts lines from 1 with the header included, so the row with LineIndex 1 is named as
  // 行 2 and LineIndex 3 as 行 4. The report further down writes the LineIndex itself, 1.
  EXPECT_EQ(host.log, (std::vector<std::string>{"■データベース接続完了", "■データの読み込み完了",
                                                "■コンバートの準備が完了しました。", "■変換データ読み込み完了", "■データ解析完了",
                                                "※行 2: 新住所の町域が今の郵便番号データにありません",
                                                "※行 4: 新住所の市区町村が今の郵便番号データにありません",
                                                "※郵便番号データにない新住所: 2 件", "■データベース切断完了"}));

  host.fileNames = {(temp.Folder() / "report.csv").string()};
  EXPECT_TRUE(ExportReport(settings, results, host, host).Written());
  const std::string report = FileBytes((temp.Folder() / "report.csv").string());
  // The leading line break ties the match to the start of a report line, so the mark ？ must be its
  // first cell.
  EXPECT_NE(report.find(S("\r\n？,1,a,山梨県中巨摩郡竜王町,篠原100,,山梨県甲斐市竜王,篠原100,,2004/09/01,"
                          "新住所の町域が今の郵便番号データにありません\r\n")),
            std::string::npos);
}

// A row the check refuses offers today's addresses that keep its old name, its own
// address first; it stays marked, and the reviewer picks one instead of typing it.
TEST_F(RunTest, OffersTodaysAddressesForARowThatIsNotTodays) {
  Source(
      "h\n"
      "1,a,群馬県勢多郡宮城村,大字鼻毛石1\n"
      "2,b,群馬県多野郡新町,1080\n"
      "3,c,山梨県中巨摩郡竜王町,篠原100\n");
  // The first two records leave the new town empty, so 宮城村 and 新町 drop out of the address. That is
  // how a name still needed today can get lost.
  const Lines list = {"CV,test", "群馬県,勢多郡,宮城村,前橋市,,2004/12/05,#B", "群馬県,多野郡,新町,高崎市,,2006/01/23",
                      "山梨県,中巨摩郡,竜王町,甲斐市,竜王,2004/09/01", "以上,,"};
  ASSERT_EQ(Run(list, SharedPostalCheck).error, "");
  ASSERT_EQ(results.Count(), 3u);
  const auto offered = [&](std::size_t row) { return results.At(row).Alternatives.value_or(std::vector<std::string>{}); };
  EXPECT_EQ(results.At(0).Mark, ResultMark::rmNotCurrentAddress);
  // A candidate is one text with the three address parts separated by commas; the comma at the end
  // stands before the empty third part.
  EXPECT_EQ(offered(0), (Lines{S("群馬県前橋市,鼻毛石1,"), S("群馬県前橋市,鼻毛石町1,")}));
  EXPECT_EQ(results.At(0).NewAddress[1], S("鼻毛石1"));
  EXPECT_EQ(results.At(1).Mark, ResultMark::rmNotCurrentAddress);
  // The record dropped 新町, leaving 高崎市 with 1080 alone. The second offer puts the old town name
  // back in front of the number.
  EXPECT_EQ(offered(1), (Lines{S("群馬県高崎市,1080,"), S("群馬県高崎市,新町1080,")}));
  // Nothing of today keeps 竜王篠原: no alternatives, the mark alone.
  EXPECT_EQ(results.At(2).Mark, ResultMark::rmNotCurrentAddress);
  EXPECT_FALSE(results.At(2).Alternatives);
}

TEST_F(RunTest, AMissingPostalIndexIsReportedAndMarksNothing) {
  Source("h\n1,a,山梨県中巨摩郡竜王町,篠原100\n");
  // The loader reports a failure in place of an index, and the run has to carry on without one.
  const auto missing = [] { return PostalCheckFile(Failure{"/nowhere/postal_areas.txt: cannot open"}); };
  ASSERT_EQ(Run({"CV,test", "山梨県,中巨摩郡,竜王町,甲斐市,竜王,2004/09/01", "以上,,"}, missing).error, "");
  ASSERT_EQ(results.Count(), 1u);
  // With the index this same address is marked as not today's. Without it the row stays unmarked,
  // and the log line is what tells the user that nothing was checked.
  EXPECT_EQ(results.At(0).Mark, ResultMark::rmNone);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                      "※郵便番号データを読めないため、新住所を確認していません: /nowhere/postal_areas.txt: cannot open"),
            host.log.end());
}

TEST_F(RunTest, AResultTooLongToStoreLeavesItsRowUnchangedAndMarkedAndTheRunGoesOn) {
  // 478 + 18 bytes fit the table's 500; the record makes part 1 twelve bytes longer.
  const std::string filler(478, 'x');
  Source("h\n1,a,長野県北山郡南川町" + filler + ",\n2,b,長野県北山郡南川町,\n");
  ASSERT_EQ(Run({"CV,test", "長野県,北山郡,南川町,東原市東原市東原市,南川町,2005/09/20", "長野県,,南川町,,南川町南川町,2006/01/01",
                 "以上,,"})
                .error,
            "");
  ASSERT_EQ(results.Count(), 3u);
  EXPECT_EQ(results.At(0).LineIndex, 1);
  EXPECT_EQ(results.At(0).Mark, ResultMark::rmTooLong);
  // A refused row shows its old address as the new one, so saving writes nothing different for it.
  EXPECT_EQ(results.At(0).NewAddress, results.At(0).OldAddress);
  EXPECT_EQ(results.At(1).NewAddress[0], S("長野県東原市東原市東原市南川町"));
  // The later record finds the unchanged row again, too long again: it is listed once.
  EXPECT_EQ(results.At(2).LineIndex, 2);
  EXPECT_EQ(results.At(2).NewAddress[0], S("長野県東原市東原市東原市南川町南川町"));
  // The table keeps the original text as well, not a cut one.
  EXPECT_EQ(db::test::ReadTable(temp.File())[0].City, S("長野県北山郡南川町" + filler));
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), "■住所を変更できなかった行: 1 件 (一覧の × 印の行)"), host.log.end());

  host.fileNames = {(temp.Folder() / "out.csv").string()};
  EXPECT_EQ(SaveAs(settings, results, host, host).error, "");
  EXPECT_EQ(FileBytes((temp.Folder() / "out.csv").string()),
            S("h\r\n1,a,長野県北山郡南川町" + filler + ",\r\n2,b,長野県東原市東原市東原市南川町南川町,\r\n"));
}

TEST_F(RunTest, AUtf8AddressWithACharacterShiftJisCannotHoldStaysAsItWas) {
  settings.Encoding = TextEncoding::Utf8;
  const std::string file = "h\n1,𠮷田,静岡県浜名郡新居町,𠮷1\n2,b,静岡県浜名郡新居町,新居1−2\n";
  settings.SourceFileName = temp.WriteSource("customers.csv", file);
  ASSERT_EQ(Run(kList).error, "");
  ASSERT_EQ(results.Count(), 2u);
  EXPECT_EQ(results.At(0).Mark, ResultMark::rmNotShiftJis);
  EXPECT_EQ(results.At(1).Mark, ResultMark::rmNone);
  host.fileNames = {(temp.Folder() / "out.csv").string()};
  EXPECT_EQ(SaveAs(settings, results, host, host).error, "");
  EXPECT_EQ(FileBytes((temp.Folder() / "out.csv").string()),
            "h\r\n1,𠮷田,静岡県浜名郡新居町,𠮷1\r\n2,b,静岡県湖西市新居町,新居1−2\r\n");
}

TEST_F(RunTest, AServerThatCannotBeReachedLeavesEverythingAsItWas) {
  // Names a server port on which no database is expected to answer, so connecting is the step that
  // fails. The fixture's own database and table stay out of this test.
  db::WorkDatabase unreachable("localhost/3999:" + temp.File(), db::EngineMode::Server, host.progress);
  unreachable.Login() = db::test::ConfiguredLogin();
  DatabaseWorkTable unreachableTable(unreachable);
  Source("h\n1,a,静岡県浜名郡新居町,\n");
  // The empty list has no part in the outcome, as the run ends before a list is needed.
  ConversionRun run(host, results, settings, unreachableTable, [] { return ConversionDataFile(std::vector<std::string>{}); });
  const RunOutcome outcome = run.Run();
  EXPECT_FALSE(outcome.connected);
  EXPECT_FALSE(outcome.error.empty());
  // The connecting message stays as the only entry; no end steps follow a connection that was
  // never made.
  EXPECT_EQ(host.log, (std::vector<std::string>{"□データベースに接続中..."}));
  // Not one command was switched on or off, so the user is left with the same choices as before.
  EXPECT_TRUE(host.enabled.empty());
}

// Results refer to source lines by index. If loading and writing back cut the text differently,
// every address after the first difference would be written to the wrong line.
TEST(SourceLines, WriteBackCutsLinesTheWayLoadingReadsThem) {
  const std::string text("a\r\nb\rc\n\n\x1A\0d\r\r\ne", 17);
  // The process id keeps test processes running at the same time from sharing the file.
  const auto path = std::filesystem::temp_directory_path() / ("soranix_lines_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << text;
  db::LineReader reader(path.string());
  Lines loaded;
  for (std::string line; reader.Next(line);) loaded.push_back(line);
  std::filesystem::remove(path);
  const auto views = SourceLineViews(text);
  EXPECT_EQ(Lines(views.begin(), views.end()), loaded);
  EXPECT_EQ(loaded.size(), 5u);
}

TEST(SourceLines, LoadingTakesTheFingerprintWritingBackTakes) {
  // Longer than the reader's buffer, so that it hashes in several pieces.
  std::string text;
  // Gives 388,890 bytes: 88,890 digits and 15 more bytes on each of the 20,000 lines. The ending
  // below adds 24.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",name,address\r\n";
  text += "last line without an end";
  const auto path = std::filesystem::temp_directory_path() / ("soranix_fingerprint_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << text;
  db::LineReader reader(path.string());
  // The reader has to reach the end before it is asked for its fingerprint, since it hashes the
  // bytes as it reads them.
  for (std::string line; reader.Next(line);) {
  }
  // Reads the file again by the other route, so it must run before the file is removed.
  const auto written = FingerprintOf(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(reader.Fingerprint(), *written);
  // Size counts the bytes of the file, line ends included, not the text of the lines.
  EXPECT_EQ(written->size, text.size());
}
