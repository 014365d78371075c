// The key of CUSTOMERS around a load, against the real engines. The embedded engine loads
// without it and builds it once the rows are in: however a run ends, the next one finds it
// on and unique, and finds every row by it. A run leaves no deleted rows to the next.

#include <gtest/gtest.h>

#include "db/fast_work_table.h"
#include "db/fb_connection.h"
#include "db_fixture.h"

namespace soranix::db::test {
namespace {

constexpr int kRows = 300;

// Says nothing; asks to stop once `stopAt` lines are read (never when 0).
class StopAt : public WorkProgress {
 public:
  void LoadStarted() override {}
  void RowsRead(long count) override { read = count; }
  void RowsLoaded(LoadEnd, bool) override {}
  void LoadFinished() override {}
  bool StopRequested() override { return stopAt > 0 && read >= stopAt; }
  void ClearStarted() override {}
  void ClearCommitted() override {}
  void ClearEnded() override {}
  long stopAt = 0;
  long read = 0;
};

enum class Ending { Complete, Aborted, Failed };

struct RunCase {
  const char* name;
  EngineMode mode;
  bool fast;  // the fast work table with its own connections, else the plain load
  Ending ending;
};

void PrintTo(const RunCase& runCase, std::ostream* out) { *out << runCase.name; }

std::string SourceFile(int rows, bool overlongLast) {
  std::string file;
  for (int i = 0; i < rows; ++i) file += "n" + std::to_string(i) + S(",東京都,港区,芝") + std::to_string(i) + "\n";
  if (overlongLast) file += "x," + std::string(600, 'x') + "\n";
  return file;
}

void Attach(Connection& connection, const std::string& file, EngineMode mode, const DatabaseLogin& login) {
  AttachOptions options;
  options.DatabaseName = mode == EngineMode::Server ? "localhost:" + file : file;
  options.EmbeddedOnly = mode == EngineMode::Embedded;
  options.Login = login;
  connection.Attach(options);
}

class KeyIndexTest : public ::testing::TestWithParam<RunCase> {
 protected:
  KeyIndexTest() : database_(temp_.File(), GetParam().mode, progress_) {
    database_.Login() = ConfiguredLogin();
    if (GetParam().mode == EngineMode::Embedded) database_.Login().Password.clear();
    settings_.ColumnPositions = {0, 1, 2, 3};
  }

  // A run of the case's kind over `source`, ending as the case says; the table's rows stay.
  void Run(const std::string& source, Ending ending) {
    settings_.SourceFileName = temp_.WriteSource("source.csv", source);
    progress_.stopAt = ending == Ending::Aborted ? kRows / 2 : 0;
    progress_.read = 0;
    if (!GetParam().fast) {
      database_.Connect();
      if (ending == Ending::Failed) {
        EXPECT_THROW(database_.LoadCustomerRows(settings_), std::runtime_error);
      } else {
        database_.LoadCustomerRows(settings_);
      }
      database_.Disconnect();
      return;
    }
    FastWorkTable table(database_);
    database_.SetLoadConnections(2);
    table.Connect();
    if (ending == Ending::Failed) {
      EXPECT_THROW(table.LoadCustomerRows(settings_), std::runtime_error);
    } else {
      table.LoadCustomerRows(settings_);
    }
    table.FinishSearches();
    if (ending == Ending::Aborted) table.DropPendingRows();
    table.Commit();
    table.Disconnect();
  }

  // Whether the key is on and unique, and turns a second row with the same key away.
  void ExpectKeyOnAndUnique() {
    Connection connection;
    Attach(connection, temp_.File(), EngineMode::Server, ConfiguredLogin());
    connection.Prepare(
        "SELECT RDB$INDEX_INACTIVE AS INACTIVE, RDB$UNIQUE_FLAG AS UNIQUE_FLAG FROM RDB$INDICES "
        "WHERE RDB$RELATION_NAME = 'CUSTOMERS'");
    connection.Execute();
    ASSERT_TRUE(connection.Fetch()) << "CUSTOMERS has no index";
    EXPECT_TRUE(connection.Column("INACTIVE").empty() || connection.Column("INACTIVE") == "0") << connection.Column("INACTIVE");
    EXPECT_EQ(connection.Column("UNIQUE_FLAG"), "1");
    EXPECT_FALSE(connection.Fetch()) << "more than one index";
    connection.Commit();
    connection.Prepare(
        "INSERT INTO CUSTOMERS (CUSTCODE, NAME, CITY, TOWN, ADDRESS, O_CITY, O_TOWN, O_ADDRESS) "
        "VALUES (-1, 'n', 'c', 't', 'a', 'c', 't', 'a')");
    connection.Execute();
    EXPECT_THROW(connection.Execute(), DatabaseError);
    connection.Rollback();
    connection.Detach();
  }

  TempDatabase temp_;
  StopAt progress_;
  WorkDatabase database_;
  ImportSettings settings_;
};

TEST_P(KeyIndexTest, EveryEndLeavesTheKeyOnAndTheNextRunWhole) {
  const Ending ending = GetParam().ending;
  Run(SourceFile(kRows, ending == Ending::Failed), ending);
  ExpectKeyOnAndUnique();

  // The next run loads the whole file and finds its rows by their key.
  Run(SourceFile(kRows, false), Ending::Complete);
  ExpectKeyOnAndUnique();
  database_.Connect();
  database_.StoreNewAddress(kRows - 1, {S("大阪府"), S("北区"), S("梅田")});
  database_.Commit();
  database_.Disconnect();
  const std::vector<TableRow> rows = ReadTable(temp_.File());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(rows.front(), Loaded(0, "n0", S("東京都"), S("港区"), S("芝0")));
  const std::string last = std::to_string(kRows - 1);
  EXPECT_EQ(rows.back(),
            (TableRow{last, "", "n" + last, S("大阪府"), S("北区"), S("梅田"), S("東京都"), S("港区"), S("芝") + last}));
}

const RunCase kRunCases[] = {
    {"EmbeddedPlainComplete", EngineMode::Embedded, false, Ending::Complete},
    {"EmbeddedPlainAborted", EngineMode::Embedded, false, Ending::Aborted},
    {"EmbeddedPlainFailed", EngineMode::Embedded, false, Ending::Failed},
    {"EmbeddedFastComplete", EngineMode::Embedded, true, Ending::Complete},
    {"EmbeddedFastAborted", EngineMode::Embedded, true, Ending::Aborted},
    {"EmbeddedFastFailed", EngineMode::Embedded, true, Ending::Failed},
    {"ServerPlainComplete", EngineMode::Server, false, Ending::Complete},
    {"ServerFastAborted", EngineMode::Server, true, Ending::Aborted},
    {"ServerFastFailed", EngineMode::Server, true, Ending::Failed},
};

INSTANTIATE_TEST_SUITE_P(Runs, KeyIndexTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A run that ended with its process, between turning the key off and on: the next embedded
// load finds it off and builds it.
TEST(KeyIndexLeftOff, TheNextEmbeddedLoadBuildsIt) {
  TempDatabase temp;
  {
    Connection owner;
    Attach(owner, temp.File(), EngineMode::Embedded, {"SYSDBA", ""});
    owner.Prepare("ALTER INDEX CUSTOMERS_KEY INACTIVE");
    owner.Execute();
    owner.Commit();
    owner.Detach();
  }
  StopAt progress;
  WorkDatabase database(temp.File(), EngineMode::Embedded, progress);
  database.Login() = {ConfiguredLogin().UserName, ""};
  ImportSettings settings;
  settings.ColumnPositions = {0, 1, 2, 3};
  settings.SourceFileName = temp.WriteSource("source.csv", SourceFile(3, false));
  database.Connect();
  database.LoadCustomerRows(settings);
  database.Disconnect();

  Connection connection;
  Attach(connection, temp.File(), EngineMode::Server, ConfiguredLogin());
  connection.Prepare("SELECT COALESCE(RDB$INDEX_INACTIVE, 0) AS INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'CUSTOMERS_KEY'");
  connection.Execute();
  ASSERT_TRUE(connection.Fetch());
  EXPECT_EQ(connection.Column("INACTIVE"), "0");
  connection.Detach();
}

// Emptying the table at a run's end collects the deleted rows there: the next reader of the
// table meets none. Through the server, whose own collector would leave them to that reader.
TEST(DeletedRows, AServerRunCollectsItsOwn) {
  TempDatabase temp;
  StopAt progress;
  WorkDatabase database(temp.File(), EngineMode::Server, progress);
  database.Login() = ConfiguredLogin();
  ImportSettings settings;
  settings.ColumnPositions = {0, 1, 2, 3};
  settings.SourceFileName = temp.WriteSource("source.csv", SourceFile(5000, false));
  database.Connect();
  database.LoadCustomerRows(settings);
  database.Disconnect();
  database.ClearCustomerRows();

  Connection reader;
  Attach(reader, temp.File(), EngineMode::Server, ConfiguredLogin());
  reader.Prepare("SELECT COUNT(*) AS ROWS_LEFT FROM CUSTOMERS");
  reader.Execute();
  ASSERT_TRUE(reader.Fetch());
  EXPECT_EQ(reader.Column("ROWS_LEFT"), "0");
  reader.Prepare(
      "SELECT CAST(S.MON$RECORD_EXPUNGES + S.MON$RECORD_PURGES + S.MON$RECORD_BACKOUTS AS INTEGER) AS COLLECTED\n"
      "  FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS S ON S.MON$STAT_ID = A.MON$STAT_ID\n"
      " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  reader.Execute();
  ASSERT_TRUE(reader.Fetch());
  EXPECT_EQ(reader.Column("COLLECTED"), "0");
  reader.Detach();
}

}  // namespace
}  // namespace soranix::db::test
