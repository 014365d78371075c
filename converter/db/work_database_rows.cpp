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
#include "text/fields.h"
#include "text/text_encoding.h"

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
  const std::string& name = row.texts[0];
  const std::string& city = row.texts[1];
  const std::string& town = row.texts[2];
  const std::string& address = row.texts[3];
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

}  // namespace

struct WorkDatabase::ReadSinks {
  const std::function<void()>& onReady;
  const RowSink& onRow;
};

void WorkDatabase::LoadCustomerRows(const ImportSettings& settings) { Load(*impl_, settings, nullptr); }

std::optional<FileFingerprint> WorkDatabase::LoadedSource() const { return impl_->loadedSource; }

void WorkDatabase::ReadCustomerRows(const ImportSettings& settings, const std::function<void()>& onReady, const RowSink& onRow) {
  const ReadSinks sinks{onReady, onRow};
  Load(*impl_, settings, &sinks);
}

std::unique_ptr<BackgroundStore> WorkDatabase::StartBackgroundStore(NextRows next) {
  if (impl_->loadConnections <= 1) return nullptr;
  return std::make_unique<BackgroundStore>(impl_->Options(), impl_->loadConnections, std::move(next));
}

void WorkDatabase::StoreAllRows(const NextRows& next) {
  Connection& connection = impl_->connection;
  EmptyCustomerTable(*impl_);
  // A store after a failed one: the key checks these rows as they go in.
  RestoreKeyIndex(*impl_);
  connection.StartTransaction();
  RowBlock block;
  for (;;) {
    block.clear();
    const RowFeed feed = next(block);
    if (feed == RowFeed::Finished) break;
    if (feed == RowFeed::NotYet) throw std::logic_error("the rows to store are not all read");
    InsertBlock(connection, block);
  }
}

void WorkDatabase::UpdateRows(const std::vector<RowKey>& codes, const CurrentAddress& currentAddress) {
  // A few thousand rows at a time, so that their copies stay small.
  constexpr std::size_t kRowsAtOnce = 2000;
  // The rows are all in: from here the key finds them.
  RestoreKeyIndex(*impl_);
  if (codes.empty()) return;
  Connection& connection = impl_->connection;
  connection.StartTransaction();
  std::vector<BatchRow> rows;
  for (std::size_t begin = 0; begin < codes.size(); begin += kRowsAtOnce) {
    rows.assign(std::min(kRowsAtOnce, codes.size() - begin), BatchRow{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].code = codes[begin + i];
      currentAddress(rows[i].code, rows[i]);
    }
    RunBatches(connection, rows, 3, UpdateBlockSql, true);
  }
}

namespace {

// The lock that keeps other runs off the table; throws the plain refusal when another run has it.
void TakeRunLock(WorkDatabase::Impl& impl) {
  if (impl.runLock) return;
  impl.runLock = RunLock::TryAcquire(impl.databaseFile);
  if (!impl.runLock) throw std::runtime_error(RunBusyMessage(RunLock::OtherRun(impl.databaseFile)));
}

// What one pass over the source file found besides its rows.
struct ReadOutcome {
  bool aborted = false;
  bool anyAddress = false;
  std::vector<RowKey> standInRows;  // ascending
};

// Hands every row of the source file to `take` (with whether it holds stand-ins), reporting the count and asking whether to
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
    take(std::move(row), !exact);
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

// The load on the work database's own connection, a row at a time.
ReadOutcome LoadPlainly(WorkDatabase::Impl& impl, const ImportSettings& settings, LineReader& reader) {
  Connection& connection = impl.connection;
  connection.StartTransaction();
  connection.Prepare(kInsertRow);
  return ReadSourceRows(reader, settings, impl.progress, [&](BatchRow row, bool) { InsertRow(connection, row); });
}

}  // namespace

void WorkDatabase::Load(Impl& impl, const ImportSettings& settings, const ReadSinks* sinks) {
  WorkProgress& progress = impl.progress;
  Connection& connection = impl.connection;
  progress.LoadStarted();
  impl.loadedSource.reset();
  std::unique_ptr<LineReader> reader;
  impl.standInRows.clear();
  try {
    TakeRunLock(impl);
    EmptyCustomerTable(impl);
    KeyIndexOffForLoad(impl);
    // A UTF-16 or binary file is refused before any of its lines is stored.
    const Result<DetectedEncoding> detected = DetectFileEncoding(settings.SourceFileName);
    if (!detected) throw std::runtime_error(detected.error());
    if (!IsConvertible(*detected)) throw std::runtime_error(RefusalText(*detected));
    reader = std::make_unique<LineReader>(settings.SourceFileName);
    ReadOutcome outcome;
    if (sinks) {
      if (sinks->onReady) sinks->onReady();
      outcome = ReadSourceRows(*reader, settings, progress, [&](BatchRow row, bool standIns) {
        sinks->onRow(row.code, row.texts[0], {row.texts[1], row.texts[2], row.texts[3]}, standIns);
      });
    } else {
      outcome = LoadPlainly(impl, settings, *reader);
    }
    impl.standInRows = std::move(outcome.standInRows);
    if (!outcome.aborted) impl.loadedSource = reader->Fingerprint();
    progress.RowsLoaded(outcome.aborted ? LoadEnd::Aborted : LoadEnd::Complete, outcome.anyAddress);
    connection.Commit();
    // The fast table's rows are still going in on connections of their own, whose end
    // (UpdateRows) builds the key.
    if (!sinks) RestoreKeyIndex(impl);
  } catch (...) {
    // The rows stored so far are kept: the table is scratch, and the next load empties it.
    connection.EndTransactionQuietly();
    if (!sinks) {
      try {
        RestoreKeyIndex(impl);
      } catch (...) {
        // The load's own error goes first; the next step that needs the key, or the
        // disconnect, tries again and reports this one.
      }
    }
    reader.reset();
    progress.LoadFinished();
    throw;
  }
  reader.reset();
  progress.LoadFinished();
}

bool WorkDatabase::RowHasStandIns(RowKey code) const {
  return std::binary_search(impl_->standInRows.begin(), impl_->standInRows.end(), code);
}

void WorkDatabase::ClearCustomerRows() { Clear(&impl_->progress); }

void WorkDatabase::EmptyAfterRun() { Clear(nullptr); }

void WorkDatabase::Clear(WorkProgress* progress) {
  Connection& connection = impl_->connection;
  if (progress) progress->ClearStarted();
  // While another run has the table, its rows are its own: the next load empties the table anyway.
  impl_->runLock = RunLock::TryAcquire(impl_->databaseFile);
  if (!impl_->runLock) {
    if (progress) progress->ClearEnded();
    return;
  }
  // In embedded mode nothing else holds the closed file now. Where the copy cannot be made,
  // deleting the rows below gives the same empty table, only slower.
  if (impl_->mode == EngineMode::Embedded && !Connected() && ReplaceWithEmptyTemplate(impl_->databaseFile)) {
    impl_->keyIndexOff = false;  // the template's index is on
    impl_->runLock.reset();
    if (progress) progress->ClearEnded();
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
  if (progress) progress->ClearCommitted();
  try {
    Disconnect();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (progress) progress->ClearEnded();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace soranix::db
