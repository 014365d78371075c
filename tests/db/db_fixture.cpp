/*
 * Gives a database test its own copy of a template database in a fresh temporary folder, a host
 * that records the calls it gets, and a way to read the work table back. TempDatabase makes the
 * folder, shares it with the server, then copies the file in and shares that too; its destructor
 * deletes the folder with everything written there. ReadTable attaches on its own connection, so
 * it sees only rows that the code under test has committed.
 */
#include "db_fixture.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "db/fb_connection.h"

namespace soranix::db::test {

namespace fs = std::filesystem;

namespace {

// Gives the server's user (group firebird) the folder and the file; without root, opens
// them to everyone instead (the folder is a private temporary one).
void ShareWithServer(const fs::path& path, bool folder) {
  const group* firebird = getgrnam("firebird");
  // A user id of -1 leaves the owner as it is, so only the group changes. A missing group or a
  // refused chown both lead to the wider modes below.
  if (firebird != nullptr && chown(path.c_str(), static_cast<uid_t>(-1), firebird->gr_gid) == 0) {
    fs::permissions(path, folder ? fs::perms::owner_all | fs::perms::group_all
                                 : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
  } else {
    // As modes these are 0777 for the folder and 0666 for the file, which needs no execute bit.
    fs::permissions(
        path, folder ? fs::perms::all : fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  }
}

}  // namespace

DatabaseLogin ConfiguredLogin() { return ReadDatabaseSettings(SORANIX_TEST_SETTINGS).Login; }

TempDatabase::TempDatabase() {
  const fs::path templateFile = SORANIX_TEST_TEMPLATE_DB;
  if (!fs::exists(templateFile)) {
    throw std::runtime_error(templateFile.string() +
                             " is missing: run scripts/firebird.sh start and scripts/firebird.sh create-db build/bin");
  }
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and holds
  // the real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "soranix-db-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // mkdtemp creates the folder with mode 0700, which would keep a server running as another user
  // out.
  ShareWithServer(folder_, true);
  file_ = (folder_ / "DAT.FDB").string();
  fs::copy_file(templateFile, file_);
  ShareWithServer(file_, false);
}

TempDatabase::~TempDatabase() {
  // The overload with an error code reports a failed removal without throwing; an exception
  // leaving a destructor would end the test program.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string TempDatabase::WriteSource(const std::string& name, const std::string& bytes) const {
  const fs::path path = folder_ / name;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

void RecordingHost::LogAdd(std::string_view line) {
  log.emplace_back(line);
  written.emplace_back(line);
}

// With nothing to replace, the line is added. After LogAdd("a") and LogReplaceLast("b"), log holds
// only b while written holds a and b.
void RecordingHost::LogReplaceLast(std::string_view line) {
  written.emplace_back(line);
  if (log.empty()) {
    log.emplace_back(line);
  } else {
    log.back() = line;
  }
}

void RecordingHost::LogRemoveLast() {
  if (!log.empty()) log.pop_back();
}

void RecordingHost::ProcessMessages() {
  ++processMessagesCalls;
  if (onProcessMessages) onProcessMessages(processMessagesCalls);
}

bool RecordingHost::Confirm(std::string_view question) {
  questions.emplace_back(question);
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

void PrintTo(const TableRow& row, std::ostream* out) {
  // The fields are Shift-JIS; converting them keeps the rows readable when a failed comparison
  // prints them.
  auto shown = [](const std::string& text) { return sjis::ToUtf8(text); };
  *out << "{" << row.CustCode << ", code=" << row.Code << ", " << shown(row.Name) << " | " << shown(row.City) << " | "
       << shown(row.Town) << " | " << shown(row.Address) << " | O: " << shown(row.OCity) << " | " << shown(row.OTown) << " | "
       << shown(row.OAddress) << "}";
}

std::vector<TableRow> ReadTable(const std::string& databaseFile) {
  Connection connection;
  AttachOptions options;
  // The host prefix sends the connection through the server instead of opening the file in this
  // process.
  options.DatabaseName = "localhost:" + databaseFile;
  options.Login = ConfiguredLogin();
  connection.Attach(options);
  connection.Prepare(
      "SELECT CUSTCODE, CODE, NAME, CITY, TOWN, ADDRESS, O_CITY, O_TOWN, O_ADDRESS FROM CUSTOMERS ORDER BY CUSTCODE");
  connection.Execute();
  std::vector<TableRow> rows;
  while (connection.Fetch()) {
    rows.push_back({connection.Column("CUSTCODE"), connection.Column("CODE"), connection.Column("NAME"), connection.Column("CITY"),
                    connection.Column("TOWN"), connection.Column("ADDRESS"), connection.Column("O_CITY"),
                    connection.Column("O_TOWN"), connection.Column("O_ADDRESS")});
  }
  connection.Detach();
  return rows;
}

TableRow Loaded(int custCode, const std::string& name, const std::string& city, const std::string& town,
                const std::string& address) {
  return {std::to_string(custCode), "", name, city, town, address, city, town, address};
}

}  // namespace soranix::db::test
