// The in-memory limit: the batch converter's conversion with no database at all. The rows
// live only in memory, searched and rewritten by the same code as the fast mode's, and the
// same report and file are written. What a run with the work database costs beyond this is
// the database's share.
//
//   memory_conversion <the batch converter's options>

#include <chrono>
#include <iostream>

#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "batch/timed_work_table.h"
#include "db/fast_work_table.h"
#include "db/line_reader.h"
#include "engine/postal_check.h"
#include "mergerlist/conversion_data.h"
#include "results/conversion_run.h"
#include "results/write_back.h"
#include "text/fields.h"

using namespace soranix;

namespace {

// Keeps every row in an AddressIndex keyed by line number. There is no transaction to hold changes
// back, so connecting and committing do nothing, TransactionActive stays false, and a new address
// is in the index as soon as StoreNewAddress returns.
class MemoryWorkTable : public WorkTable {
 public:
  void Connect() override {}
  void Disconnect() override {}
  bool TransactionActive() const override { return false; }
  void Commit() override {}
  void LoadCustomerRows(const ImportSettings& settings) override {
    // A role without a column (position -1) and a line too short to hold the column both give an
    // empty string. With address part 3 at position 5, a line of four fields is still stored, its
    // third part blank.
    auto field = [&](const std::vector<std::string>& fields, ColumnRole role) {
      const std::int32_t position = settings.ColumnPositions[static_cast<std::size_t>(role)];
      return position < 0 || static_cast<std::size_t>(position) >= fields.size() ? std::string()
                                                                                 : fields[static_cast<std::size_t>(position)];
    };
    db::LineReader reader(settings.SourceFileName);
    std::string line;
    reader.Next(line);
    // Row numbers are line indexes counted from 0 at the top of the file. A header takes number 0,
    // so the first data row is then 1; without a header it is 0. StoreNewAddress finds its row by
    // the same number.
    long number = 0;
    if (settings.FirstRowIsHeader) {
      reader.Next(line);
      number = 1;
    }
    // The line in hand is stored before the end test, so the last line of the file gets its row
    // too. The number goes up only after a further read, which keeps it in step with the line.
    for (;;) {
      const auto fields = SplitFields(line, settings.Delimiters);
      index_.AddRow(number, field(fields, CustomerName),
                    {field(fields, Address1), field(fields, Address2), field(fields, Address3)});
      if (reader.AtEnd()) break;
      reader.Next(line);
      ++number;
    }
    // Taken only after the last line, because the reader hashes as it reads and the fingerprint
    // has to cover the whole file.
    loaded_ = reader.Fingerprint();
  }
  std::optional<FileFingerprint> LoadedSource() const override { return loaded_; }
  // Must come after the load and before the searches, which run on the texts set here until
  // FinishSearches drops them.
  void PrepareSearches(const std::vector<std::string>& dataLines) override { index_.SetSearchTexts(SearchTexts(dataLines)); }
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override {
    // This search has only the names to go by, so no record is passed; FindRecordCandidates hands
    // over the record as well and takes the old name from it.
    return Rows(MatchingRows(index_, prefecture, oldName2, nullptr));
  }
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override {
    return Rows(MatchingRows(index_, prefecture, record.OldName2, &record));
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override { index_.UpdateRow(lineIndex, parts); }
  // As the fast mode does: the searches' matcher goes before the postal check is loaded.
  void FinishSearches() override { index_.ForgetSearchTexts(); }

 private:
  // Turns row keys into the rows themselves, in the order of the keys. The rows are read at the
  // time of the call, so addresses stored earlier in the run are seen.
  std::vector<RowInput> Rows(const std::vector<RowKey>& codes) const {
    std::vector<RowInput> rows;
    rows.reserve(codes.size());
    for (const RowKey code : codes) rows.push_back(index_.Row(code));
    return rows;
  }
  AddressIndex index_;
  // Empty until a load has gone through to the end; an exception halfway leaves it as it was.
  std::optional<FileFingerprint> loaded_;

 public:
  // Drops the rows but keeps loaded_. After this call the searches have nothing to find, so it
  // belongs after the run.
  void ForgetRows() { index_ = AddressIndex(); }  // as the batch converter does before writing
};

}  // namespace

// Exit status 2 means the arguments were refused, 1 that the run, the report or the converted file
// failed, 0 that all was written.
int main(int argc, char** argv) {
  (void)ProgramStart();
  std::string error;
  const auto options = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc), Today(), error);
  if (!options) {
    std::cerr << "memory_conversion: " << error << '\n';
    return 2;
  }
  const ImportSettings& settings = options->settings;
  // Not a terminal: progress comes as plain lines, at most one in five seconds, so the output can
  // go to a file.
  BatchHost host(false);
  MemoryWorkTable memory;
  // The run sees only this wrapper, which collects the phase times printed at the end. The table
  // itself keeps its own name because ForgetRows is not part of the WorkTable interface.
  TimedWorkTable table(memory);
  ResultsList results;
  const std::string dataFile = options->dataFile;
  ConversionRun run(
      host, results, settings, table,
      [dataFile] { return dataFile.empty() ? LoadConversionData() : LoadConversionDataFrom(dataFile); }, SharedPostalCheck);
  const RunOutcome outcome = run.Run();
  if (!outcome.error.empty()) {
    std::cerr << "memory_conversion: " << outcome.error << '\n';
    return 1;
  }
  // What is written comes from the results list and the source file, so the rows can go first and
  // do not add to the memory in use while writing.
  memory.ForgetRows();
  if (!options->reportFile.empty()) {
    // The host hands out queued names first in, first out. The report's name is queued and used up
    // before the output's name is added, so each save gets its own. The host is passed twice
    // because it is both the log and the dialogs.
    host.QueueFileName(options->reportFile);
    if (const SaveOutcome saved = ExportReport(settings, results, host, host); !saved.Written()) {
      std::cerr << "memory_conversion: report not written: " << saved.error << '\n';
      return 1;
    }
  }
  host.QueueFileName(options->outputFile);
  // Started after the report, so that the write-back time covers the converted file alone.
  const auto writeStart = std::chrono::steady_clock::now();
  if (const SaveOutcome saved = SaveAs(settings, results, host, host); !saved.Written()) {
    std::cerr << "memory_conversion: converted file not written: " << saved.error << '\n';
    return 1;
  }
  PhaseTime write;
  write.Add(writeStart, std::chrono::steady_clock::now());
  std::cerr << "timings (in memory, " << results.Count() << " results)\n";
  for (const auto& [name, phase] : {std::pair{"load", table.load},
                                    {"prepare", table.prepare},
                                    {"search", table.search},
                                    {"store", table.store},
                                    {"write-back", write}}) {
    std::cerr << "  " << phase.Describe(name) << '\n';
  }
  return 0;
}
