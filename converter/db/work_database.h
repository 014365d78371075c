#pragma once
// The converter's work database: one connection to data/DAT.FDB (through the local Firebird
// server or the embedded engine), one transaction, one statement whose text is replaced for
// every use, and the work table CUSTOMERS with its load, search, store and clear.

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/row_feed.h"
#include "engine/row_key.h"
#include "engine/work_progress.h"
#include "text/file_fingerprint.h"
#include "text/import_settings.h"

namespace soranix::db {

class BackgroundStore;

struct DatabaseLogin {
  std::string UserName;
  std::string Password;
};

enum class EngineMode {
  Server,    // "localhost:" + path, through the Firebird server
  Embedded,  // the file opened directly by the embedded engine
};

// The settings file database.ini beside the programs: [login] user (SYSDBA when missing),
// password (empty when missing; the embedded engine needs none); [engine] mode: embedded
// (the default) or server; [engine] search: fast (the default) or reference, the plain way
// kept to compare with; [engine] database: where the work database lives.
struct DatabaseSettings {
  DatabaseLogin Login{"SYSDBA", {}};
  EngineMode Mode = EngineMode::Embedded;
  bool ReferenceSearch = false;
  // "program": data/DAT.FDB beside the programs (the default); "user": DAT.FDB in the user's
  // data folder, for a program installed where its user cannot write; or an absolute path.
  std::string Database = "program";
};
DatabaseSettings ReadDatabaseSettings(const std::string& path);
std::string DatabaseSettingsPath();  // beside the executable
std::string WorkDatabasePath();      // the executable's folder + "data/DAT.FDB"
// The empty work database kept beside a work database: in embedded mode, emptying the table
// at the end of a run copies it in place of the work database.
std::string EmptyTemplatePath(const std::string& databaseFile);
// The user's data folder for the converter: $XDG_DATA_HOME/soranix, else ~/.local/share/soranix.
std::string UserDataFolder();
// The work database file the settings name. For "user", a missing file is first copied from
// the empty database beside the programs (readable by its owner only); for "program", from
// the empty copy beside it (EmptyTemplatePath) when there is one. Throws std::runtime_error
// when that cannot be done.
std::string PrepareWorkDatabase(const DatabaseSettings& settings);

// A failure of the database layer. message() never holds the password.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& message, int sqlCode, std::string sqlState, long errorCode);
  // With every Firebird error code of the failure (errorCode is the first).
  DatabaseError(const std::string& message, int sqlCode, std::string sqlState, long errorCode, std::vector<long> codes);
  int SqlCode() const { return sqlCode_; }
  const std::string& SqlState() const { return sqlState_; }
  long ErrorCode() const { return errorCode_; }
  // The server or the database file cannot be reached (network errors, -904, file busy...).
  bool Unreachable() const;
  // The server refused the user name or the password.
  bool LoginRefused() const;
  // The database file is open in an engine that locks this one out (server or embedded).
  bool FileBusy() const;
  bool HasCode(long code) const;
  const std::vector<long>& Codes() const { return codes_; }

 private:
  int sqlCode_;
  std::string sqlState_;
  long errorCode_;
  std::vector<long> codes_;
};

// A row as the candidate search returns it; every value as Shift-JIS text.
struct SearchRow {
  RowKey LineIndex = 0;  // CUSTCODE
  std::string Name;
  std::array<std::string, 3> Address;  // CITY, TOWN, ADDRESS
};

class WorkDatabase {
 public:
  // Reports the load, the searches and the emptying to `progress`, and asks it whether to stop.
  WorkDatabase(std::string databaseFile, EngineMode mode, WorkProgress& progress);
  ~WorkDatabase();
  WorkDatabase(const WorkDatabase&) = delete;
  WorkDatabase& operator=(const WorkDatabase&) = delete;

  DatabaseLogin& Login();  // used by every Connect
  WorkProgress& Progress();
  // How many connections the batched load inserts through at once (1: the load's own only).
  void SetLoadConnections(std::size_t count);
  // The server part of the database name in server mode: "localhost" unless set, e.g.
  // "localhost/3051" for a server on another port.
  void SetServer(std::string server);
  // The database name Connect opens ("localhost:" + file in server mode).
  std::string DatabaseName() const;

  void Connect();     // throws DatabaseError
  void Disconnect();  // commits a transaction that is still active first
  bool Connected() const;
  bool TransactionActive() const;
  void Commit();

  // Copies the settings' source file into CUSTOMERS, one row a line, in one transaction;
  // reports its start, the rows read and its end, and stops when the user asks to.
  void LoadCustomerRows(const ImportSettings& settings);
  // The source file as the last load read it (while it read it); nothing before a complete load.
  std::optional<FileFingerprint> LoadedSource() const;
  // Rows whose joined CITY, TOWN and ADDRESS contain both values (LIKE '%value%', checked
  // character-aware). Asks whether to stop once per fetched row; a stop returns the rows so far.
  std::vector<SearchRow> FindCandidates(const std::string& prefecture, const std::string& oldName2);
  void StoreNewAddress(RowKey lineIndex, const std::array<std::string, 3>& parts);
  // Empties CUSTOMERS: connects, deletes, commits, disconnects.
  void ClearCustomerRows();
  // The same, telling no one: the end of the window's run, whose log stays as the run left
  // it. The next run then finds an empty table and need not delete the rows one by one.
  void EmptyAfterRun();

  // For a table that keeps its rows in memory and stores them itself.
  // `standIns`: the address holds a stand-in for a character Shift-JIS cannot hold.
  using RowSink = std::function<void(RowKey code, std::string_view name, const std::array<std::string, 3>& address, bool standIns)>;
  // Reads the source file as LoadCustomerRows does, with the same reports, checks and errors
  // and the table emptied first, but stores no row: hands each to onRow. `onReady` runs once
  // the table is this run's and empty, before the first row.
  void ReadCustomerRows(const ImportSettings& settings, const std::function<void()>& onReady, const RowSink& onRow);
  // A store of its own connections that takes the rows from `next` while the caller goes on;
  // none when the load connections are set to one. Throws the database's error.
  std::unique_ptr<BackgroundStore> StartBackgroundStore(NextRows next);
  // Empties the table and inserts every row `next` gives on this connection, in its
  // transaction, which Commit ends.
  void StoreAllRows(const NextRows& next);
  // Writes the current address of the rows `codes` on this connection, in its transaction,
  // which Commit ends.
  void UpdateRows(const std::vector<RowKey>& codes, const CurrentAddress& currentAddress);

  // Whether the last load gave the row a stand-in for a character Shift-JIS cannot hold.
  bool RowHasStandIns(RowKey code) const;

  struct Impl;  // what the files of the database layer share

 private:
  struct ReadSinks;
  static void Load(Impl& impl, const ImportSettings& settings, const ReadSinks* sinks);
  void Clear(WorkProgress* progress);
  std::unique_ptr<Impl> impl_;
};

// What the start-up check asks of the window.
class LoginPrompt {
 public:
  virtual ~LoginPrompt() = default;
  // Shows the login dialog with login.UserName filled in and an empty password; on OK
  // writes both into login and returns true.
  virtual bool AskLogin(DatabaseLogin& login) = 0;
  // Shows the error message for a server that cannot be reached (OK button only).
  virtual void ShowServerUnreachable() = 0;
  // Shows why the database file cannot be opened while another program has it open (OK
  // button only); `text` is the error's message. Unless overridden, the message for a
  // server that cannot be reached.
  virtual void ShowDatabaseBusy(std::string_view /*text*/) { ShowServerUnreachable(); }
};

// Leaves Ctrl-C and SIGTERM to the program's own handler: without this the Firebird client
// library answers them by closing every connection, in the middle of a load or a search,
// before the program can stop its work cleanly. Throws DatabaseError when the library refuses.
void LeaveInterruptsToTheProgram();

// Proves the connection at start: opens and closes it with the configured login, asking
// for another login while the server refuses one. False when the program is to end.
bool CheckServerAtStartup(WorkDatabase& database, const DatabaseLogin& configured, LoginPrompt& prompt);

}  // namespace soranix::db
