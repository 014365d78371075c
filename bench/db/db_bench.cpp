// Loading, searching and storing in the work table, through the server and the embedded
// engine: LoadCustomerRows against a bare loop of the same prepared insert, the time of one
// candidate search over all rows, the time per stored row, and the peak memory of the load.
//
//   db_bench [--rows=100000,1000000] [--modes=server,embedded]
//            [--template=build/bin/data/DAT.FDB] [--settings=build/bin/database-server.ini]

#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/work_database.h"
#include "text/fields.h"
#include "text/sjis.h"

namespace fs = std::filesystem;
using namespace soranix;
using namespace soranix::db;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time, not CPU time, so time spent waiting for the server counts. The steady clock
// keeps a change of the system time from distorting a figure.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Options {
  // Each row count is run with each engine, so the defaults give four runs.
  std::vector<long> rows{100000, 1000000};
  std::vector<EngineMode> modes{EngineMode::Server, EngineMode::Embedded};
  std::string templateFile = SORANIX_BENCH_TEMPLATE_DB;
  std::string settingsFile = SORANIX_BENCH_SETTINGS;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Returns what follows `key`, or an empty string when the argument does not begin with it: for
    // "--rows=", the argument "--rows=5000" gives "5000". An option with nothing after the equals
    // sign therefore matches no branch and ends at the usage text.
    auto value = [&](const std::string& key) { return arg.rfind(key, 0) == 0 ? arg.substr(key.size()) : std::string(); };
    if (std::string v = value("--rows="); !v.empty()) {
      // The list given replaces the defaults instead of adding to them.
      options.rows.clear();
      std::stringstream list(v);
      for (std::string item; std::getline(list, item, ',');) options.rows.push_back(std::stol(item));
    } else if (std::string v = value("--modes="); !v.empty()) {
      options.modes.clear();
      // The names are searched for in the text, so the order typed does not matter:
      // "embedded,server" still runs the server first.
      if (v.find("server") != std::string::npos) options.modes.push_back(EngineMode::Server);
      if (v.find("embedded") != std::string::npos) options.modes.push_back(EngineMode::Embedded);
    } else if (std::string v = value("--template="); !v.empty()) {
      options.templateFile = v;
    } else if (std::string v = value("--settings="); !v.empty()) {
      options.settingsFile = v;
    } else if (arg == "--version") {
      std::printf("db_bench %s\n", SORANIX_VERSION);
      std::exit(0);
    } else {
      const bool help = arg == "--help" || arg == "-h";
      std::fprintf(help ? stdout : stderr,
                   "usage: db_bench [--rows=N,...] [--modes=server,embedded] [--template=FILE] [--settings=FILE]\n"
                   "       db_bench --help | --version\n");
      std::exit(help ? 0 : 2);
    }
  }
  return options;
}

// Resident and peak resident memory of this process in MB, from /proc/self/status.
double StatusMegabytes(const char* key) {
  // A line looks like "VmRSS:   12345 kB". `key` must include the colon; stod then skips the
  // blanks and stops before the unit, and 12345 / 1024 gives about 12.1 MB. Without a matching
  // line the result is 0.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  }
  return 0;
}

// Writing 5 here makes Linux set the peak (VmHWM) back to the present resident size. Without it
// the peak of the load would include whatever the process used earlier, such as the bare loop. The
// temporary stream is flushed and closed at the end of the statement, so the reset is done on
// return.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A private folder with a copy of the empty work database that the server's user can use.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "soranix-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer. The folder it makes is open to its owner alone, hence the call to Share below.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    Share(folder_, fs::perms::owner_all | fs::perms::group_all);
  }
  ~Scratch() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string NewDatabase(const std::string& templateFile, const std::string& name) const {
    const fs::path file = folder_ / name;
    fs::copy_file(templateFile, file, fs::copy_options::overwrite_existing);
    Share(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
    return file.string();
  }
  fs::path Path(const std::string& name) const { return folder_ / name; }

 private:
  // Hands the path to the firebird group and leaves the owner as it is, which is what the uid of
  // -1 means. If there is no such group, or this user may not assign it, the path is opened to all
  // users instead, so that a server under another account can still reach it.
  static void Share(const fs::path& path, fs::perms perms) {
    const group* firebird = getgrnam("firebird");
    if (firebird != nullptr && chown(path.c_str(), static_cast<uid_t>(-1), firebird->gr_gid) == 0) {
      fs::permissions(path, perms);
    } else {
      fs::permissions(path, fs::perms::all);
    }
  }
  fs::path folder_;
};

// Realistic customer lines: name, prefecture and city, town, block number and building.
class AddressGenerator {
 public:
  // The fixed seed makes each new generator give the same sequence, so both engines load identical
  // files, and a longer file begins with the lines of a shorter one.
  AddressGenerator() : random_(20240401) {
    for (const char* text :
         {"港区",         "千代田区",         "札幌市中央区", "横浜市青葉区", "名古屋市中村区", "大阪市北区", "福岡市博多区",
          "仙台市青葉区", "さいたま市浦和区", "静岡市葵区",   "浜松市中区",   "高崎市",         "つくば市",   "西東京市",
          "南アルプス市", "佐渡市",           "篠山市",       "髙森町",       "那須塩原市",     "奄美市"}) {
      cities_.push_back(sjis::Literal(text));
    }
    for (const char* text :
         {"芝公園", "丸の内", "大通西", "美しが丘", "名駅",   "梅田",   "博多駅前", "一番町", "高砂",     "追手町",     "元城町",
          "八幡町", "竹園",   "田無町", "小笠原",   "両津夷", "北新町", "上色見",   "黒磯",   "名瀬港町", "ソフィア台", "表町"}) {
      towns_.push_back(sjis::Literal(text));
    }
    // Besides common names the lists hold 髙 and ①, which lie outside JIS X 0208, and half-width
    // katakana, so the load also meets these less ordinary Shift_JIS characters.
    for (const char* text : {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤", "髙木", "ｻﾄｳ"}) {
      families_.push_back(sjis::Literal(text));
    }
    for (const char* text : {"太郎", "花子", "一郎", "美咲", "翔太", "陽菜", "①号", "ｹﾝｼﾞ"}) given_.push_back(sjis::Literal(text));
    for (const char* text : {"", "", "", " ソラニアハイツ", " グランドメゾン表参道", " コーポ髙島", " ﾒｿﾞﾝ"}) {
      buildings_.push_back(sjis::Literal(text));
    }
    for (int n = 0; n <= 9; ++n) digits_.push_back(FullWidth(n));
    chome_ = sjis::Literal("丁目");
    ban_ = sjis::Literal("番");
    go_ = sjis::Literal("号");
  }

  // The four fields come in the order that BareLoop reads by index and Run passes as
  // ColumnPositions. Prefecture and city are drawn independently, so a pair need not exist in
  // reality. No field may contain a comma, because nothing is quoted.
  std::string Line() {
    const auto& prefectures = PrefectureTable();
    std::string line = Pick(families_) + Pick(given_) + ",";
    line += prefectures[Below(prefectures.size())] + Pick(cities_) + ",";
    line += Pick(towns_) + ",";
    line += Number(1 + Below(9)) + chome_ + Number(1 + Below(40)) + ban_ + Number(1 + Below(30)) + go_ + Pick(buildings_);
    // One line in four, on average, ends with a room number from 101 to 1000, whether or not a
    // building was picked.
    if (Below(4) == 0) line += Number(101 + Below(900));
    return line;
  }

 private:
  static std::string FullWidth(int digit) {
    // The full-width digits 0 to 9 are U+FF10 to U+FF19, in UTF-8 EF BC 90 to EF BC 99, so only
    // the last byte changes: 3 gives EF BC 93.
    const char utf8[] = {static_cast<char>(0xEF), static_cast<char>(0xBC), static_cast<char>(0x90 + digit), 0};
    return sjis::Literal(utf8);
  }
  // Both ends of the distribution are included, hence n - 1. `n` must be at least 1, as zero would
  // wrap around to the largest value.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  const std::string& Pick(const std::vector<std::string>& list) { return list[Below(list.size())]; }
  std::string Number(std::size_t n) {
    std::string text;
    // Maps each decimal digit to its full-width form, so 12 becomes １２.
    for (char c : std::to_string(n)) text += digits_[static_cast<std::size_t>(c - '0')];
    return text;
  }

  std::mt19937_64 random_;
  std::vector<std::string> cities_, towns_, families_, given_, buildings_, digits_;
  std::string chome_, ban_, go_;
};

// The load's reports, unheard; the bench never asks to stop.
class QuietProgress : public WorkProgress {
 public:
  void LoadStarted() override {}
  void RowsRead(long) override {}
  void RowsLoaded(LoadEnd, bool) override {}
  void LoadFinished() override {}
  bool StopRequested() override { return false; }
  void ClearStarted() override {}
  void ClearCommitted() override {}
  void ClearEnded() override {}
};

std::string WriteSource(const fs::path& path, long rows) {
  AddressGenerator generator;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path.string());
  for (long i = 0; i < rows; ++i) {
    const std::string line = generator.Line() + "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
  return path.string();
}

// The same insert as the load, prepared once, run `rows` times with values from a pool of
// lines cut in advance: no file, no splitting, no log.
double BareLoop(const std::string& databaseName, bool embedded, const DatabaseLogin& login, const std::string& sourceFile,
                long rows) {
  std::vector<std::vector<std::string>> pool;
  {
    // The inner block closes the file before the clock starts. Only the first 10000 lines are
    // kept, which bounds the memory; with 100000 rows each of them is inserted ten times.
    std::ifstream in(sourceFile, std::ios::binary);
    for (std::string line; pool.size() < 10000 && std::getline(in, line);) {
      // getline removes only the line feed, so the carriage return would otherwise end up in the
      // last field.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pool.push_back(SplitFields(line, kDelimiterComma));
    }
  }
  Connection connection;
  AttachOptions options;
  options.DatabaseName = databaseName;
  options.Login = login;
  options.EmbeddedOnly = embedded;
  connection.Attach(options);
  // Attaching and cutting the lines are left out of the time; the delete, the inserts and the
  // commit are in it.
  const auto start = Clock::now();
  connection.StartTransaction();
  connection.Prepare("DELETE FROM CUSTOMERS");
  connection.Execute();
  connection.Prepare(
      "INSERT INTO CUSTOMERS\n(CUSTCODE, CODE, NAME, CITY, TOWN, ADDRESS,\n O_CITY, O_TOWN, O_ADDRESS)\n"
      " VALUES (:CUSTCODE, :CODE, :NAME, :CITY, :TOWN, :ADDRESS, \n         :O_CITY, :O_TOWN, :O_ADDRESS)");
  for (long i = 0; i < rows; ++i) {
    const std::vector<std::string>& fields = pool[static_cast<std::size_t>(i) % pool.size()];
    // The row number keeps CUSTCODE distinct although the texts repeat once the pool has been used
    // up.
    connection.SetInteger("CUSTCODE", i);
    connection.SetText("NAME", fields[0]);
    connection.SetText("CITY", fields[1]);
    connection.SetText("TOWN", fields[2]);
    connection.SetText("ADDRESS", fields[3]);
    connection.SetText("O_CITY", fields[1]);
    connection.SetText("O_TOWN", fields[2]);
    connection.SetText("O_ADDRESS", fields[3]);
    connection.Execute();
  }
  connection.Commit();
  const double seconds = Seconds(start);
  connection.Detach();
  return seconds;
}

// `scratch` is declared before `database` and so is destroyed after it: the folder goes only when
// nothing here uses the file any more.
void Run(const Options& options, EngineMode mode, long rows, const DatabaseLogin& login) {
  const bool embedded = mode == EngineMode::Embedded;
  std::printf("\n== %s, %ld rows ==\n", embedded ? "embedded engine" : "server (localhost)", rows);
  Scratch scratch;
  const std::string source = WriteSource(scratch.Path("customers.csv"), rows);
  std::printf("source file: %.1f MB\n", static_cast<double>(fs::file_size(source)) / 1e6);

  const std::string bareFile = scratch.NewDatabase(options.templateFile, "BARE.FDB");
  // The "localhost:" prefix makes the client go through the server over the network layer; the
  // embedded engine opens the plain path itself.
  const double bareSeconds = BareLoop(embedded ? bareFile : "localhost:" + bareFile, embedded, login, source, rows);
  // BareLoop has detached by now, so the file can go, and the disk need not hold two filled
  // databases at once.
  fs::remove(bareFile);

  QuietProgress progress;
  WorkDatabase database(scratch.NewDatabase(options.templateFile, "DAT.FDB"), mode, progress);
  database.Login() = login;
  database.Connect();
  ImportSettings settings;
  settings.SourceFileName = source;
  settings.ColumnPositions = {0, 1, 2, 3};
  // Read after Connect, so the memory of the open connection counts as idle and not as part of the
  // load.
  const double idle = StatusMegabytes("VmRSS:");
  ResetPeakMemory();
  const auto loadStart = Clock::now();
  database.LoadCustomerRows(settings);
  const double loadSeconds = Seconds(loadStart);
  // Must be read before the searches, which could raise the peak. The figure covers this process
  // alone: the embedded engine's memory is in it, the server's is not.
  const double peak = StatusMegabytes("VmHWM:");

  // The ratio compares rates, so higher is better: 100000 rows in 12.5 s against 10 s is 8000 to
  // 10000 rows/s, or 0.80. The targets are only printed; missing one does not change the exit
  // code.
  const double loadRate = static_cast<double>(rows) / loadSeconds;
  const double bareRate = static_cast<double>(rows) / bareSeconds;
  std::printf("LoadCustomerRows:     %8.1f s  %9.0f rows/s\n", loadSeconds, loadRate);
  std::printf("bare insert loop:     %8.1f s  %9.0f rows/s\n", bareSeconds, bareRate);
  std::printf("ratio load/bare:      %8.2f     (target 0.90 or better)\n", loadRate / bareRate);
  std::printf("peak memory of load:  %8.1f MB above idle (idle %.1f MB, peak %.1f MB; target under 100 MB)\n", peak - idle, idle,
              peak);

  const std::string prefecture = sjis::Literal("東京都");
  const std::string city = sjis::Literal("港区");
  // The same search runs twice, so the second time shows the effect of data already cached by the
  // first.
  for (int pass = 1; pass <= 2; ++pass) {
    const auto searchStart = Clock::now();
    const std::size_t found = database.FindCandidates(prefecture, city).size();
    std::printf("FindCandidates(東京都, 港区), run %d: %6.2f s, %zu rows\n", pass, Seconds(searchStart), found);
  }

  const int stores = 1000;
  std::mt19937 random(7);
  const std::array<std::string, 3> parts{sjis::Literal("東京都港区"), sjis::Literal("芝公園"), sjis::Literal("１丁目２番３号")};
  const auto storeStart = Clock::now();
  for (int i = 0; i < stores; ++i) {
    // Rows are drawn from 0 to rows - 1 with a fixed seed, so runs of the same size touch the same
    // rows; a row may be drawn more than once.
    database.StoreNewAddress(std::uniform_int_distribution<long>(0, rows - 1)(random), parts);
  }
  std::printf("StoreNewAddress:      %8.3f ms a row (%d rows, one transaction each)\n", Seconds(storeStart) * 1000.0 / stores,
              stores);
  database.Disconnect();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
  // The embedded engine's lock files go to a folder of their own, so that files it makes
  // as root never stand in the server's way (the client reads this at its first use).
  const std::string lockFolder = (fs::temp_directory_path() / "soranix-bench-lock").string();
  // The last argument, 0, leaves a FIREBIRD_LOCK already set in the environment as it is.
  setenv("FIREBIRD_LOCK", lockFolder.c_str(), 0);
  try {
    // Checked first, so that a missing template is reported before a large source file is written.
    if (!fs::exists(options.templateFile)) {
      throw std::runtime_error(options.templateFile + " is missing: run scripts/firebird.sh create-db build/bin");
    }
    // Only the login is taken from the settings file; the engines to run come from the options.
    const DatabaseLogin login = ReadDatabaseSettings(options.settingsFile).Login;
    for (long rows : options.rows) {
      // The engines form the inner loop, so their figures for one row count are printed next to
      // each other.
      for (EngineMode mode : options.modes) Run(options, mode, rows, login);
    }
  } catch (const std::exception& error) {
    // The first failure ends the remaining runs too; figures already printed stand.
    std::fprintf(stderr, "db_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
