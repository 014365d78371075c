#include <fstream>
#include <stdexcept>

#include "db/work_database.h"
#include "settings/platform.h"

namespace soranix::db {

namespace {

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace

DatabaseSettings ReadDatabaseSettings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("データベースの設定ファイル「" + path + "」を読めません");

  DatabaseSettings settings;
  bool haveUser = false;
  bool havePassword = false;
  std::string section;
  std::string raw;
  while (std::getline(in, raw)) {
    std::string_view line = TrimSpaces(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(TrimSpaces(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = Lower(TrimSpaces(line.substr(0, equals)));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (section == "login" && key == "user") {
      settings.Login.UserName = value;
      haveUser = true;
    } else if (section == "login" && key == "password") {
      settings.Login.Password = value;
      havePassword = true;
    } else if (section == "engine" && key == "mode") {
      const std::string mode = Lower(value);
      if (mode == "server") {
        settings.Mode = EngineMode::Server;
      } else if (mode == "embedded") {
        settings.Mode = EngineMode::Embedded;
      } else {
        throw std::runtime_error("データベースの設定ファイル「" + path + "」の mode は server か embedded にしてください");
      }
    } else if (section == "engine" && key == "search") {
      const std::string search = Lower(value);
      if (search != "fast" && search != "reference") {
        throw std::runtime_error("データベースの設定ファイル「" + path + "」の search は fast か reference にしてください");
      }
      settings.ReferenceSearch = search == "reference";
    }
  }
  if (in.bad()) throw std::runtime_error("データベースの設定ファイル「" + path + "」を読めません");
  if (!haveUser || !havePassword) {
    throw std::runtime_error("データベースの設定ファイル「" + path + "」の [login] に user と password がありません");
  }
  return settings;
}

std::string DatabaseSettingsPath() { return platform::ExecutableDirectory() + "database.ini"; }

std::string WorkDatabasePath() { return platform::ExecutableDirectory() + platform::NativePath("data/DAT.FDB"); }

}  // namespace soranix::db
