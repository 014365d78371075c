// The work table CUSTOMERS: loading the source file into it, and emptying it.

#include <exception>
#include <memory>

#include "db/batch_statements.h"
#include "db/line_reader.h"
#include "db/work_database_impl.h"
#include "settings/fields.h"

namespace soranix::db {

namespace {

constexpr const char* kDeleteAll = "DELETE FROM CUSTOMERS";

constexpr const char* kInsertRow =
    "INSERT INTO CUSTOMERS\n"
    "(CUSTCODE, CODE, NAME, CITY, TOWN, ADDRESS,\n"
    " O_CITY, O_TOWN, O_ADDRESS)\n"
    " VALUES (:CUSTCODE, :CODE, :NAME, :CITY, :TOWN, :ADDRESS, \n"
    "         :O_CITY, :O_TOWN, :O_ADDRESS)";

constexpr std::string_view kLoadBegin = "□対象データの読み込み...";

// The field in the column of `role`, or an empty text when no column has the role or the
// line has no such field.
std::string_view FieldOf(const std::vector<std::string>& fields, const ImportSettings& settings, ColumnRole role) {
  const std::int32_t position = settings.ColumnPositions[static_cast<std::size_t>(role)];
  if (position < 0 || static_cast<std::size_t>(position) >= fields.size()) return {};
  return fields[static_cast<std::size_t>(position)];
}

// Stores one line as the row `number`; gives the three address parts it stored.
std::array<std::string, 3> InsertLine(Connection& connection, const std::string& line, long number,
                                      const ImportSettings& settings) {
  const std::vector<std::string> fields = SplitFields(line, settings.Delimiters);
  const std::string_view city = FieldOf(fields, settings, Address1);
  const std::string_view town = FieldOf(fields, settings, Address2);
  const std::string_view address = FieldOf(fields, settings, Address3);
  try {
    connection.SetInteger("CUSTCODE", number);
    connection.SetText("NAME", FieldOf(fields, settings, CustomerName));
    connection.SetText("CITY", city);
    connection.SetText("TOWN", town);
    connection.SetText("ADDRESS", address);
    connection.SetText("O_CITY", city);
    connection.SetText("O_TOWN", town);
    connection.SetText("O_ADDRESS", address);
    connection.Execute();
  } catch (const DatabaseError& error) {
    throw DatabaseError("対象データの行番号 " + std::to_string(number) + " を登録できません: " + error.what(),
                        error.SqlCode(), error.SqlState(), error.ErrorCode(), error.Codes());
  }
  return {std::string(city), std::string(town), std::string(address)};
}

}  // namespace

void WorkDatabase::LoadCustomerRows(const ImportSettings& settings) { Load(*impl_, settings, nullptr); }

std::optional<FileFingerprint> WorkDatabase::LoadedSource() const { return impl_->loadedSource; }

void WorkDatabase::LoadCustomerRowsBatched(const ImportSettings& settings, const RowSink& onRow) {
  Load(*impl_, settings, &onRow);
}

namespace {

// Rows read but not yet stored by the batched load.
class PendingRows {
 public:
  PendingRows(Connection& connection, const ImportSettings& settings, const WorkDatabase::RowSink& onRow)
      : connection_(connection), settings_(settings), onRow_(onRow) {}

  void Add(const std::string& line, long number) {
    const std::vector<std::string> fields = SplitFields(line, settings_.Delimiters);
    BatchRow row;
    row.code = number;
    row.texts = {std::string(FieldOf(fields, settings_, CustomerName)), std::string(FieldOf(fields, settings_, Address1)),
                 std::string(FieldOf(fields, settings_, Address2)), std::string(FieldOf(fields, settings_, Address3))};
    rows_.push_back(std::move(row));
    lines_.push_back(line);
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
    for (std::size_t i = 0; i < (failed ? done : rows_.size()); ++i) {
      onRow_(rows_[i].code, {rows_[i].texts[1], rows_[i].texts[2], rows_[i].texts[3]});
    }
    if (failed) {
      // The failed statement stored nothing: store its rows and the rest one by one, so that
      // the error names the line and the rows before it are kept, as the plain load does.
      connection_.Prepare(kInsertRow);
      for (std::size_t i = done; i < rows_.size(); ++i) {
        InsertLine(connection_, lines_[i], rows_[i].code, settings_);
        onRow_(rows_[i].code, {rows_[i].texts[1], rows_[i].texts[2], rows_[i].texts[3]});
      }
    }
    rows_.clear();
    lines_.clear();
  }

 private:
  static constexpr std::size_t kFlushRows = 2000;
  Connection& connection_;
  const ImportSettings& settings_;
  const WorkDatabase::RowSink& onRow_;
  std::vector<BatchRow> rows_;
  std::vector<std::string> lines_;
};

}  // namespace

void WorkDatabase::Load(Impl& impl, const ImportSettings& settings, const RowSink* onRow) {
  UiHost& host = impl.host;
  Connection& connection = impl.connection;
  host.SetBusyCursor(true);
  host.Flags().Loading = true;
  impl.loadedSource.reset();
  std::unique_ptr<LineReader> reader;
  try {
    host.LogAdd(kLoadBegin);
    host.Repaint();
    connection.StartTransaction();
    connection.Prepare(kDeleteAll);
    connection.Execute();
    connection.Prepare(kInsertRow);
    reader = std::make_unique<LineReader>(settings.SourceFileName);
    // Batches save round trips to a server; the embedded engine has none to save.
    std::unique_ptr<PendingRows> pending;
    if (onRow && impl.mode == EngineMode::Server) pending = std::make_unique<PendingRows>(connection, settings, *onRow);

    // An empty file, or one with a header line alone, still gives one (empty) row.
    std::string line;
    reader->Next(line);
    long number = 0;
    if (settings.FirstRowIsHeader) {
      reader->Next(line);
      number = 1;
    }
    for (;;) {
      if (pending) {
        pending->Add(line, number);
      } else {
        const auto address = InsertLine(connection, line, number, settings);
        if (onRow) (*onRow)(number, address);
      }
      if (reader->AtEnd()) break;
      reader->Next(line);
      ++number;
      host.LogReplaceLast(std::string(kLoadBegin) + " " + std::to_string(number) + " 件");
      host.Repaint();
    }
    if (pending) pending->Flush();
    impl.loadedSource = reader->Fingerprint();
    host.LogReplaceLast("■データの読み込み完了");
    host.LogAdd("■コンバートの準備が完了しました。");
    connection.Commit();
  } catch (...) {
    // The rows stored so far are kept: the table is scratch, and the next load deletes them.
    connection.EndTransactionQuietly();
    host.Flags().Loading = false;
    reader.reset();
    host.SetBusyCursor(false);
    throw;
  }
  host.Flags().Loading = false;
  reader.reset();
  host.SetBusyCursor(false);
}

void WorkDatabase::ClearCustomerRows() {
  UiHost& host = impl_->host;
  Connection& connection = impl_->connection;
  host.LogSetText("□終了処理を行っています...");
  host.Repaint();
  Connect();

  std::exception_ptr failure;
  try {
    connection.StartTransaction();
    connection.Prepare(kDeleteAll);
    connection.Execute();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    connection.Commit();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  host.Repaint();
  try {
    Disconnect();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  host.LogReplaceLast("■終了処理が完了しました");
  if (failure) std::rethrow_exception(failure);
}

}  // namespace soranix::db
