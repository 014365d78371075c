// Times the batch converter end to end on a generated customer file with realistic Japanese
// addresses and the shipped merger list, phase by phase, with its peak memory.
//
//   conversion_bench [--rows N] [--modes fast,reference,window] [--engines server,embedded] [--embedded] [--keep DIR]
//                    [--source FILE] [--rounds K] [--reruns R]
//
// --source converts FILE, a file of the realistic generator (tests/run/realistic_customers.py
// DATA FILE ROWS: code, name, address parts 1 to 3), instead of a generated one of --rows rows
// (bench.sh --realistic N makes and keeps one).
// --rounds K runs the whole sitting K times, every other round in reverse order, and prints the
// median of each figure and of each ratio: alternating pairs, so that a machine that gets busier
// or quieter weighs on both sides alike.
// --reruns R runs each mode R times in a row on the same work database: the second and later
// runs are printed against the first (a run must not pay for the one before).
//
// Every mode converts the same file, on each engine; the bench says whether their outputs are
// identical, and compares each run with the same conversion done in memory with no database
// (the in-memory limit), with the load alone on its engine (the file stored in the work
// database with nothing converted), and with the other modes and engines.
// "window" is the converter's window (offscreen, the fast mode) doing the same work through
// its commands.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mergerlist/conversion_data.h"
#include "mergerlist/merger_record.h"
#include "text/comma_text.h"
#include "text/sjis.h"

namespace fs = std::filesystem;
using namespace soranix;

namespace {

struct Options {
  std::size_t rows = 100000;
  std::vector<std::string> modes{"fast"};
  std::vector<std::string> engines{"server"};
  std::string keep;
  // A customer file of its own instead of the generated one: the realistic generator's
  // (tests/run/realistic_customers.py: code, name, address parts 1 to 3), heavier than ours.
  std::string source;
  int rounds = 1;
  int reruns = 1;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) items.push_back(item);
  return items;
}

std::vector<MergerRecord> Records(const std::vector<std::string>& lines) {
  std::vector<MergerRecord> records;
  bool open = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ClassifyLine(lines[i], i, open) != LineKind::Record) continue;
    open = true;
    auto parsed = ParseMergerRecord(SplitCommaText(lines[i]), i);
    if (parsed && !parsed->OldName2.empty()) records.push_back(std::move(parsed).value());
  }
  return records;
}

// A customer file: code, name, address part 1 (prefecture, county, town), part 2 (the rest).
// About a third of the rows hold an address from before a merger of the list.
void WriteCustomers(const fs::path& path, std::size_t rows, const std::vector<MergerRecord>& records) {
  std::mt19937 random(20261217);
  const std::vector<std::string> surnames = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "髙橋"};
  const std::vector<std::string> givens = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "陽子"};
  const std::vector<std::string> areas = {"大字中央", "本町", "大字上野字下原", "緑町", "字東", "駅前", "新町"};
  std::string out = sjis::Literal("コード,名前,住所1,住所2\r\n");
  for (std::size_t i = 0; i < rows; ++i) {
    const MergerRecord& r = records[random() % records.size()];
    const bool old = random() % 3 == 0;
    std::string part1 = r.Prefecture + (old ? r.OldName1 + r.OldName2 : r.NewName1 + r.NewName2);
    std::string part2 = sjis::Literal(areas[random() % areas.size()] + std::to_string(random() % 3000 + 1) + "-" +
                                      std::to_string(random() % 30 + 1));
    std::string name = sjis::Literal(surnames[random() % surnames.size()] + " " + givens[random() % givens.size()]);
    out += std::to_string(100000 + i) + ",\"" + name + "\"," + part1 + "," + part2 + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << out;
}

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
  std::string errors;
};

ChildRun RunBatch(const std::vector<std::string>& args, const fs::path& errorLog) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::FILE* log = std::fopen(errorLog.c_str(), "w");
    if (log) dup2(fileno(log), STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errorLog);
  std::stringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows" && i + 1 < argc) options.rows = std::stoul(argv[++i]);
    else if (arg == "--modes" && i + 1 < argc) options.modes = SplitList(argv[++i]);
    else if (arg == "--engines" && i + 1 < argc) options.engines = SplitList(argv[++i]);
    else if (arg == "--embedded") options.engines = {"embedded"};
    else if (arg == "--keep" && i + 1 < argc) options.keep = argv[++i];
    else if (arg == "--source" && i + 1 < argc) options.source = argv[++i];
    else if (arg == "--rounds" && i + 1 < argc) options.rounds = std::max(1, std::stoi(argv[++i]));
    else if (arg == "--reruns" && i + 1 < argc) options.reruns = std::max(1, std::stoi(argv[++i]));
    else if (arg == "--version") {
      std::cout << "conversion_bench " << SORANIX_VERSION << '\n';
      return 0;
    } else {
      const bool help = arg == "--help" || arg == "-h";
      (help ? std::cout : std::cerr) << "usage: conversion_bench [--rows N] [--modes fast,reference,window] [--engines "
                                        "server,embedded] [--embedded] [--keep DIR] [--source FILE] [--rounds K] "
                                        "[--reruns R]\n"
                                        "       conversion_bench --help | --version\n";
      return help ? 0 : 2;
    }
  }
  const std::string bin = ExecutableDirectory();
  const ConversionDataFile data = LoadConversionData();
  if (!data) {
    std::cerr << data.error() << '\n';
    return 1;
  }
  const auto records = Records(*data);
  const fs::path folder =
      options.keep.empty() ? fs::temp_directory_path() / ("soranix_bench_" + std::to_string(getpid())) : fs::path(options.keep);
  fs::create_directories(folder);
  const fs::path source = folder / "customers.csv";
  if (options.source.empty()) {
    WriteCustomers(source, options.rows, records);
    std::cout << "rows " << options.rows << ", generated";
  } else {
    fs::copy_file(options.source, source, fs::copy_options::overwrite_existing);
    std::cout << "file " << options.source;
  }
  std::cout << ", merger records " << records.size() << ", file " << fs::file_size(source) / 1024 << " KiB\n";

  auto argsFor = [&](const std::string& program, const std::string& name) {
    return std::vector<std::string>{bin + program,
                                    "--source",
                                    source.string(),
                                    "--header",
                                    "--name-column",
                                    "1",
                                    "--address1-column",
                                    "2",
                                    "--address2-column",
                                    "3",
                                    "--address3-column",
                                    options.source.empty() ? "-1" : "4",
                                    "--from",
                                    "1999-04-01",
                                    "--output",
                                    (folder / ("converted-" + name + ".csv")).string(),
                                    "--report",
                                    (folder / ("report-" + name + ".csv")).string()};
  };
  auto show = [](const ChildRun& run) {
    std::istringstream log(run.errors);
    bool timings = false;
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("timings") || line.starts_with("window:")) timings = true;
      if (timings || run.status != 0) std::cout << "  " << line << '\n';
    }
  };

  // Every figure of every round, by name ("memory", "load embedded", "fast embedded" or
  // "fast embedded, run 2"), and the ratios of each round.
  std::map<std::string, std::vector<double>> seconds, ratios;
  std::map<std::string, long> peakKiB;
  int status = 0;
  std::string memoryOutput, memoryReport;

  auto inMemory = [&](int round) {
    // The in-memory limit: the truth every mode's output is compared with.
    const ChildRun memory = RunBatch(argsFor("memory_conversion", "memory"), folder / "memory.log");
    std::cout << "\n== round " << round << ", in memory, no database: exit " << memory.status << ", " << memory.seconds
              << " s wall, peak memory " << memory.peakKiB / 1024 << " MiB\n";
    show(memory);
    if (memory.status != 0) status = 1;
    if (memoryOutput.empty()) {
      memoryOutput = Read(folder / "converted-memory.csv");
      memoryReport = Read(folder / "report-memory.csv");
    }
    seconds["memory"].push_back(memory.seconds);
    peakKiB["memory"] = std::max(peakKiB["memory"], memory.peakKiB);
  };

  auto onEngine = [&](int round, const std::string& engine) {
    // The load alone on this engine: connect, read the file, store every row, commit.
    std::vector<std::string> loadArgs = argsFor("load_alone", "load-" + engine);
    if (engine == "embedded") loadArgs.push_back("--embedded");
    const ChildRun loadRun = RunBatch(loadArgs, folder / ("load-" + engine + ".log"));
    std::cout << "\n== round " << round << ", the load alone, " << engine << ": exit " << loadRun.status << ", " << loadRun.seconds
              << " s wall, peak memory " << loadRun.peakKiB / 1024 << " MiB\n";
    if (loadRun.status != 0) {
      show(loadRun);
      status = 1;
    }
    seconds["load " + engine].push_back(loadRun.seconds);
    for (const std::string& mode : options.modes) {
      const std::string name = mode + "-" + engine;
      double first = 0;
      for (int rerun = 1; rerun <= options.reruns; ++rerun) {
        std::vector<std::string> args = argsFor(mode == "window" ? "window_run" : "soranix-batch", name);
        args.push_back("--timings");
        if (mode == "reference") args.push_back("--reference");
        if (engine == "embedded") args.push_back("--embedded");
        const ChildRun run = RunBatch(args, folder / ("batch-" + name + ".log"));
        const std::string key = mode + " " + engine + (rerun > 1 ? ", run " + std::to_string(rerun) : "");
        std::cout << "\n== round " << round << ", mode " << mode << ", " << engine
                  << (rerun > 1 ? ", run " + std::to_string(rerun) : "") << ": exit " << run.status << ", " << run.seconds
                  << " s wall, peak memory " << run.peakKiB / 1024 << " MiB"
                  << (engine == "server" ? " (this process only: the shared server's memory is not counted)" : "") << '\n';
        show(run);
        if (run.status != 0) status = 1;
        const bool same = Read(folder / ("converted-" + name + ".csv")) == memoryOutput &&
                          Read(folder / ("report-" + name + ".csv")) == memoryReport;
        if (!same) status = 1;
        std::cout << "  output and report identical to the in-memory conversion: " << (same ? "yes" : "NO") << '\n';
        seconds[key].push_back(run.seconds);
        peakKiB[key] = std::max(peakKiB[key], run.peakKiB);
        if (rerun == 1) {
          first = run.seconds;
          ratios[key + " / in memory"].push_back(run.seconds / seconds["memory"].back());
          if (loadRun.status == 0) ratios[key + " / load alone"].push_back(run.seconds / loadRun.seconds);
        } else {
          ratios[key + " / run 1"].push_back(run.seconds / first);
        }
      }
    }
  };

  for (int round = 1; round <= options.rounds; ++round) {
    // Every other round in reverse, so that no step always runs on a warmer or busier machine.
    std::vector<std::string> engines = options.engines;
    if (round % 2 == 0) std::reverse(engines.begin(), engines.end());
    if (round % 2 == 1) inMemory(round);
    for (const std::string& engine : engines) onEngine(round, engine);
    if (round % 2 == 0) inMemory(round);
  }
  // The ratios between modes and engines, from the medians.
  for (const std::string& engine : options.engines) {
    auto median = [&](const std::string& key) { return seconds.count(key) ? Median(seconds.at(key)) : 0.0; };
    const double fast = median("fast " + engine), reference = median("reference " + engine), window = median("window " + engine);
    if (fast > 0 && reference > 0) ratios["fast / reference on " + engine + " (x faster)"] = {reference / fast};
    if (fast > 0 && window > 0) ratios["window / batch (fast) on " + engine] = {window / fast};
  }
  for (const std::string& mode : options.modes) {
    auto median = [&](const std::string& key) { return seconds.count(key) ? Median(seconds.at(key)) : 0.0; };
    const double embedded = median(mode + " embedded"), server = median(mode + " server");
    if (embedded > 0 && server > 0) ratios["embedded / server in " + mode + " mode (x faster)"] = {server / embedded};
  }

  std::cout << "\n== medians of " << options.rounds << " round(s)\n" << std::fixed << std::setprecision(2);
  for (const auto& [key, values] : seconds) {
    std::cout << "  " << std::left << std::setw(34) << key << std::right << std::setw(8) << Median(values) << " s";
    if (peakKiB.count(key)) std::cout << ", peak " << peakKiB[key] / 1024 << " MiB";
    std::cout << '\n';
  }
  for (const auto& [key, values] : ratios) {
    std::cout << "  " << std::left << std::setw(44) << key << std::right << std::setw(6) << Median(values) << "x\n";
  }
  if (options.keep.empty()) fs::remove_all(folder);
  return status;
}
