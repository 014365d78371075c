/*
 * Turns an INI-style settings file into the path of the work database. ReadDatabaseSettings parses
 * and checks the text; PrepareWorkDatabase takes the result and, for the values "program" and
 * "user", puts missing database files in place before returning the path. Any other value is
 * already an absolute path and is handed back without a look at the disk. Missing files are made
 * by CopyEmptyDatabase, and failures it meets are thrown as std::runtime_error.
 */
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "db/work_database.h"
#include "mergerlist/conversion_data.h"
#include "text/ascii_case.h"
#include "text/file_ops.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace soranix::db {

namespace {

// The result is a view into the argument, so it must not outlive that text. Blank text gives an
// empty view.
std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

DatabaseSettings ReadDatabaseSettings(const std::string& path) {
  const Result<std::string> read = ReadWholeFile(path);
  if (!read) throw std::runtime_error("データベースの設定ファイル「" + path + "」を読めません");
  const std::string& bytes = *read;

  DatabaseSettings settings;
  std::string section;
  for (const std::string& raw : SplitLines(bytes)) {
    std::string_view line = TrimSpaces(raw);
    // Only whole lines are comments: in "mode = server ; x" the tail stays part of the value, and
    // the mode is rejected.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    // A lone "[" fails the second test, so the line has at least two characters and size() - 2
    // cannot wrap. "[ Engine ]" gives "engine".
    if (line.front() == '[' && line.back() == ']') {
      section = AsciiLower(TrimSpaces(line.substr(1, line.size() - 2)));
      continue;
    }
    // Splits at the first equals sign, so a password may hold more of them: "password = a=b" gives
    // "a=b".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = AsciiLower(TrimSpaces(line.substr(0, equals)));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    // Unknown keys and sections are passed over, and the last of several equal keys wins.
    if (section == "login" && key == "user") {
      settings.Login.UserName = value;
    } else if (section == "login" && key == "password") {
      settings.Login.Password = value;
    } else if (section == "engine" && key == "mode") {
      const std::string mode = AsciiLower(value);
      if (mode == "server") {
        settings.Mode = EngineMode::Server;
      } else if (mode == "embedded") {
        settings.Mode = EngineMode::Embedded;
      } else {
        throw std::runtime_error("データベースの設定ファイル「" + path + "」の mode は server か embedded にしてください");
      }
    } else if (section == "engine" && key == "search") {
      const std::string search = AsciiLower(value);
      if (search != "fast" && search != "reference") {
        throw std::runtime_error("データベースの設定ファイル「" + path + "」の search は fast か reference にしてください");
      }
      settings.ReferenceSearch = search == "reference";
    } else if (section == "engine" && key == "database") {
      // Unlike mode and search, this value keeps its case: "User" is neither keyword nor absolute
      // path and throws.
      if (value != "program" && value != "user" && !std::filesystem::path(value).is_absolute()) {
        throw std::runtime_error("データベースの設定ファイル「" + path +
                                 "」の database は program か user かデータベースファイルの絶対パスにしてください");
      }
      settings.Database = value;
    }
  }
  return settings;
}

std::string DatabaseSettingsPath() { return platform::ExecutableDirectory() + "database.ini"; }

std::string WorkDatabasePath() { return platform::ExecutableDirectory() + platform::NativePath("data/DAT.FDB"); }

std::string UserDataFolder() {
  namespace fs = std::filesystem;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME counts as unset, and HOME decides.
  if (dataHome != nullptr && fs::path(dataHome).is_absolute()) return (fs::path(dataHome) / "soranix").string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') throw std::runtime_error("ホームフォルダーがわかりません（HOME が設定されていません）");
  return (fs::path(home) / ".local" / "share" / "soranix").string();
}

namespace {

// Copies the empty database `from` (the one beside the programs unless given) to `file` under
// a temporary name and renames it, so that a broken copy never passes for a database. Throws
// what went wrong.
void CopyEmptyDatabase(const std::filesystem::path& file, const std::string& from = WorkDatabasePath()) {
  namespace fs = std::filesystem;
  // DAT.FDB becomes DAT.FDB.partial in the same folder, so the final rename stays within one file
  // system.
  const fs::path partial = fs::path(file).concat(".partial");
  std::error_code ignored;
  fs::remove(partial, ignored);  // left by a copy that was cut off
  // An empty failure text means success so far; each later step runs only then.
  std::string failure = fileops::CopyNew(from, partial.string()).error();
  if (failure.empty()) {
    std::error_code error;
    // Replaces whatever mode the copy has, before the file appears under its final name.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error) failure = error.message();
  }
  if (failure.empty()) failure = fileops::ReplaceFile(partial.string(), file.string()).error();
  if (!failure.empty()) {
    fs::remove(partial, ignored);
    throw std::runtime_error("作業用データベース「" + file.string() + "」を「" + from + "」から作れません: " + failure);
  }
}

}  // namespace

std::string PrepareWorkDatabase(const DatabaseSettings& settings) {
  namespace fs = std::filesystem;
  if (settings.Database == "program") {
    // A work database that went missing comes back from the empty copy beside it, as the
    // user's own does from the one beside the programs.
    const std::string file = WorkDatabasePath();
    const std::string empty = EmptyTemplatePath(file);
    std::error_code error;
    // An existing database is left alone. If both files are missing, the path is still returned
    // and nothing is thrown here.
    if (!fs::exists(file, error) && fs::exists(empty, error)) CopyEmptyDatabase(file, empty);
    return file;
  }
  if (settings.Database != "user") return settings.Database;

  const fs::path folder = UserDataFolder();
  const fs::path file = folder / "DAT.FDB";
  std::error_code error;
  // A folder that already exists is not an error.
  fs::create_directories(folder, error);
  if (error) throw std::runtime_error("フォルダー「" + folder.string() + "」を作れません: " + error.message());
  if (!fs::exists(file, error)) CopyEmptyDatabase(file);
  // The empty copy that the end of an embedded run puts in place of the work database.
  if (const fs::path empty = EmptyTemplatePath(file.string()); !fs::exists(empty, error)) CopyEmptyDatabase(empty);
  return file.string();
}

}  // namespace soranix::db
