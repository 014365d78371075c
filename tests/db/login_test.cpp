// Connecting, the failures of a connection told apart, and the start-up check with its
// login loop, against the real server.

#include <gtest/gtest.h>

#include <filesystem>

#include <optional>

#include "db/fb_connection.h"
#include "db_fixture.h"

namespace soranix::db::test {
namespace {

// A port on loopback where no server listens.
constexpr const char* kNoServer = "localhost/3999";

// Plays the user at the login dialog: answers come from a prepared list, and what would be shown
// is kept for the test to check.
class ScriptedPrompt : public LoginPrompt {
 public:
  bool AskLogin(DatabaseLogin& login) override {
    // Recorded before the answer overwrites login, so shown holds what the dialog was opened with.
    shown.push_back(login);
    // A nullopt is not taken off the list, so once Cancel is reached each later question is
    // cancelled too. An empty list cancels as well, which keeps a login loop from running forever.
    if (answers.empty() || !answers.front()) return false;
    login = *answers.front();
    answers.erase(answers.begin());
    return true;
  }
  void ShowServerUnreachable() override { ++unreachableMessages; }
  void ShowDatabaseBusy(std::string_view text) override { busyMessages.emplace_back(text); }

  std::vector<std::optional<DatabaseLogin>> answers;  // nullopt: Cancel
  std::vector<DatabaseLogin> shown;                   // what each dialog showed
  int unreachableMessages = 0;
  std::vector<std::string> busyMessages;
};

class LoginTest : public ::testing::Test {
 protected:
  // database_ is built from temp_ and host_, so both must stay declared before it.
  LoginTest() : database_(temp_.File(), EngineMode::Server, host_.progress) {}

  // Returns the error by value so that a test can check several of its properties. If the
  // connection succeeds, the test is marked as failed and a blank error lets the caller carry on;
  // FAIL() could not be used here, as it returns no value.
  DatabaseError ConnectError() {
    try {
      database_.Connect();
    } catch (const DatabaseError& error) {
      return error;
    }
    ADD_FAILURE() << "connected";
    return DatabaseError("", 0, "", 0);
  }

  TempDatabase temp_;
  RecordingHost host_;
  WorkDatabase database_;
  ScriptedPrompt prompt_;
};

TEST_F(LoginTest, ConfiguredLoginConnects) {
  database_.Login() = ConfiguredLogin();
  EXPECT_EQ(database_.DatabaseName(), "localhost:" + temp_.File());
  database_.Connect();
  EXPECT_TRUE(database_.Connected());
  database_.Disconnect();
  EXPECT_FALSE(database_.Connected());
}

TEST_F(LoginTest, WrongPasswordIsARefusedLogin) {
  database_.Login() = {ConfiguredLogin().UserName, "not-the-password-4711"};
  const DatabaseError error = ConnectError();
  EXPECT_TRUE(error.LoginRefused()) << error.what();
  EXPECT_FALSE(error.Unreachable());
  EXPECT_EQ(error.SqlState(), "28000");
  // The digits at the end of the wrong password are there to be searched for: the error text must
  // not repeat a password.
  EXPECT_EQ(std::string(error.what()).find("4711"), std::string::npos);
  EXPECT_FALSE(database_.Connected());
}

TEST_F(LoginTest, StoppedServerIsUnreachable) {
  database_.Login() = ConfiguredLogin();
  database_.SetServer(kNoServer);
  const DatabaseError error = ConnectError();
  EXPECT_TRUE(error.Unreachable()) << error.what();
  EXPECT_FALSE(error.LoginRefused());
  EXPECT_EQ(error.SqlCode(), -902);  // the same code as a refused login: hence the meaning decides
  // SQLSTATE class 08 stands for connection exceptions, whatever the three characters after it.
  EXPECT_EQ(error.SqlState().substr(0, 2), "08");
  EXPECT_FALSE(error.SqlState().empty());
  EXPECT_NE(error.ErrorCode(), 0);
  EXPECT_FALSE(std::string(error.what()).empty());
}

TEST_F(LoginTest, MissingDatabaseFileIsUnreachable) {
  // The folder "none" is never created, so here the server can be reached but the file cannot be
  // opened. That counts as unreachable too, not as a refused login.
  WorkDatabase missing((temp_.Folder() / "none" / "DAT.FDB").string(), EngineMode::Server, host_.progress);
  missing.Login() = ConfiguredLogin();
  try {
    missing.Connect();
    FAIL() << "connected";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.Unreachable()) << error.what();
  }
}

TEST_F(LoginTest, StartupWithTheConfiguredLoginAsksNothing) {
  EXPECT_TRUE(CheckServerAtStartup(database_, ConfiguredLogin(), prompt_));
  EXPECT_TRUE(prompt_.shown.empty());
  EXPECT_EQ(prompt_.unreachableMessages, 0);
  // The check only tries the login; it leaves no connection open behind it.
  EXPECT_FALSE(database_.Connected());
}

TEST_F(LoginTest, StartupWithAStoppedServerShowsTheMessageOnceAndEnds) {
  database_.SetServer(kNoServer);
  EXPECT_FALSE(CheckServerAtStartup(database_, ConfiguredLogin(), prompt_));
  EXPECT_EQ(prompt_.unreachableMessages, 1);
  EXPECT_TRUE(prompt_.shown.empty());
}

TEST_F(LoginTest, StartupAsksAgainUntilTheLoginIsAccepted) {
  const DatabaseLogin right = ConfiguredLogin();
  const DatabaseLogin configured{right.UserName, "changed-by-admin"};
  // Three logins are tried in turn. The configured one is refused and opens the first dialog,
  // SOMEONE is refused and opens the second, and the right one is accepted, so two dialogs are
  // shown.
  prompt_.answers = {DatabaseLogin{"SOMEONE", "wrong"}, right};
  EXPECT_TRUE(CheckServerAtStartup(database_, configured, prompt_));
  ASSERT_EQ(prompt_.shown.size(), 2u);
  EXPECT_EQ(prompt_.shown[0].UserName, right.UserName);  // the configured user, no password
  EXPECT_EQ(prompt_.shown[0].Password, "");
  EXPECT_EQ(prompt_.shown[1].UserName, "SOMEONE");  // the user name just entered
  EXPECT_EQ(prompt_.shown[1].Password, "");
  EXPECT_EQ(database_.Login().UserName, right.UserName);  // later connections use it
  EXPECT_EQ(database_.Login().Password, right.Password);
  EXPECT_FALSE(database_.Connected());
  EXPECT_EQ(prompt_.unreachableMessages, 0);
}

TEST_F(LoginTest, StartupEndsWhenTheLoginIsCancelled) {
  prompt_.answers = {std::nullopt};
  EXPECT_FALSE(CheckServerAtStartup(database_, {ConfiguredLogin().UserName, "wrong"}, prompt_));
  EXPECT_EQ(prompt_.shown.size(), 1u);
  EXPECT_FALSE(database_.Connected());
}

// The programs' own user may read and write the work table, and nothing more.
TEST_F(LoginTest, TheProgramsUserMayUseTheWorkTableOnly) {
  const DatabaseLogin login = ConfiguredLogin();
  // SYSDBA may do everything, so the refusals below would prove nothing for it.
  ASSERT_NE(login.UserName, "SYSDBA");
  for (const EngineMode mode : {EngineMode::Server, EngineMode::Embedded}) {
    SCOPED_TRACE(mode == EngineMode::Server ? "server" : "embedded");
    Connection connection;
    AttachOptions options;
    options.DatabaseName = mode == EngineMode::Server ? "localhost:" + temp_.File() : temp_.File();
    options.EmbeddedOnly = mode == EngineMode::Embedded;
    // The embedded engine checks no password, but it still applies the rights granted to the user
    // name, so the same refusals are expected in both modes.
    options.Login = {login.UserName, mode == EngineMode::Server ? login.Password : ""};
    connection.Attach(options);
    // The allowed part comes first: adding and deleting rows must work, and the table is empty
    // again after the commit.
    connection.Prepare(
        "INSERT INTO CUSTOMERS (CUSTCODE, NAME, CITY, TOWN, ADDRESS, O_CITY, O_TOWN, O_ADDRESS) "
        "VALUES (1, 'n', 'c', 't', 'a', 'c', 't', 'a')");
    connection.Execute();
    connection.Prepare("DELETE FROM CUSTOMERS");
    connection.Execute();
    connection.Commit();
    for (const char* statement :
         {"CREATE TABLE OTHERS (A INTEGER)", "DROP TABLE CUSTOMERS", "ALTER TABLE CUSTOMERS ADD EXTRA INTEGER",
          "ALTER INDEX CUSTOMERS_KEY INACTIVE", "CREATE USER INTRUDER PASSWORD 'x'"}) {
      // Firebird carries out much of a schema change only at commit, so a refusal may come from
      // any of the three calls and all of them stand inside the try. The rollback ends the failed
      // transaction before the next statement.
      bool refused = false;
      try {
        connection.Prepare(statement);
        connection.Execute();
        connection.Commit();
      } catch (const DatabaseError&) {
        refused = true;
        connection.Rollback();
      }
      EXPECT_TRUE(refused) << statement;
    }
    connection.Detach();
  }
}

// The embedded engine and the server lock each other out of one file.
class EngineTest : public LoginTest {
 protected:
  // Both databases name the same file, one through the server and one opened directly, so a test
  // can set them against each other. The base class is built first, which makes temp_ and host_
  // ready for use here.
  EngineTest() : embedded_(temp_.File(), EngineMode::Embedded, host_.progress) {
    database_.Login() = ConfiguredLogin();
    embedded_.Login() = ConfiguredLogin();
  }
  WorkDatabase embedded_;
};

TEST_F(EngineTest, EmbeddedEngineLoadsAndSearchesWithoutServer) {
  ImportSettings settings;
  settings.ColumnPositions = {0, 1, 2, 3};
  // The last address is one Shift-JIS character whose second byte, 5C, is also the code of the
  // backslash. It must come back unchanged.
  settings.SourceFileName = temp_.WriteSource("source.csv", S("n,東京都,港区,芝\nm,大阪府,北区,") + "\x83\x5C\n");
  embedded_.SetServer(kNoServer);  // no effect: no server is used
  EXPECT_EQ(embedded_.DatabaseName(), temp_.File());
  embedded_.Connect();
  embedded_.LoadCustomerRows(settings);
  const std::vector<SearchRow> rows = embedded_.FindCandidates(S("大阪府"), "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Address[2], "\x83\x5C");
  // Searching for a lone backslash must not hit the second half of that two-byte character.
  EXPECT_TRUE(embedded_.FindCandidates("", "\\").empty());
  embedded_.Disconnect();
}

TEST_F(EngineTest, FileOpenInTheServerIsBusyForTheEmbeddedEngine) {
  database_.Connect();
  try {
    embedded_.Connect();
    FAIL() << "both engines opened the file";
  } catch (const DatabaseError& error) {
    EXPECT_TRUE(error.FileBusy()) << error.what();
    EXPECT_NE(std::string(error.what()).find("使用中のため、開けません"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(embedded_.Connected());
  database_.Disconnect();
  embedded_.Connect();  // free again once the server has let go
  embedded_.Disconnect();
}

// A busy file has its own message at start-up: neither the login dialog nor the unreachable
// message may appear, since another login would not help.
TEST_F(EngineTest, FileOpenInTheEmbeddedEngineIsBusyAtStartup) {
  embedded_.Connect();
  EXPECT_FALSE(CheckServerAtStartup(database_, ConfiguredLogin(), prompt_));
  ASSERT_EQ(prompt_.busyMessages.size(), 1u);
  EXPECT_NE(prompt_.busyMessages[0].find("他のプログラムが直接開いているため"), std::string::npos) << prompt_.busyMessages[0];
  EXPECT_TRUE(prompt_.shown.empty());
  EXPECT_EQ(prompt_.unreachableMessages, 0);
  embedded_.Disconnect();
}

// At the end of an embedded run the empty copy takes the work database's place: the table is
// empty at once, the file small again, and both engines open it as before.
TEST_F(EngineTest, EmbeddedClearPutsTheEmptyCopyInPlace) {
  namespace fs = std::filesystem;
  // The copy has to be taken before the load, while the table is still empty, because this is the
  // file that later replaces the work database.
  const std::string empty = EmptyTemplatePath(temp_.File());
  fs::copy_file(temp_.File(), empty);
  const auto emptySize = fs::file_size(empty);
  // Kept for comparison: the file put in place needs the same permissions, or the server's user
  // could lose access to it.
  const auto permissions = fs::status(temp_.File()).permissions();
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "n" + std::to_string(i) + S(",東京都,港区,芝") + std::to_string(i) + "\n";
  ImportSettings settings;
  settings.ColumnPositions = {0, 1, 2, 3};
  settings.SourceFileName = temp_.WriteSource("source.csv", source);
  embedded_.Connect();
  embedded_.LoadCustomerRows(settings);
  embedded_.Disconnect();
  // Shows that the load really made the file grow; without this, the equal sizes checked after
  // clearing would prove nothing.
  ASSERT_GT(fs::file_size(temp_.File()), emptySize);

  embedded_.ClearCustomerRows();
  // The whole log is compared, so the closing message must be the only line left in it.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"■終了処理が完了しました"}));
  EXPECT_EQ(fs::file_size(temp_.File()), emptySize);
  EXPECT_EQ(fs::status(temp_.File()).permissions(), permissions);
  EXPECT_TRUE(ReadTable(temp_.File()).empty());  // through the server: it may still open the file
  // The empty copy itself must survive, so that the next run can be cleared the same way.
  EXPECT_TRUE(fs::exists(empty));

  embedded_.Connect();
  embedded_.LoadCustomerRows(settings);
  // A count of exactly 20000 shows that the replaced file takes a new load and that no rows of the
  // first one remain; leftovers would raise it.
  EXPECT_EQ(embedded_.FindCandidates(S("東京都"), "").size(), 20000u);
  embedded_.Disconnect();
}

// Without the empty copy, or while connected, the rows are deleted instead.
TEST_F(EngineTest, EmbeddedClearWithoutTheEmptyCopyDeletesTheRows) {
  ImportSettings settings;
  settings.ColumnPositions = {0, 1, 2, 3};
  settings.SourceFileName = temp_.WriteSource("source.csv", S("n,東京都,港区,芝\n"));
  embedded_.Connect();
  embedded_.LoadCustomerRows(settings);
  embedded_.Disconnect();
  // Only the work database was copied into the folder, so there is no empty copy to swap in and
  // the rows have to be deleted. The caller sees the same result, an empty table.
  embedded_.ClearCustomerRows();
  EXPECT_TRUE(ReadTable(temp_.File()).empty());
}

}  // namespace
}  // namespace soranix::db::test
