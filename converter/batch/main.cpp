// soranix-batch: the converter without its window, for scripts and large files.

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "batch/timed_work_table.h"
#include "db/database_work_table.h"
#include "db/fast_work_table.h"
#include "db/work_database.h"
#include "mergerlist/conversion_data.h"
#include "mergerlist/record_dates.h"
#include "results/conversion_run.h"
#include "results/run_log.h"
#include "results/write_back.h"
#include "text/platform.h"

namespace {

using namespace soranix;

int Fail(const std::string& message) {
  std::cerr << "soranix-batch: " << message << '\n';
  return 1;
}

void Warn(const std::string& message) { std::cerr << "soranix-batch: warning: " << message << '\n'; }

std::string FolderOf(const std::string& path) { return platform::Utf8Of(platform::PathOf(path).parent_path()); }

// One piece of work on a thread of its own, waited for at the latest when this goes.
class AheadWriter {
 public:
  AheadWriter() = default;
  AheadWriter(const AheadWriter&) = delete;
  AheadWriter& operator=(const AheadWriter&) = delete;
  ~AheadWriter() { Wait(); }
  void Start(std::function<void()> work) {
    thread_ = std::thread([work = std::move(work)] {
      try {
        work();
      } catch (const std::exception&) {
        // Whatever was not written ahead is written by its save, which reports its failure.
      }
    });
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// A refused or failed save is an error; one the user cancelled cannot happen here, since the
// command line answers every question, but it would be one too.
std::string SaveProblem(const SaveOutcome& outcome, const char* what) {
  if (outcome.Written()) return {};
  return std::string(what) + " not written: " + (outcome.error.empty() ? std::string("cancelled") : outcome.error);
}

}  // namespace

int main(int argc, char** argv) {
  (void)ProgramStart();
  std::string error;
  const auto options = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc), Today(), error);
  if (!options) {
    std::cerr << "soranix-batch: " << error << "\n\n" << kBatchUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kBatchUsage;
    return 0;
  }
  if (options->version) {
    std::cout << "soranix-batch " << SORANIX_VERSION << '\n';
    return 0;
  }
  ImportSettings settings = options->settings;
  if (std::FILE* source = std::fopen(settings.SourceFileName.c_str(), "rb")) {
    std::fclose(source);
  } else {
    return Fail("cannot read the source file " + settings.SourceFileName);
  }
  if (options->detectEncoding) {
    const Result<DetectedEncoding> detected = DetectFileEncoding(settings.SourceFileName);
    if (!detected) return Fail(detected.error());
    if (!IsConvertible(*detected)) return Fail(RefusalText(*detected));
    settings.Encoding = EncodingOf(*detected);
  }

  const std::string dataFile = options->dataFile;
  // Read once: the dates below and the run take the same list (the run gives its copy up
  // before it reads the rows).
  auto list = std::make_shared<ConversionDataFile>(dataFile.empty() ? LoadConversionData() : LoadConversionDataFrom(dataFile));
  const auto loadData = [list] {
    ConversionDataFile taken = std::move(*list);
    *list = Failure{std::string("the merger list was read once already")};
    return taken;
  };
  // Without --from the range starts at the list's first merger; a range that leaves mergers
  // out says so. A list that cannot be read is reported by the run.
  if (const ConversionDataFile& data = *list; data.ok()) {
    const RecordDates dates = ReadRecordDates(*data);
    if (const auto first = dates.First(); first && !options->dateFromGiven) settings.DateFrom = *first;
    if (const std::size_t outside = dates.Outside(settings.DateFrom, settings.DateTo); outside > 0) {
      Warn(std::to_string(outside) + " of the " + std::to_string(dates.dates.size()) + " merger records lie outside " +
           FormatDate(settings.DateFrom) + " - " + FormatDate(settings.DateTo) + " and are not applied");
    }
  }

  BatchHost host(isatty(STDERR_FILENO) != 0);
  RunLog runLog(host);
  BatchHost::InstallInterruptHandler();
  try {
    db::DatabaseSettings dbSettings = db::ReadDatabaseSettings(db::DatabaseSettingsPath());
    if (options->embedded) dbSettings.Mode = db::EngineMode::Embedded;
    db::LeaveInterruptsToTheProgram();  // Ctrl-C stops the run through the host, not the connection
    db::WorkDatabase database(db::PrepareWorkDatabase(dbSettings), dbSettings.Mode, runLog);
    database.Login() = dbSettings.Login;
    DatabaseWorkTable plainTable(database);
    FastWorkTable fastTable(database);
    TimedWorkTable table(options->reference || dbSettings.ReferenceSearch ? static_cast<WorkTable&>(plainTable) : fastTable);
    ResultsList results;
    ConversionRun run(host, results, settings, table, loadData, SharedPostalCheck);
    // The report and the converted file depend on the results alone: they are written ahead
    // while the work database stores its last rows and commits, and take their names only
    // once the commit has succeeded. Unless a save takes them they go at the end.
    WrittenAhead reportAhead;
    WrittenAhead fileAhead;
    // Each on a thread of its own. A file that cannot be written ahead is written by its save,
    // which reports why it fails.
    AheadWriter reportWriter;
    AheadWriter fileWriter;
    PhaseTime reportTime;
    PhaseTime fileTime;
    run.OnResultsFinal([&] {
      // The parts of the rows, their indexes and the merger list are gone: their memory goes
      // back before the commit, when the engine needs the most.
      platform::ReturnFreedMemory();
      if (!options->reportFile.empty()) {
        reportWriter.Start([&] {
          const auto start = std::chrono::steady_clock::now();
          (void)WriteReportAhead(FolderOf(options->reportFile), results, reportAhead);
          reportTime.Add(start, std::chrono::steady_clock::now());
        });
      }
      fileWriter.Start([&] {
        const auto start = std::chrono::steady_clock::now();
        (void)WriteConvertedAhead(FolderOf(options->overwrite ? settings.SourceFileName : options->outputFile), settings, results,
                                  fileAhead);
        fileTime.Add(start, std::chrono::steady_clock::now());
      });
    });
    const RunOutcome outcome = run.Run();
    reportWriter.Wait();
    fileWriter.Wait();
    if (!outcome.error.empty()) return Fail(outcome.error);
    if (host.Flags().AbortRequested) return Fail("stopped by the user; nothing written");
    std::cerr << RowCountText(results.Count()) << '\n';
    fastTable.ForgetRows();
    // The rows' copy and the store's threads leave freed memory with the allocator: give it
    // back before writing.
    platform::ReturnFreedMemory();

    if (!options->reportFile.empty()) {
      host.QueueFileName(options->reportFile);
      if (std::string e = SaveProblem(ExportReport(settings, results, host, host, &reportAhead), "report"); !e.empty()) {
        return Fail(e);
      }
    }
    host.QueueFileName(options->outputFile);
    const auto writeStart = std::chrono::steady_clock::now();
    const SaveOutcome saved = options->overwrite ? Overwrite(settings, results, host, host, &fileAhead)
                                                 : SaveAs(settings, results, host, host, &fileAhead);
    if (std::string e = SaveProblem(saved, "converted file"); !e.empty()) return Fail(e);
    // From here the user's file is written: what follows is clean-up, and an interrupt or a
    // failure in it is a warning, never a failed run.
    std::cerr << "soranix-batch: written: " << (options->overwrite ? settings.SourceFileName : options->outputFile) << '\n';
    PhaseTime write;
    write.Add(writeStart, std::chrono::steady_clock::now());
    if (options->timings) {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::cerr << "timings (" << (options->reference || dbSettings.ReferenceSearch ? "reference" : "fast") << " mode, "
                << results.Count() << " results)\n";
      for (const auto& [name, phase] : {std::pair{"connect", table.connect},
                                        {"load", table.load},
                                        {"prepare", table.prepare},
                                        {"search", table.search},
                                        {"store", table.store},
                                        {"commit", table.commit},
                                        {"disconnect", table.disconnect},
                                        {"report ahead", reportTime},
                                        {"file ahead", fileTime},
                                        {"write-back", write}}) {
        std::cerr << "  " << phase.Describe(name) << '\n';
      }
      std::cerr << "  peak memory  " << usage.ru_maxrss / 1024 << " MiB\n";
    }
    const auto clearStart = std::chrono::steady_clock::now();
    try {
      database.ClearCustomerRows();
    } catch (const std::exception& e) {
      Warn(std::string("the work table was not emptied: ") + e.what());
    }
    if (options->timings) {
      PhaseTime clear;
      clear.Add(clearStart, std::chrono::steady_clock::now());
      std::cerr << "  " << clear.Describe("clear") << '\n';
    }
    if (BatchHost::Interrupted()) Warn("interrupted after the converted file was written; the file is complete");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
