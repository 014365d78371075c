// Writing back a large file: what the fingerprint costs at load (the line reader hashes
// while it reads, against a plain read of the same file), and how long an overwrite, a second
// overwrite and a save as take.
//   write_back_bench [--rows N] [--folder DIR]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "db/line_reader.h"
#include "results/write_back.h"

namespace fs = std::filesystem;
using namespace soranix;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A host that never waits: each question is answered with yes, the save dialog returns target, and
// only errors are shown. Log, status and progress calls do nothing, so they add next to nothing to
// the measured times.
class QuietHost : public UiHost, public UserDialogs {
 public:
  std::string target;
  void LogSetText(std::string_view) override {}
  void LogAdd(std::string_view) override {}
  void LogReplaceLast(std::string_view) override {}
  void LogRemoveLast() override {}
  void Repaint() override {}
  void ProcessMessages() override {}
  void SetStatus(std::string_view) override {}
  void SetBusyCursor(bool) override {}
  void SetActionEnabled(ActionId, bool) override {}
  bool Confirm(std::string_view) override { return true; }
  RunFlags& Flags() override { return flags_; }
  void Information(std::string_view) override {}
  void Error(std::string_view message) override { std::cerr << message << '\n'; }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return target; }

 private:
  RunFlags flags_;
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 1000000;
  // The process number in the default name keeps two runs at the same time out of each other's
  // files.
  fs::path folder = fs::temp_directory_path() / ("soranix-wb-bench-" + std::to_string(::getpid()));
  // Arguments are taken in pairs of name and value. A last name without a value is ignored, and an
  // unknown name is passed over together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--rows") rows = std::stoul(argv[i + 1]);
    else if (arg == "--folder") folder = argv[i + 1];
  }
  fs::create_directories(folder);
  const fs::path source = folder / "customers.csv";
  {
    // The block closes the stream, and so flushes it, before the size is taken and the file is
    // read back.
    std::ofstream out(source, std::ios::binary);
    out << "code,name,address1,address2\r\n";
    for (std::size_t i = 1; i <= rows; ++i) {
      // Every tenth row is in the old town: row 10 reads "10,customer 10,old town,street 10". The
      // results built further down rely on this step of ten.
      out << i << ",customer " << i << "," << (i % 10 == 0 ? "old town" : "other town") << ",street " << i % 977 << "\r\n";
    }
  }
  const double megabytes = static_cast<double>(fs::file_size(source)) / (1 << 20);

  auto start = Clock::now();
  {
    // Reads in 64 KiB pieces and looks at nothing, which gives the bare cost of reading to hold
    // the line reader against.
    std::FILE* file = std::fopen(source.c_str(), "rb");
    std::string buffer(1 << 16, '\0');
    while (std::fread(buffer.data(), 1, buffer.size(), file) > 0) {
    }
    std::fclose(file);
  }
  const double plainRead = Seconds(start);
  start = Clock::now();
  // Lives on after the timing, since its fingerprint goes into the results later.
  db::LineReader reader(source.string());
  for (std::string line; reader.Next(line);) {
  }
  const double readerRead = Seconds(start);
  std::string bytes;
  FileFingerprint fingerprint;
  // Brings the whole file into memory outside the timed stretches, so that the hash is then
  // measured without any reading.
  if (const Status read = ReadFingerprinted(source.string(), bytes, fingerprint); !read) {
    std::cerr << read.error() << "\n";
    return 1;
  }
  start = Clock::now();
  ContentHash hash;
  hash.Add(bytes);
  const double hashOnly = Seconds(start);

  ImportSettings settings = DefaultImportSettings(Date{2026, 1, 1});
  settings.SourceFileName = source.string();
  settings.FirstRowIsHeader = true;
  // Name, address 1, address 2 and address 3 in that order: field 0 is the code, and the file has
  // no third address part.
  settings.ColumnPositions = {1, 2, 3, -1};
  ResultsList results;
  results.Source().loaded = reader.Fingerprint();
  for (std::size_t i = 10; i <= rows; i += 10) {
    ConversionResult row;
    row.LineIndex = static_cast<long>(i);
    row.OldAddress = {"old town", "", ""};
    row.NewAddress = {"new city old town", "", ""};
    results.Append(row);
  }
  QuietHost host;
  host.target = (folder / "copy.csv").string();
  double times[3];
  const char* names[3] = {"overwrite", "second overwrite", "save as"};
  for (int step = 0; step < 3; ++step) {
    start = Clock::now();
    // Steps 0 and 1 rewrite the source in place, the second starting from what the first left
    // behind; step 2 writes to copy.csv.
    const SaveOutcome outcome = step < 2 ? Overwrite(settings, results, host, host) : SaveAs(settings, results, host, host);
    // Read before the outcome is looked at, so that printing an error is not part of the time.
    times[step] = Seconds(start);
    if (!outcome.Written()) {
      std::cerr << names[step] << " failed: " << outcome.error << '\n';
      return 1;
    }
  }
  std::printf("rows %zu, %.1f MiB, %zu results\n", rows, megabytes, results.Count());
  // The rate is size over time: 40 MiB hashed in 0.05 s prints as 800 MiB/s.
  std::printf("  load: plain read %.3f s, line reader with fingerprint %.3f s; hash alone %.3f s (%.0f MiB/s)\n", plainRead,
              readerRead, hashOnly, megabytes / hashOnly);
  for (int step = 0; step < 3; ++step) std::printf("  %-17s %.3f s\n", names[step], times[step]);
  fs::remove_all(folder);
  return 0;
}
