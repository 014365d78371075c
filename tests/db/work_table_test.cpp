// Loading, searching, storing and clearing the work table against the real server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "db/fb_connection.h"
#include "db_fixture.h"

namespace soranix::db::test {
namespace {

// Runs the work table through its life on a real server: a source file is written and loaded,
// candidates are searched, a new address is stored and the table is cleared, with the result read
// back from the database. RecordingHost stands in for the user interface, keeping the messages and
// questions and feeding prepared answers. The fixture connects and loads in one step, and each
// test then disconnects or searches as it needs. Failure tests also check that the loading flag,
// the busy cursor or the transaction is not left behind.
const std::array<std::int32_t, 4> kAllColumns{0, 1, 2, 3};

class WorkTableTest : public ::testing::Test {
 protected:
  // The database is built from temp_ and host_.progress, so both members must stay declared before
  // it.
  WorkTableTest() : database_(temp_.File(), EngineMode::Server, host_.progress) {
    database_.Login() = ConfiguredLogin();
    settings_.ColumnPositions = kAllColumns;
  }

  void Load(const std::string& bytes) {
    settings_.SourceFileName = temp_.WriteSource("source.csv", bytes);
    database_.Connect();
    database_.LoadCustomerRows(settings_);
  }

  // Returns line numbers as sorted text, so the expectations do not depend on the order in which
  // rows arrive. Text order puts "10" before "2", which does not matter while the tests have fewer
  // than eleven rows.
  std::vector<std::string> FoundLines(const std::string& prefecture, const std::string& oldName2) {
    std::vector<std::string> lines;
    for (const SearchRow& row : database_.FindCandidates(prefecture, oldName2)) lines.push_back(std::to_string(row.LineIndex));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  TempDatabase temp_;
  RecordingHost host_;
  WorkDatabase database_;
  ImportSettings settings_;
};

// The rows are the whole expected table. The first argument of Loaded is the line number in the
// file, counted from 0 with the header line included.
struct LoadCase {
  const char* name;
  std::string file;
  bool header;
  std::array<std::int32_t, 4> positions;
  std::vector<TableRow> rows;
};

// Lets a failure show the case name rather than the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// The table is built on the first call and shared by later ones. Its cases fix the numbering and
// the gaps: an empty line still makes a row and uses up its number, a position of -1 or past the
// last field gives an empty part, and a file without data lines gives one empty row, numbered 0,
// or 1 after a header.
const std::vector<LoadCase>& LoadCases() {
  static const std::vector<LoadCase> cases = {
      {"three_lines",
       "n0,c0,t0,a0\nn1,c1,t1,a1\nn2,c2,t2,a2\n",
       false,
       kAllColumns,
       {Loaded(0, "n0", "c0", "t0", "a0"), Loaded(1, "n1", "c1", "t1", "a1"), Loaded(2, "n2", "c2", "t2", "a2")}},
      {"header_line_is_row_zero",
       "NAME,CITY,TOWN,ADDRESS\nn1,c1,t1,a1\nn2,c2,t2,a2\nn3,c3,t3,a3\n",
       true,
       kAllColumns,
       {Loaded(1, "n1", "c1", "t1", "a1"), Loaded(2, "n2", "c2", "t2", "a2"), Loaded(3, "n3", "c3", "t3", "a3")}},
      {"empty_line_keeps_numbers",
       "n0,c0,t0,a0\n\nn2,c2,t2,a2\n",
       false,
       kAllColumns,
       {Loaded(0, "n0", "c0", "t0", "a0"), Loaded(1, "", "", "", ""), Loaded(2, "n2", "c2", "t2", "a2")}},
      {"short_line_gives_empty_parts", "n0,c0\n", false, kAllColumns, {Loaded(0, "n0", "c0", "", "")}},
      {"position_beyond_the_fields", "n0,c0,t0,a0\n", false, {0, 1, 5, 3}, {Loaded(0, "n0", "c0", "", "a0")}},
      {"no_name_column", "c0,t0,a0\n", false, {-1, 0, 1, 2}, {Loaded(0, "", "c0", "t0", "a0")}},
      {"last_line_without_break",
       "n0,c0,t0,a0\nn1,c1,t1,a1",
       false,
       kAllColumns,
       {Loaded(0, "n0", "c0", "t0", "a0"), Loaded(1, "n1", "c1", "t1", "a1")}},
      {"crlf_ends_and_bare_cr_stays",
       "n0,c\r0,t0,a0\r\nn1,c1,t1,a1\r\n",
       false,
       kAllColumns,
       {Loaded(0, "n0", "c\r0", "t0", "a0"), Loaded(1, "n1", "c1", "t1", "a1")}},
      {"empty_file_gives_one_empty_row", "", false, kAllColumns, {Loaded(0, "", "", "", "")}},
      {"header_alone_gives_one_empty_row", "NAME,CITY\n", true, kAllColumns, {Loaded(1, "", "", "", "")}},
      {"quoted_fields", "\"n,0\", c0 ,\"t0\",a0\n", false, kAllColumns, {Loaded(0, "n,0", "c0", "t0", "a0")}},
  };
  return cases;
}

// Joins the fixture with the case table, so each case gets a fresh database and its own settings.
class LoadRulesTest : public WorkTableTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRulesTest, StoresOneRowALine) {
  const LoadCase& c = GetParam();
  // Both settings must be in place before Load, which hands settings_ to the database.
  settings_.FirstRowIsHeader = c.header;
  settings_.ColumnPositions = c.positions;
  Load(c.file);
  database_.Disconnect();
  EXPECT_EQ(ReadTable(temp_.File()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadRulesTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkTableTest, LoadReportsEachLineAndReplacesEarlierRows) {
  Load("n0,c0\nn1,c1\nn2,c2\n");
  // Three lines give two counts, because the last line is followed by the closing messages
  // instead.
  EXPECT_EQ(host_.written,
            (std::vector<std::string>{"□対象データの読み込み...", "□対象データの読み込み... 1 件", "□対象データの読み込み... 2 件",
                                      "■データの読み込み完了", "■コンバートの準備が完了しました。"}));
  // The running messages marked with □ were written but do not stay in the log; only the two
  // closing lines do.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"■データの読み込み完了", "■コンバートの準備が完了しました。"}));
  // The flag has to be up whenever the window repaints, so that the window can tell a load is
  // running.
  EXPECT_TRUE(std::all_of(host_.loadingAtRepaint.begin(), host_.loadingAtRepaint.end(), [](bool b) { return b; }));
  EXPECT_FALSE(host_.flags.Loading);
  EXPECT_FALSE(host_.busyCursor);
  EXPECT_FALSE(database_.TransactionActive());

  settings_.SourceFileName = temp_.WriteSource("second.csv", "x0,y0\n");
  // The same connection is used for the second load. Its one row replaces the three earlier ones,
  // and the two missing fields become empty parts.
  database_.LoadCustomerRows(settings_);
  database_.Disconnect();
  EXPECT_EQ(ReadTable(temp_.File()), (std::vector<TableRow>{Loaded(0, "x0", "y0", "", "")}));
}

// Every byte value except the line feed and the delimiter, between two letters so that
// neither trimming nor quoting applies.
std::string EveryByte() {
  std::string text = "A";
  // An int is needed here: an unsigned char would wrap before reaching 256 and the loop would not
  // end. The result has 254 byte values and the two letters, 256 bytes in all.
  for (int b = 0; b < 256; ++b) {
    if (b != '\n' && b != ',') text += static_cast<char>(b);
  }
  return text + "Z";
}

TEST_F(WorkTableTest, EveryByteSurvivesLoadSearchAndStore) {
  const std::vector<std::string> fields = {
      "\x87\x40\xFB\xFC\xF0\x40",  // ① 髙 and a user-defined character
      "\xB6\xC0\xB6\xC5",          // half-width kana
      "abc\x83",                   // a lone lead byte at the end
      "a\x81 b",                   // a lead byte before a space
      "\x83\x5C\x95\x5C",          // ソ表: trail bytes 0x5C
      EveryByte(),
  };
  std::string file;
  // The test text is the third column, so it arrives as Address[1] and later as the town; "c" and
  // "t" fill the parts around it.
  for (std::size_t i = 0; i < fields.size(); ++i) file += "n" + std::to_string(i) + ",c," + fields[i] + ",t\n";
  settings_.ColumnPositions = {0, 1, 2, 3};
  Load(file);

  // Two empty search values match every row, so this reads back the whole table through the
  // search.
  std::vector<SearchRow> rows = database_.FindCandidates("", "");
  ASSERT_EQ(rows.size(), fields.size());
  // Sorted by line number, because the rows are compared with fields by index.
  std::sort(rows.begin(), rows.end(), [](const SearchRow& a, const SearchRow& b) { return a.LineIndex < b.LineIndex; });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(rows[i].Address[1], fields[i]) << "line " << i;
    EXPECT_EQ(rows[i].Address[0], "c");
  }

  // Row 2 gets three texts that differ from what was loaded as its city, town and address,
  // including the one with 256 bytes.
  database_.StoreNewAddress(2, {fields[0], fields[5], fields[2]});
  database_.Disconnect();
  const std::vector<TableRow> table = ReadTable(temp_.File());
  ASSERT_EQ(table.size(), fields.size());
  EXPECT_EQ(table[2].City, fields[0]);
  EXPECT_EQ(table[2].Town, fields[5]);
  EXPECT_EQ(table[2].Address, fields[2]);
  // The original town still holds the loaded text, "abc" with a lone lead byte, although the
  // current town was replaced.
  EXPECT_EQ(table[2].OTown, fields[2]);
  EXPECT_EQ(table[5].OTown, fields[5]);
}

TEST_F(WorkTableTest, SearchIsCharacterAwareAndKeepsWildcards) {
  Load(S("n,東京都,港区,芝公園\n"  // 0
         "n,東京都港,区芝,公園\n"  // 1: 港区 across two parts
         "n,大阪府,北区,") +
       "\x83\x5C\n" +                                            // 2: ソ, its trail byte is a backslash
       S("n,大阪府,北区,a\\b\n") +                               // 3: a real backslash
       S("n,東京都,千代田区,") + "\x87\x40\xFB\xFC\xF0\x40\n" +  // 4: extension characters
       S("n,京都府,京都市,") + "\x81\x5F\n" +                    // 5: ＼
       S("n,京都府,京都市,") + "\x81\x60\n" +                    // 6: ～ (0x60 where ＼ has 0x5F)
       "n,,,\n");                                                // 7: no address

  using Lines = std::vector<std::string>;
  // Row 1 has 港 at the end of one part and 区 at the start of the next. It is found, so the parts
  // are matched as one joined text.
  EXPECT_EQ(FoundLines(S("東京都"), S("港区")), (Lines{"0", "1"}));
  // Only the real backslash in row 3 counts. In row 2 the same byte 0x5C is the second half of ソ.
  EXPECT_EQ(FoundLines("", "\\"), (Lines{"3"}));
  EXPECT_EQ(FoundLines(S("大阪府"), ""), (Lines{"2", "3"}));
  EXPECT_EQ(FoundLines("", "\xFB\xFC"), (Lines{"4"}));
  // The search text ends in the byte of an underscore, yet it is no wildcard here: ～ in row 6
  // differs from ＼ in that byte alone and is not found.
  EXPECT_EQ(FoundLines("", "\x81\x5F"), (Lines{"5"}));
  // A real underscore in the search value stands for one character, here 京 in the first value and
  // 区 in the second. Row 4 also has 東京都 but no 港.
  EXPECT_EQ(FoundLines(S("東_都"), S("港_")), (Lines{"0", "1"}));
  // Two underscores need two characters between 東 and 都, and 東京都 has one.
  EXPECT_EQ(FoundLines(S("東__都"), ""), (Lines{}));
  // A percent sign in the value spans any text, so 市 and ＼ need not be neighbours.
  EXPECT_EQ(FoundLines(S("京都府"), S("市%＼")), (Lines{"5"}));
  EXPECT_EQ(FoundLines("", ""), (Lines{"0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_FALSE(database_.TransactionActive());
}

TEST_F(WorkTableTest, SearchReturnsTheNamedColumns) {
  Load(S("山田,東京都,港区,芝公園\n"));
  const std::vector<SearchRow> rows = database_.FindCandidates(S("東京都"), S("港区"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].LineIndex, 0);
  EXPECT_EQ(rows[0].Name, S("山田"));
  // Address holds the three parts in the order of the columns: prefecture, city and the rest.
  EXPECT_EQ(rows[0].Address, (std::array<std::string, 3>{S("東京都"), S("港区"), S("芝公園")}));
}

class AbortTest : public WorkTableTest {
 protected:
  // Ten equal rows all match the search, so the number returned shows where it stopped. The load
  // also processes messages, so its calls must not count.
  void SetUp() override {
    std::string file;
    for (int i = 0; i < 10; ++i) file += S("n,東京都,港区,芝\n");
    Load(file);
    host_.processMessagesCalls = 0;  // counted from the search on
    host_.onProcessMessages = [this](int call) {
      // The request is raised at the third call alone. With "from the third on" it would come back
      // after each No, and the question would be asked again for the following rows.
      if (call == 3) host_.flags.AbortRequested = true;
    };
  }
};

TEST_F(AbortTest, YesKeepsTheRowsFetchedSoFar) {
  host_.answers = {true};
  const std::vector<SearchRow> rows = database_.FindCandidates(S("東京都"), S("港区"));
  // The row at which the user says Yes is kept, so three calls give three rows.
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(host_.questions, (std::vector<std::string>{"中断しますか?"}));
  // After a Yes the request stays set, so the caller can tell a stopped search from a finished
  // one.
  EXPECT_TRUE(host_.flags.AbortRequested);
  EXPECT_FALSE(database_.TransactionActive());
}

TEST_F(AbortTest, NoGoesOnAndClearsTheRequest) {
  host_.answers = {false};
  const std::vector<SearchRow> rows = database_.FindCandidates(S("東京都"), S("港区"));
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_FALSE(host_.flags.AbortRequested);
  // One call for each of the ten rows: after the No the search ran to its end.
  EXPECT_EQ(host_.processMessagesCalls, 10);
}

TEST_F(WorkTableTest, StoreNewAddressChangesOnlyTheCurrentAddress) {
  Load(S("n,東京都,港区,芝\nm,大阪府,北区,梅田\n"));
  // The row is chosen by its line number, so 1 is the second line of the file.
  database_.StoreNewAddress(1, {S("大阪府"), S("北区"), S("梅田１")});
  database_.StoreNewAddress(999, {"x", "y", "z"});  // no such row: nothing happens
  EXPECT_FALSE(database_.TransactionActive());
  database_.Disconnect();
  // In the second row the new 梅田１ stands among the current parts, while the last three values are
  // the original address and still end in 梅田. The first row is unchanged.
  EXPECT_EQ(ReadTable(temp_.File()),
            (std::vector<TableRow>{Loaded(0, "n", S("東京都"), S("港区"), S("芝")),
                                   {"1", "", "m", S("大阪府"), S("北区"), S("梅田１"), S("大阪府"), S("北区"), S("梅田")}}));
}

TEST_F(WorkTableTest, ClearEmptiesTheTableAndDisconnects) {
  Load("n,c,t,a\n");
  database_.Disconnect();
  // The clear opens a connection of its own and closes it again, which is why it works after
  // Disconnect.
  database_.ClearCustomerRows();
  EXPECT_FALSE(database_.Connected());
  EXPECT_TRUE(ReadTable(temp_.File()).empty());
  // The load had logged two lines before. Only the closing line is left, so the clear starts the
  // log afresh and replaces its own running message when it is done.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"■終了処理が完了しました"}));
}

TEST_F(WorkTableTest, ClearReportsAServerThatCannotBeReached) {
  // The test relies on no server listening on port 3999.
  database_.SetServer("localhost/3999");
  // EXPECT_THROW would check only the type; the catch also asks whether the error counts as an
  // unreachable server. FAIL leaves the test at once if nothing is thrown.
  try {
    database_.ClearCustomerRows();
    FAIL() << "no error";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.Unreachable()) << error.what();
  }
  EXPECT_FALSE(database_.Connected());
  // The running message stays in the log, because the closing line that would replace it was not
  // reached.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"□終了処理を行っています..."}));
}

// The first load leaves a row behind, so the empty table at the end shows that a load drops the
// old rows even when its new file cannot be read.
TEST_F(WorkTableTest, MissingSourceFileEndsTheLoadCleanly) {
  Load("n,c,t,a\n");
  settings_.SourceFileName = (temp_.Folder() / "missing.csv").string();
  EXPECT_THROW(database_.LoadCustomerRows(settings_), std::runtime_error);
  EXPECT_FALSE(host_.flags.Loading);
  EXPECT_FALSE(host_.busyCursor);
  EXPECT_FALSE(database_.TransactionActive());
  database_.Disconnect();
  EXPECT_TRUE(ReadTable(temp_.File()).empty());  // the deletion was committed
}

TEST_F(WorkTableTest, OverlongFieldNamesItsLineAndTheLimitAndKeepsTheRowsBefore) {
  try {
    // The third line carries a first address part of 5000 bytes, ten times the limit named in the
    // message.
    Load("n0,c0\nn1,c1\nn2," + std::string(5000, 'x') + "\nn3,c3\n");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("行 2 (ファイルの 3 行目) の住所欄 1"), std::string::npos) << message;
    EXPECT_NE(message.find("5000 バイト"), std::string::npos) << message;
    // "500 バイト" is not contained in "5000 バイト", where another zero stands before the blank, so
    // this match proves that the limit is named as well.
    EXPECT_NE(message.find("500 バイト"), std::string::npos) << message;
  }
  EXPECT_FALSE(host_.flags.Loading);
  EXPECT_FALSE(database_.TransactionActive());
  database_.Disconnect();
  EXPECT_EQ(ReadTable(temp_.File()).size(), 2u);
}

TEST_F(WorkTableTest, Utf16AndBinaryFilesAreRefusedBeforeAnyLineIsStored) {
  // The lengths are given because the texts contain NUL bytes, at which a string made from a plain
  // literal would end. The first literal is split after \xFE, since the letter a is a hex digit
  // and would be read as part of the escape. It is UTF-16 with its byte order mark.
  for (const std::string& bytes : {std::string("\xFF\xFE"
                                               "a\0,\0b\0\n\0",
                                               10),
                                   std::string("n,\0c\0\x01\x02,t\n", 11)}) {
    try {
      // Load connects on each round, so each round has to disconnect before the next one starts.
      Load(bytes);
      FAIL() << "not refused";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("このファイルは"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(host_.flags.Loading);
    database_.Disconnect();
    EXPECT_TRUE(ReadTable(temp_.File()).empty());
  }
}

TEST_F(WorkTableTest, Utf8FileLoadsAsShiftJisAndTellsTheRowsWithStandIns) {
  // The encoding has to be set before Load. The byte order mark at the start is dropped before the
  // fields are split, or the quotes around the first name would not count as quotes.
  settings_.Encoding = TextEncoding::Utf8;
  Load("\xEF\xBB\xBF\"𠮷田\",静岡県浜名郡新居町,新居,1\n髙橋,長野県𠮷野町,,\n");
  database_.Disconnect();
  // 𠮷 has no Shift-JIS code and becomes ？, while 髙 has one among the extension characters and is
  // kept.
  EXPECT_EQ(ReadTable(temp_.File()), (std::vector<TableRow>{Loaded(0, S("？田"), S("静岡県浜名郡新居町"), S("新居"), "1"),
                                                            Loaded(1, S("髙橋"), S("長野県？野町"), "", "")}));
  EXPECT_FALSE(database_.RowHasStandIns(0));  // a name is only shown
  EXPECT_TRUE(database_.RowHasStandIns(1));
}

TEST_F(WorkTableTest, AnAddressColumnWithoutAddressesIsReported) {
  // An address column is chosen, but at position 3, which lines of two fields do not have. Every
  // address is therefore empty, and the load completes with a notice in the log.
  settings_.ColumnPositions = {0, 3, -1, -1};
  Load("n0,c0\nn1,c1\n");
  EXPECT_NE(std::find_if(host_.log.begin(), host_.log.end(),
                         [](const std::string& line) { return line.find("どの行にも住所がありません") != std::string::npos; }),
            host_.log.end());
}

TEST_F(WorkTableTest, AbortDuringTheLoadStopsAfterTheConfirmation) {
  host_.onProcessMessages = [this](int call) {
    if (call == 2) host_.flags.AbortRequested = true;
  };
  // The Yes is there to catch a second question: if the No did not clear the request, the load
  // would ask again, take the Yes and stop.
  host_.answers = {false, true};  // No goes on, Yes stops
  Load("n0,c0\nn1,c1\nn2,c2\nn3,c3\nn4,c4\nn5,c5\n");
  EXPECT_EQ(host_.questions, (std::vector<std::string>{"中断しますか?"}));  // the No cleared the request
  // After the No the load reaches its normal end, with the same log as an undisturbed one.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"■データの読み込み完了", "■コンバートの準備が完了しました。"}));

  host_.questions.clear();
  host_.onProcessMessages = [this](int call) {
    if (call == 2) host_.flags.AbortRequested = true;
  };
  // The counter goes back to 0 so that the request comes at the second call of this load too.
  host_.processMessagesCalls = 0;
  host_.answers = {true};
  database_.LoadCustomerRows(settings_);
  EXPECT_EQ(host_.questions, (std::vector<std::string>{"中断しますか?"}));
  EXPECT_EQ(host_.log.back(), "■データの読み込みを中止しました");
  // As in a search, a Yes leaves the request set, while the loading flag is taken back.
  EXPECT_TRUE(host_.flags.AbortRequested);
  EXPECT_FALSE(host_.flags.Loading);
  database_.Disconnect();
  EXPECT_EQ(ReadTable(temp_.File()).size(), 2u);  // the lines stored before the question
}

TEST_F(WorkTableTest, ALoadWaitsForNoOtherRunAndAClearLeavesItsRows) {
  Load("n0,c0\n");  // this run holds the table until it disconnects
  // The second run has its own host, so its messages and flags do not mix with those of the first.
  RecordingHost otherHost;
  WorkDatabase other(temp_.File(), EngineMode::Server, otherHost.progress);
  other.Login() = ConfiguredLogin();
  // Connecting is allowed while another run holds the table; only the load is refused.
  other.Connect();
  try {
    other.LoadCustomerRows(settings_);
    FAIL() << "a second run was let in";
  } catch (const std::runtime_error& error) {
    // Named by the run that holds it: this test's own process.
    EXPECT_NE(
        std::string(error.what())
            .find("別のコンバート（" + std::string(program_invocation_short_name) + "、プロセス番号 " + std::to_string(::getpid())),
        std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("が同じ作業用データベースを使用中です"), std::string::npos) << error.what();
  }
  other.Disconnect();
  // The clear does not throw while the other run holds the table. It leaves the rows alone, as the
  // count below shows.
  other.ClearCustomerRows();
  EXPECT_EQ(ReadTable(temp_.File()).size(), 1u);

  database_.Disconnect();  // the run ends: now the other may load and clear
  other.Connect();
  // The same object that was refused can load after connecting again, so the refusal leaves
  // nothing behind that blocks it.
  other.LoadCustomerRows(settings_);
  other.Disconnect();
  other.ClearCustomerRows();
  EXPECT_TRUE(ReadTable(temp_.File()).empty());
}

TEST_F(WorkTableTest, MissingTableEndsTheLoadCleanly) {
  {
    // The programs' own user may not drop the table: the owner does, through the embedded engine.
    Connection admin;
    AttachOptions options;
    options.DatabaseName = temp_.File();
    // This keeps the connection on the embedded engine, with no server involved.
    options.EmbeddedOnly = true;
    options.Login = {"SYSDBA", ""};
    admin.Attach(options);
    admin.Prepare("DROP TABLE CUSTOMERS");
    admin.Execute();
    // The administrator's connection is closed before the run under test opens its own.
    admin.Detach();
  }
  // The steps of Load are written out so that only the load itself is expected to throw; a failure
  // to connect would still fail the test.
  settings_.SourceFileName = temp_.WriteSource("source.csv", "n,c,t,a\n");
  database_.Connect();
  EXPECT_THROW(database_.LoadCustomerRows(settings_), DatabaseError);
  EXPECT_FALSE(host_.flags.Loading);
  EXPECT_FALSE(host_.busyCursor);
  EXPECT_FALSE(database_.TransactionActive());
  // The search must fail in the same orderly way on a connection whose load has just failed, and
  // must end its transaction too.
  EXPECT_THROW(database_.FindCandidates("", ""), DatabaseError);
  EXPECT_FALSE(database_.TransactionActive());
}

}  // namespace
}  // namespace soranix::db::test
