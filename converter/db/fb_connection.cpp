#include "db/fb_connection.h"

#include <optional>
#include <stdexcept>

#include "db/fb_status.h"
#include "db/named_parameters.h"

namespace soranix::db {

namespace {

constexpr unsigned short kSqlDialect = 1;

void AddDpbText(std::string& dpb, char tag, std::string_view value, const char* what) {
  if (value.size() > 255) {
    throw DatabaseError(std::string(what) + "が長すぎます (255 バイトまで)", -902, "28000", isc_login);
  }
  dpb += tag;
  dpb += static_cast<char>(value.size());
  dpb.append(value);
}

void AddDpbInteger(std::string& dpb, char tag, std::uint32_t value) {
  dpb += tag;
  dpb += static_cast<char>(4);
  for (int shift = 0; shift < 32; shift += 8) dpb += static_cast<char>((value >> shift) & 0xFF);
}

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// `upper` is already upper case; `name` may be written in either case.
bool SameName(std::string_view upper, std::string_view name) {
  if (upper.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (UpperChar(name[i]) != upper[i]) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace

Connection::~Connection() { Release(); }

void Connection::Attach(const AttachOptions& options) {
  if (Attached()) return;
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  AddDpbText(dpb, isc_dpb_user_name, options.Login.UserName, "ユーザー名");
  AddDpbText(dpb, isc_dpb_password, options.Login.Password, "パスワード");
  AddDpbText(dpb, isc_dpb_lc_ctype, options.CharacterSet, "文字セット");
  AddDpbInteger(dpb, isc_dpb_sql_dialect, kSqlDialect);
  if (options.EmbeddedOnly) AddDpbText(dpb, isc_dpb_config, "Providers=Engine12", "設定");

  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_attach_database(status, 0, options.DatabaseName.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
  if (Failed(status)) throw StatusError(status);
  db_ = db;

  isc_dsql_allocate_statement(status, &db_, &stmt_);
  if (Failed(status)) {
    DatabaseError error = StatusError(status);
    Release();
    throw error;
  }
}

void Connection::Detach() {
  std::optional<DatabaseError> failure;
  CloseCursor();
  if (tr_ != 0) {
    try {
      Commit();
    } catch (const DatabaseError& error) {
      failure = error;
    }
  }
  ISC_STATUS_ARRAY status{};
  if (stmt_ != 0) isc_dsql_free_statement(status, &stmt_, DSQL_drop);
  stmt_ = 0;
  if (db_ != 0) {
    isc_detach_database(status, &db_);
    if (Failed(status) && !failure) failure = StatusError(status);
  }
  db_ = 0;
  parameterNames_.clear();
  if (failure) throw *failure;
}

void Connection::Release() noexcept {
  CloseCursor();
  EndTransactionQuietly();
  ISC_STATUS_ARRAY status{};
  if (stmt_ != 0) isc_dsql_free_statement(status, &stmt_, DSQL_drop);
  if (db_ != 0) isc_detach_database(status, &db_);
  stmt_ = 0;
  db_ = 0;
}

void Connection::StartTransaction() {
  if (tr_ != 0) return;
  if (db_ == 0) throw DatabaseError("データベースに接続していません", -901, "08003", isc_unavailable);
  ISC_STATUS_ARRAY status{};
  isc_start_transaction(status, &tr_, 1, &db_, 0, nullptr);
  Check(status);
}

void Connection::Commit() {
  if (tr_ == 0) return;
  CloseCursor();
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr_);
  if (Failed(status)) {
    DatabaseError error = StatusError(status);
    isc_rollback_transaction(status, &tr_);
    tr_ = 0;
    throw error;
  }
  tr_ = 0;
}

void Connection::Rollback() {
  if (tr_ == 0) return;
  CloseCursor();
  ISC_STATUS_ARRAY status{};
  isc_rollback_transaction(status, &tr_);
  tr_ = 0;
  Check(status);
}

void Connection::EndTransactionQuietly() noexcept {
  if (tr_ == 0) return;
  CloseCursor();
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr_);
  if (Failed(status)) isc_rollback_transaction(status, &tr_);
  tr_ = 0;
}

void Connection::Prepare(const std::string& sql) {
  CloseCursor();
  StartTransaction();
  PositionalSql positional = ToPositional(sql);
  parameterNames_.clear();

  ISC_STATUS_ARRAY status{};
  columns_.Resize(columns_.get()->sqln);
  isc_dsql_prepare(status, &tr_, &stmt_, 0, positional.Text.c_str(), kSqlDialect, columns_.get());
  Check(status);
  if (columns_.Size() > columns_.get()->sqln) {
    columns_.Resize(columns_.Size());
    isc_dsql_describe(status, &stmt_, SQLDA_VERSION1, columns_.get());
    Check(status);
  }
  columns_.AllocateBuffers();
  selects_ = columns_.Size() > 0;

  params_.Resize(std::max<int>(params_.get()->sqln, static_cast<int>(positional.Names.size())));
  isc_dsql_describe_bind(status, &stmt_, SQLDA_VERSION1, params_.get());
  Check(status);
  if (params_.Size() > params_.get()->sqln) {
    params_.Resize(params_.Size());
    isc_dsql_describe_bind(status, &stmt_, SQLDA_VERSION1, params_.get());
    Check(status);
  }
  if (params_.Size() != static_cast<int>(positional.Names.size())) {
    throw std::invalid_argument("the statement's parameters do not match its :names");
  }
  parameterLengths_.clear();
  for (int i = 0; i < params_.Size(); ++i) {
    const XSQLVAR& var = params_.Var(i);
    const int type = var.sqltype & ~1;
    parameterLengths_.push_back(type == SQL_VARYING || type == SQL_TEXT ? var.sqllen : 0);
  }
  params_.AllocateBuffers();
  parameterNames_ = std::move(positional.Names);
}

template <typename SetOne>
void Connection::ForEachPosition(std::string_view name, SetOne set) {
  bool found = false;
  for (std::size_t i = 0; i < parameterNames_.size(); ++i) {
    if (SameName(parameterNames_[i], name)) {
      set(static_cast<int>(i));
      found = true;
    }
  }
  if (!found) throw std::invalid_argument("the statement has no parameter :" + Upper(name));
}

void Connection::SetText(std::string_view name, std::string_view value) {
  ForEachPosition(name, [&](int position) { params_.SetText(position, value); });
}

void Connection::SetInteger(std::string_view name, std::int64_t value) {
  ForEachPosition(name, [&](int position) { params_.SetInteger(position, value); });
}

int Connection::ParameterLength(std::string_view name) const {
  for (std::size_t i = 0; i < parameterNames_.size(); ++i) {
    if (SameName(parameterNames_[i], name)) return parameterLengths_[i];
  }
  throw std::invalid_argument("the statement has no parameter :" + Upper(name));
}

void Connection::Execute() {
  CloseCursor();
  StartTransaction();
  ISC_STATUS_ARRAY status{};
  isc_dsql_execute(status, &tr_, &stmt_, SQLDA_VERSION1, params_.Size() > 0 ? params_.get() : nullptr);
  Check(status);
  cursorOpen_ = selects_;
}

bool Connection::Fetch() {
  if (!cursorOpen_) return false;
  ISC_STATUS_ARRAY status{};
  const ISC_STATUS result = isc_dsql_fetch(status, &stmt_, SQLDA_VERSION1, columns_.get());
  if (result == 100) return false;
  Check(status);
  return true;
}

void Connection::CloseCursor() noexcept {
  if (!cursorOpen_) return;
  ISC_STATUS_ARRAY status{};
  isc_dsql_free_statement(status, &stmt_, DSQL_close);
  cursorOpen_ = false;
}

std::string Connection::Column(std::string_view name) const {
  for (int i = 0; i < columns_.Size(); ++i) {
    const XSQLVAR& var = columns_.Var(i);
    if (SameName(std::string_view(var.aliasname, static_cast<std::size_t>(var.aliasname_length)), name)) {
      return columns_.Text(i);
    }
  }
  throw std::invalid_argument("the statement has no column " + Upper(name));
}

}  // namespace soranix::db
