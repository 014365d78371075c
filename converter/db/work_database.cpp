#include "db/work_database.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

#include "db/fb_status.h"
#include "db/work_database_impl.h"

namespace soranix::db {

namespace {

// Failures that mean the server or the database file cannot be reached at all, as
// opposed to a refused login or a fault in a statement.
constexpr long kUnreachableCodes[] = {
    isc_network_error,  isc_net_connect_err, isc_net_connect_listen_err, isc_net_read_err, isc_net_write_err,
    isc_net_lookup_err, isc_net_init_error,  isc_net_server_shutdown,    isc_conn_lost,    isc_lost_db_connection,
    isc_io_error,       isc_unavailable,     isc_already_opened,         isc_shutdown,     isc_shutinprog,
    isc_bad_db_format,
};

std::string BusyMessage(EngineMode mode, const std::string& file) {
  if (mode == EngineMode::Server) {
    return "データベースファイル「" + file +
           "」は他のプログラムが直接開いているため、Firebird サーバーから開けません。"
           "組み込みモードで動いているコンバーターを終了してから、もう一度お試しください。";
  }
  return "データベースファイル「" + file +
         "」は Firebird サーバーまたは他のプログラムが使用中のため、開けません。"
         "そのプログラムを終了するか、database.ini の [engine] mode を server にしてください。";
}

// The embedded engine keeps its lock files in FIREBIRD_LOCK, by default /tmp/firebird, which
// belongs to the server's user. Unless it is set, a folder beside the database, the same for
// every program that opens this file.
void UseLockFolderBeside(const std::string& databaseFile) {
  if (std::getenv("FIREBIRD_LOCK") != nullptr) return;
  const std::filesystem::path folder = std::filesystem::path(databaseFile).parent_path() / "lock";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw DatabaseError("ロック用のフォルダー「" + folder.string() + "」を作れません: " + error.message(), 0, "", 0);
  setenv("FIREBIRD_LOCK", folder.c_str(), 0);
}

// Asked before the client library shuts its connections down; non-zero refuses.
int RefuseShutdownOnSignal(const int reason, const int /*mask*/, void* /*arg*/) { return reason == fb_shutrsn_signal ? 1 : 0; }

}  // namespace

void LeaveInterruptsToTheProgram() {
  ISC_STATUS_ARRAY status{};
  fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr);
  Check(status, "fb_shutdown_callback");
}

DatabaseError::DatabaseError(const std::string& message, int sqlCode, std::string sqlState, long errorCode)
    : DatabaseError(message, sqlCode, std::move(sqlState), errorCode, {errorCode}) {}

DatabaseError::DatabaseError(const std::string& message, int sqlCode, std::string sqlState, long errorCode, std::vector<long> codes)
    : std::runtime_error(message),
      sqlCode_(sqlCode),
      sqlState_(std::move(sqlState)),
      errorCode_(errorCode),
      codes_(std::move(codes)) {}

bool DatabaseError::HasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

bool DatabaseError::Unreachable() const {
  if (sqlCode_ == -904 || sqlState_.starts_with("08")) return true;
  return std::any_of(std::begin(kUnreachableCodes), std::end(kUnreachableCodes), [this](long code) { return HasCode(code); });
}

bool DatabaseError::LoginRefused() const { return !Unreachable() && (HasCode(isc_login) || sqlState_ == "28000"); }

bool DatabaseError::FileBusy() const { return HasCode(isc_already_opened); }

WorkDatabase::WorkDatabase(std::string databaseFile, EngineMode mode, WorkProgress& progress)
    : impl_(std::make_unique<Impl>(std::move(databaseFile), mode, progress)) {}

WorkDatabase::~WorkDatabase() = default;

DatabaseLogin& WorkDatabase::Login() { return impl_->login; }

WorkProgress& WorkDatabase::Progress() { return impl_->progress; }

std::size_t DefaultLoadConnections() {
  const unsigned cores = std::thread::hardware_concurrency();  // 0 when unknown
  return cores == 1 ? 1 : 4;
}

void WorkDatabase::SetLoadConnections(std::size_t count) { impl_->loadConnections = std::max<std::size_t>(count, 1); }

AttachOptions WorkDatabase::Impl::Options() const {
  AttachOptions options;
  options.DatabaseName = mode == EngineMode::Server ? server + ":" + databaseFile : databaseFile;
  options.Login = login;
  options.EmbeddedOnly = mode == EngineMode::Embedded;
  return options;
}

void WorkDatabase::SetServer(std::string server) { impl_->server = std::move(server); }

std::string WorkDatabase::DatabaseName() const { return impl_->Options().DatabaseName; }

void WorkDatabase::Connect() {
  if (impl_->mode == EngineMode::Embedded) UseLockFolderBeside(impl_->databaseFile);
  try {
    impl_->connection.Attach(impl_->Options());
  } catch (const DatabaseError& error) {
    if (!error.FileBusy()) throw;
    // Held by another conversion run (a batch run, another window): that run is named, not the
    // engine's lock, since waiting for it is all there is to do.
    if (const auto holder = RunLock::OtherRun(impl_->databaseFile)) {
      throw DatabaseError(RunBusyMessage(holder), error.SqlCode(), error.SqlState(), error.ErrorCode(), error.Codes());
    }
    throw DatabaseError(BusyMessage(impl_->mode, impl_->databaseFile) + "\n(" + error.what() + ")", error.SqlCode(),
                        error.SqlState(), error.ErrorCode(), error.Codes());
  }
}

void WorkDatabase::Disconnect() {
  // The run's lock goes with its connection, also when the detach fails.
  const std::unique_ptr<RunLock> lock = std::move(impl_->runLock);
  std::exception_ptr failure;
  try {
    impl_->connection.Detach();
  } catch (...) {
    failure = std::current_exception();
  }
  // A run that ended before its rows were all in still leaves the key on for the next one.
  try {
    RestoreKeyIndex(*impl_);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

bool WorkDatabase::Connected() const { return impl_->connection.Attached(); }

bool WorkDatabase::TransactionActive() const { return impl_->connection.TransactionActive(); }

void WorkDatabase::Commit() { impl_->connection.Commit(); }

}  // namespace soranix::db
