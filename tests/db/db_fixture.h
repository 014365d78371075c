#pragma once
// What the database tests share: a private copy of the empty work database that the
// local server can open, the configured login, a UiHost that records what it is told (the
// work database reports to it through the run's log),
// and reading the whole work table back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/work_database.h"
#include "results/run_log.h"
#include "text/sjis.h"

namespace soranix::db::test {

inline std::string S(const std::string& utf8) { return sjis::Literal(utf8); }

DatabaseLogin ConfiguredLogin();  // from database.ini beside the programs

// A folder of its own with a copy of the empty work database (build/bin/data/DAT.FDB),
// both writable for the server's user; removed again at the end.
class TempDatabase {
 public:
  TempDatabase();
  ~TempDatabase();
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  const std::string& File() const { return file_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // Writes a source file into the folder and gives its path.
  std::string WriteSource(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path folder_;
  std::string file_;
};

class RecordingHost : public UiHost {
 public:
  void LogSetText(std::string_view text) override { log = {std::string(text)}; }
  void LogAdd(std::string_view line) override;
  void LogReplaceLast(std::string_view line) override;
  void LogRemoveLast() override;
  void Repaint() override { loadingAtRepaint.push_back(flags.Loading); }
  void ProcessMessages() override;
  void SetStatus(std::string_view text) override { status = text; }
  void SetBusyCursor(bool busy) override { busyCursor = busy; }
  void SetActionEnabled(ActionId, bool) override {}
  bool Confirm(std::string_view question) override;
  RunFlags& Flags() override { return flags; }

  std::vector<std::string> log;
  std::vector<std::string> written;  // every line added or replaced, in order
  std::vector<bool> loadingAtRepaint;
  std::vector<std::string> questions;
  std::vector<bool> answers;                   // given to Confirm in order; No when they run out
  std::function<void(int)> onProcessMessages;  // called with the call's number, from 1
  int processMessagesCalls = 0;
  bool busyCursor = false;
  std::string status;
  RunFlags flags;
  RunLog progress{*this};  // what the work database reports to
};

// One row of CUSTOMERS with every column.
struct TableRow {
  std::string CustCode, Code, Name, City, Town, Address, OCity, OTown, OAddress;
  bool operator==(const TableRow&) const = default;
};
void PrintTo(const TableRow& row, std::ostream* out);

// Every row, ordered by CUSTCODE, read through the server with its own connection.
std::vector<TableRow> ReadTable(const std::string& databaseFile);

// A row as loading stores it: the O_ columns equal the current ones, CODE empty (NULL).
TableRow Loaded(int custCode, const std::string& name, const std::string& city, const std::string& town,
                const std::string& address);

}  // namespace soranix::db::test
