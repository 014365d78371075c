// The work table CUSTOMERS: loading the source file into it, and emptying it.

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "db/batch_statements.h"
#include "db/line_reader.h"
#include "db/work_database_impl.h"
#include "db/work_database_loaders.h"
#include "engine/work_table.h"
#include "settings/fields.h"
#include "settings/text_encoding.h"

namespace soranix::db {

namespace {

constexpr const char* kInsertRow =
    "INSERT INTO CUSTOMERS\n"
    "(CUSTCODE, CODE, NAME, CITY, TOWN, ADDRESS,\n"
    " O_CITY, O_TOWN, O_ADDRESS)\n"
    " VALUES (:CUSTCODE, :CODE, :NAME, :CITY, :TOWN, :ADDRESS, \n"
    "         :O_CITY, :O_TOWN, :O_ADDRESS)";

// The field in the column of `role`, or an empty text when no column has the role or the
// line has no such field.
std::string_view FieldOf(const std::vector<std::string>& fields, const ImportSettings& settings, ColumnRole role) {
  const std::int32_t position = settings.ColumnPositions[static_cast<std::size_t>(role)];
  if (position < 0 || static_cast<std::size_t>(position) >= fields.size()) return {};
  return fields[static_cast<std::size_t>(position)];
}

std::string TooLongMessage(long number, ColumnRole role, std::size_t bytes) {
  static constexpr const char* kRoleNames[] = {"名称欄", "住所欄 1", "住所欄 2", "住所欄 3"};
  return "行 " + std::to_string(number) + " (ファイルの " + std::to_string(number + 1) + " 行目) の" +
         kRoleNames[static_cast<std::size_t>(role)] + "は " + std::to_string(bytes) + " バイトあり、作業用テーブルに入る " +
         std::to_string(kWorkTextBytes) + " バイトを超えています。この項目を短くしてから、もう一度コンバートしてください。";
}

// The row a line gives: its number, the name and the three address parts as work-table text.
// `exact` is cleared when an address part needed a stand-in character.
BatchRow ReadRow(std::string_view line, long number, const ImportSettings& settings, bool& exact) {
  const std::vector<std::string> fields = SplitFields(line, settings.Delimiters);
  BatchRow row;
  row.code = number;
  bool nameExact = true;  // a name is only shown: a stand-in there changes nothing in the file
  for (const ColumnRole role : {CustomerName, Address1, Address2, Address3}) {
    std::string& text = row.texts[static_cast<std::size_t>(role)];
    text = ToWorkText(FieldOf(fields, settings, role), settings.Encoding, role == CustomerName ? nameExact : exact);
    if (text.size() > kWorkTextBytes) throw std::runtime_error(TooLongMessage(number, role, text.size()));
  }
  return row;
}

// Stores one row with the plain insert statement.
void InsertRow(Connection& connection, const BatchRow& row) {
  const auto& [name, city, town, address] = row.texts;
  try {
    connection.SetInteger("CUSTCODE", row.code);
    connection.SetText("NAME", name);
    connection.SetText("CITY", city);
    connection.SetText("TOWN", town);
    connection.SetText("ADDRESS", address);
    connection.SetText("O_CITY", city);
    connection.SetText("O_TOWN", town);
    connection.SetText("O_ADDRESS", address);
    connection.Execute();
  } catch (const DatabaseError& error) {
    throw DatabaseError("行 " + std::to_string(row.code) + " (ファイルの " + std::to_string(row.code + 1) +
                            " 行目) を作業用テーブルに登録できません: " + error.what(),
                        error.SqlCode(), error.SqlState(), error.ErrorCode(), error.Codes());
  }
}

void Report(const WorkDatabase::RowSink& onRow, const BatchRow& row) {
  onRow(row.code, row.texts[0], {row.texts[1], row.texts[2], row.texts[3]});
}

}  // namespace

struct WorkDatabase::LoadSinks {
  const RowSink& onRow;
  const std::function<void()>& onRestart;
};

void WorkDatabase::LoadCustomerRows(const ImportSettings& settings) { Load(*impl_, settings, nullptr); }

std::optional<FileFingerprint> WorkDatabase::LoadedSource() const { return impl_->loadedSource; }

void WorkDatabase::LoadCustomerRowsBatched(const ImportSettings& settings, const RowSink& onRow,
                                           const std::function<void()>& onRestart) {
  const LoadSinks sinks{onRow, onRestart};
  Load(*impl_, settings, &sinks);
}

namespace {

// Rows read but not yet stored by the batched load on the load's own connection.
class PendingRows {
 public:
  PendingRows(Connection& connection, const WorkDatabase::RowSink& onRow) : connection_(connection), onRow_(onRow) {}

  void Add(BatchRow row) {
    rows_.push_back(std::move(row));
    if (rows_.size() >= kFlushRows) Flush();
  }

  void Flush() {
    if (rows_.empty()) return;
    std::size_t done = 0;
    bool failed = false;
    try {
      RunBatches(connection_, rows_, 4, InsertBlockSql, false, done);
    } catch (const DatabaseError&) {
      failed = true;
    }
    for (std::size_t i = 0; i < (failed ? done : rows_.size()); ++i) Report(onRow_, rows_[i]);
    if (failed) {
      // The failed statement stored nothing: store its rows and the rest one by one, so that
      // the error names the line and the rows before it are kept, as the plain load does.
      connection_.Prepare(kInsertRow);
      for (std::size_t i = done; i < rows_.size(); ++i) {
        InsertRow(connection_, rows_[i]);
        Report(onRow_, rows_[i]);
      }
    }
    rows_.clear();
  }

 private:
  static constexpr std::size_t kFlushRows = 2000;
  Connection& connection_;
  const WorkDatabase::RowSink& onRow_;
  std::vector<BatchRow> rows_;
};

}  // namespace

namespace {

// The lock that keeps other runs off the table; throws the plain refusal when another run has it.
void TakeRunLock(WorkDatabase::Impl& impl) {
  if (impl.runLock) return;
  impl.runLock = RunLock::TryAcquire(impl.databaseFile);
  if (!impl.runLock) throw std::runtime_error(RunBusyMessage());
}

// What one pass over the source file found besides its rows.
struct ReadOutcome {
  bool aborted = false;
  bool anyAddress = false;
  std::vector<long> standInRows;  // ascending
};

// Hands every row of the source file to `take`, reporting the count and asking whether to
// stop after each. An empty file, or one with a header line alone, still gives one (empty)
// row. Throws when a line cannot be stored; the rows handed over before it stay.
template <typename Take>
ReadOutcome ReadSourceRows(LineReader& reader, const ImportSettings& settings, WorkProgress& progress, Take take) {
  ReadOutcome outcome;
  std::string line;
  reader.Next(line);
  long number = 0;
  if (settings.FirstRowIsHeader) {
    reader.Next(line);
    number = 1;
  }
  for (;;) {
    bool exact = true;
    BatchRow row = ReadRow(number == 0 ? SplitBom(line, settings.Encoding).rest : std::string_view(line), number, settings, exact);
    if (!exact) outcome.standInRows.push_back(number);
    outcome.anyAddress = outcome.anyAddress || !row.texts[1].empty() || !row.texts[2].empty() || !row.texts[3].empty();
    take(std::move(row));
    if (reader.AtEnd()) break;
    reader.Next(line);
    ++number;
    progress.RowsRead(number);
    if (progress.StopRequested()) {
      outcome.aborted = true;
      break;
    }
  }
  return outcome;
}

// Rows handed to the parallel connections at a time.
constexpr std::size_t kRowsPerHandOver = 2000;

// The batched load through several connections. Any failure leaves the table to the plain
// load, which starts again from an empty table: it fails at the same line with the same
// message and keeps the same rows, so the outcome does not depend on the way of loading.
// An abort commits the rows read so far, as the plain load does.
std::optional<ReadOutcome> LoadInParallel(WorkDatabase::Impl& impl, const ImportSettings& settings,
                                          const WorkDatabase::RowSink& onRow, const std::function<void()>& onRestart,
                                          std::unique_ptr<LineReader>& reader) {
  try {
    ParallelInserter inserter(impl.Options(), impl.loadConnections);
    reader = std::make_unique<LineReader>(settings.SourceFileName);
    std::vector<BatchRow> rows;
    ReadOutcome outcome = ReadSourceRows(*reader, settings, impl.progress, [&](BatchRow row) {
      Report(onRow, row);
      rows.push_back(std::move(row));
      if (rows.size() >= kRowsPerHandOver) inserter.Add(std::exchange(rows, {}));
    });
    inserter.Add(std::move(rows));
    inserter.Commit();
    return outcome;
  } catch (const std::exception&) {
    reader.reset();
    if (onRestart) onRestart();
    return std::nullopt;
  }
}

// The load on the work database's own connection, a row or a batch at a time.
ReadOutcome LoadPlainly(WorkDatabase::Impl& impl, const ImportSettings& settings, const WorkDatabase::RowSink* onRow,
                        std::unique_ptr<LineReader>& reader) {
  Connection& connection = impl.connection;
  connection.StartTransaction();
  connection.Prepare(kInsertRow);
  reader = std::make_unique<LineReader>(settings.SourceFileName);
  // Batches save round trips to a server; the embedded engine has none to save.
  std::unique_ptr<PendingRows> pending;
  if (onRow && impl.mode == EngineMode::Server) pending = std::make_unique<PendingRows>(connection, *onRow);
  try {
    ReadOutcome outcome = ReadSourceRows(*reader, settings, impl.progress, [&](BatchRow row) {
      if (pending) {
        pending->Add(std::move(row));
      } else {
        InsertRow(connection, row);
        if (onRow) Report(*onRow, row);
      }
    });
    if (pending) pending->Flush();
    return outcome;
  } catch (const std::runtime_error&) {
    // The rows before the line that cannot be stored are kept, as the row-by-row load keeps them.
    if (pending) pending->Flush();
    throw;
  }
}

}  // namespace

void WorkDatabase::Load(Impl& impl, const ImportSettings& settings, const LoadSinks* sinks) {
  WorkProgress& progress = impl.progress;
  Connection& connection = impl.connection;
  progress.LoadStarted();
  impl.loadedSource.reset();
  std::unique_ptr<LineReader> reader;
  impl.standInRows.clear();
  try {
    TakeRunLock(impl);
    EmptyCustomerTable(impl);
    // A UTF-16 or binary file is refused before any of its lines is stored.
    if (const DetectedEncoding detected = DetectFileEncoding(settings.SourceFileName); !IsConvertible(detected)) {
      throw std::runtime_error(RefusalText(detected));
    }
    std::optional<ReadOutcome> outcome;
    if (sinks && impl.loadConnections > 1) {
      outcome = LoadInParallel(impl, settings, sinks->onRow, sinks->onRestart, reader);
      if (!outcome) EmptyCustomerTable(impl);  // what the failed parallel load may have left
    }
    if (!outcome) outcome = LoadPlainly(impl, settings, sinks ? &sinks->onRow : nullptr, reader);
    impl.standInRows = std::move(outcome->standInRows);
    if (!outcome->aborted) impl.loadedSource = reader->Fingerprint();
    progress.RowsLoaded(outcome->aborted ? LoadEnd::Aborted : LoadEnd::Complete, outcome->anyAddress);
    connection.Commit();
  } catch (...) {
    // The rows stored so far are kept: the table is scratch, and the next load empties it.
    connection.EndTransactionQuietly();
    reader.reset();
    progress.LoadFinished();
    throw;
  }
  reader.reset();
  progress.LoadFinished();
}

bool WorkDatabase::RowHasStandIns(long code) const {
  return std::binary_search(impl_->standInRows.begin(), impl_->standInRows.end(), code);
}

void WorkDatabase::ClearCustomerRows() {
  WorkProgress& progress = impl_->progress;
  Connection& connection = impl_->connection;
  progress.ClearStarted();
  // While another run has the table, its rows are its own: the next load empties the table anyway.
  impl_->runLock = RunLock::TryAcquire(impl_->databaseFile);
  if (!impl_->runLock) {
    progress.ClearEnded();
    return;
  }
  // In embedded mode nothing else holds the closed file now. Where the copy cannot be made,
  // deleting the rows below gives the same empty table, only slower.
  if (impl_->mode == EngineMode::Embedded && !Connected() && ReplaceWithEmptyTemplate(impl_->databaseFile)) {
    impl_->runLock.reset();
    progress.ClearEnded();
    return;
  }
  try {
    Connect();
  } catch (...) {
    impl_->runLock.reset();
    throw;
  }

  std::exception_ptr failure;
  try {
    EmptyCustomerTable(*impl_);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    connection.Commit();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  progress.ClearCommitted();
  try {
    Disconnect();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  progress.ClearEnded();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace soranix::db
