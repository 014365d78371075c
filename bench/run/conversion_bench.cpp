// Times the batch converter end to end on a generated customer file with realistic Japanese
// addresses and the shipped merger list, phase by phase, with its peak memory.
//
//   conversion_bench [--rows N] [--modes fast,reference,window] [--embedded] [--keep DIR]
//
// Every mode converts the same file; the bench says whether their outputs are identical.
// "window" is the converter's window (offscreen, the fast mode) doing the same work through
// its commands; its time is also given as a ratio to the first mode's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/conversion_data.h"
#include "data/merger_record.h"
#include "settings/comma_text.h"
#include "settings/sjis.h"

namespace fs = std::filesystem;
using namespace soranix;

namespace {

struct Options {
  std::size_t rows = 100000;
  std::vector<std::string> modes{"fast"};
  bool embedded = false;
  std::string keep;
};

std::vector<MergerRecord> Records(const std::vector<std::string>& lines) {
  std::vector<MergerRecord> records;
  bool open = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ClassifyLine(lines[i], i, open) != LineKind::Record) continue;
    open = true;
    auto parsed = ParseMergerRecord(SplitCommaText(lines[i]), i);
    if (parsed.record && !parsed.record->OldName2.empty()) records.push_back(std::move(*parsed.record));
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
    else if (arg == "--modes" && i + 1 < argc) {
      options.modes.clear();
      std::stringstream list(argv[++i]);
      for (std::string mode; std::getline(list, mode, ',');) options.modes.push_back(mode);
    } else if (arg == "--embedded") options.embedded = true;
    else if (arg == "--keep" && i + 1 < argc) options.keep = argv[++i];
    else if (arg == "--version") {
      std::cout << "conversion_bench " << SORANIX_VERSION << '\n';
      return 0;
    } else {
      const bool help = arg == "--help" || arg == "-h";
      (help ? std::cout : std::cerr) << "usage: conversion_bench [--rows N] [--modes fast,reference,window] [--embedded] [--keep DIR]\n"
                                        "       conversion_bench --help | --version\n";
      return help ? 0 : 2;
    }
  }
  const std::string bin = ExecutableDirectory();
  const ConversionDataFile data = LoadConversionData();
  if (!data.ok()) {
    std::cerr << data.error << '\n';
    return 1;
  }
  const auto records = Records(data.lines);
  const fs::path folder = options.keep.empty() ? fs::temp_directory_path() / ("soranix_bench_" + std::to_string(getpid())) : fs::path(options.keep);
  fs::create_directories(folder);
  const fs::path source = folder / "customers.csv";
  WriteCustomers(source, options.rows, records);
  std::cout << "rows " << options.rows << ", merger records " << records.size() << ", file " << fs::file_size(source) / 1024
            << " KiB" << (options.embedded ? ", embedded engine" : ", server") << "\n";

  std::string firstOutput;
  std::string firstReport;
  double firstSeconds = 0;
  int status = 0;
  for (const std::string& mode : options.modes) {
    const fs::path output = folder / ("converted-" + mode + ".csv");
    const fs::path report = folder / ("report-" + mode + ".csv");
    const std::string program = bin + (mode == "window" ? "window_run" : "soranix-batch");
    std::vector<std::string> args = {program, "--source", source.string(), "--header", "--name-column", "1",
                                     "--address1-column", "2", "--address2-column", "3", "--from", "1999-04-01",
                                     "--output", output.string(), "--report", report.string(), "--timings"};
    if (mode == "reference") args.push_back("--reference");
    if (options.embedded) args.push_back("--embedded");
    const ChildRun run = RunBatch(args, folder / ("batch-" + mode + ".log"));
    std::cout << "\n== mode " << mode << ": exit " << run.status << ", " << run.seconds << " s wall, peak memory "
              << run.peakKiB / 1024 << " MiB\n";
    if (firstSeconds == 0) {
      firstSeconds = run.seconds;
    } else {
      std::cout << "  " << run.seconds / firstSeconds << " times the time of mode " << options.modes.front() << '\n';
    }
    std::istringstream log(run.errors);
    bool timings = false;
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("timings") || line.starts_with("window:")) timings = true;
      if (timings || run.status != 0) std::cout << "  " << line << '\n';
    }
    if (run.status != 0) status = 1;
    const std::string converted = Read(output);
    const std::string reported = Read(report);
    if (firstOutput.empty()) {
      firstOutput = converted;
      firstReport = reported;
    } else {
      std::cout << "  output identical to mode " << options.modes.front() << ": " << (converted == firstOutput ? "yes" : "NO")
                << ", report identical: " << (reported == firstReport ? "yes" : "NO") << '\n';
      if (converted != firstOutput || reported != firstReport) status = 1;
    }
  }
  if (options.keep.empty()) fs::remove_all(folder);
  return status;
}
