/*
 * Runs SQL through the Firebird client on one attachment and one transaction, with several
 * prepared statements. Prepare or PreparePositional picks the current statement, and setting
 * parameters, Execute, Fetch and reading columns then act on that one, so a second prepare
 * redirects them all. Preparing and executing start a transaction when none is active. Ending it
 * closes the cursors but leaves the statements prepared.
 */
#include "db/fb_connection.h"

#include <optional>
#include <stdexcept>

#include "db/fb_status.h"
#include "db/named_parameters.h"
#include "text/ascii_case.h"

namespace soranix::db {

namespace {

constexpr unsigned short kSqlDialect = 1;

// The length goes into a single byte, where 256 would wrap to 0 and the server would read the text
// as further tags; a longer value is therefore refused before anything is sent.
void AddDpbText(std::string& dpb, char tag, std::string_view value, const char* what) {
  if (value.size() > 255) {
    throw DatabaseError(std::string(what) + "が長すぎます (255 バイトまで)", -902, "28000", isc_login);
  }
  dpb += tag;
  dpb += static_cast<char>(value.size());
  dpb.append(value);
}

// Lowest byte first, as the parameter block expects whatever the machine's own order: 1 becomes
// the tag, the length 4, then 01 00 00 00.
void AddDpbInteger(std::string& dpb, char tag, std::uint32_t value) {
  dpb += tag;
  dpb += static_cast<char>(4);
  for (int shift = 0; shift < 32; shift += 8) dpb += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

Connection::~Connection() { Release(); }

void Connection::Attach(const AttachOptions& options) {
  if (Attached()) return;
  // The block is a version byte followed by items of tag, length and value.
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

  // The first statement's handle is allocated at once. If that fails the attachment is released
  // again, or Attached would stay true after a failed Attach.
  current_ = &statements_[0];
  try {
    UseStatement(statements_[0]);
  } catch (...) {
    Release();
    throw;
  }
}

void Connection::UseStatement(Statement& statement) {
  if (statement.handle == 0) {
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, &db_, &statement.handle);
    Check(status);
  }
  current_ = &statement;
  // A rising count rather than a time; PreparePositional compares it to find the slot idle
  // longest.
  current_->lastUse = ++uses_;
}

// Drops the handles, not just the cursors, so a statement has to be prepared again before it can
// run. Clearing positionalText keeps PreparePositional from taking an empty slot for a prepared
// one.
void Connection::FreeStatements() noexcept {
  ISC_STATUS_ARRAY status{};
  for (Statement& statement : statements_) {
    if (statement.handle != 0) isc_dsql_free_statement(status, &statement.handle, DSQL_drop);
    statement.handle = 0;
    statement.cursorOpen = false;
    statement.names.clear();
    statement.positionalText.clear();
  }
  current_ = &statements_[0];
}

void Connection::CloseAllCursors() noexcept {
  // CloseCursor works on the current statement, so each slot is made current in turn and the
  // caller's is put back.
  Statement* current = current_;
  for (Statement& statement : statements_) {
    current_ = &statement;
    CloseCursor();
  }
  current_ = current;
}

void Connection::Detach() {
  std::optional<DatabaseError> failure;
  CloseAllCursors();
  if (tr_ != 0) {
    try {
      Commit();
    } catch (const DatabaseError& error) {
      // Kept rather than thrown here: the statements and the attachment still have to be released,
      // and a later failure must not replace this one.
      failure = error;
    }
  }
  FreeStatements();
  ISC_STATUS_ARRAY status{};
  if (db_ != 0) {
    isc_detach_database(status, &db_);
    if (Failed(status) && !failure) failure = StatusError(status);
  }
  db_ = 0;
  current_ = &statements_[0];
  if (failure) throw *failure;
}

// Like Detach, but errors are dropped, as the destructor needs. The order matters: the server
// refuses to detach while a transaction is active.
void Connection::Release() noexcept {
  CloseAllCursors();
  EndTransactionQuietly();
  FreeStatements();
  ISC_STATUS_ARRAY status{};
  if (db_ != 0) isc_detach_database(status, &db_);
  db_ = 0;
  current_ = &statements_[0];
}

void Connection::StartTransaction(bool keepUndoLog) {
  if (tr_ != 0) return;
  if (db_ == 0) throw DatabaseError("データベースに接続していません", -901, "08003", isc_unavailable);
  ISC_STATUS_ARRAY status{};
  // The engine's defaults (write, snapshot, wait), without the undo log where asked.
  static const char kNoUndoLog[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_no_auto_undo};
  if (keepUndoLog) {
    isc_start_transaction(status, &tr_, 1, &db_, 0, nullptr);
  } else {
    isc_start_transaction(status, &tr_, 1, &db_, static_cast<unsigned short>(sizeof kNoUndoLog), kNoUndoLog);
  }
  Check(status);
}

void Connection::Commit() {
  if (tr_ == 0) return;
  // The server closes the cursors with the transaction; a cursorOpen left true would let Fetch
  // read from a result that is gone.
  CloseAllCursors();
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr_);
  if (Failed(status)) {
    // Read before the rollback, which overwrites the same status vector with its own outcome.
    DatabaseError error = StatusError(status);
    isc_rollback_transaction(status, &tr_);
    tr_ = 0;
    throw error;
  }
  tr_ = 0;
}

void Connection::Rollback() {
  if (tr_ == 0) return;
  CloseAllCursors();
  ISC_STATUS_ARRAY status{};
  isc_rollback_transaction(status, &tr_);
  // Cleared before the check, so that a failed rollback throws without leaving a transaction that
  // looks active.
  tr_ = 0;
  Check(status);
}

void Connection::EndTransactionQuietly() noexcept {
  if (tr_ == 0) return;
  CloseAllCursors();
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &tr_);
  if (Failed(status)) isc_rollback_transaction(status, &tr_);
  tr_ = 0;
}

void Connection::Prepare(const std::string& sql) {
  UseStatement(statements_[0]);
  PositionalSql positional = ToPositional(sql);
  PrepareText(positional.Text, std::move(positional.Names), true);
}

void Connection::PreparePositional(const std::string& sql) {
  // A batch statement stays prepared in a statement of its own for its many uses; a new text
  // takes the statement used longest ago.
  Statement* chosen = &statements_[1];
  for (std::size_t i = 1; i < statements_.size(); ++i) {
    Statement& statement = statements_[i];
    // The same text again costs no new prepare. The parameters still hold the values of the last
    // use, so the caller has to set every one that differs.
    if (statement.handle != 0 && statement.positionalText == sql) {
      UseStatement(statement);
      CloseCursor();
      StartTransaction();
      return;
    }
    // A slot never used has lastUse 0 and so goes before any used one; slot 0 is left out because
    // it belongs to Prepare.
    if (statement.lastUse < chosen->lastUse) chosen = &statement;
  }
  UseStatement(*chosen);
  PrepareText(sql, {}, false);
  current_->positionalText = sql;
}

void Connection::PrepareText(const std::string& text, std::vector<std::string> names, bool named) {
  // Forgotten first and set again by PreparePositional only after success, so a text whose prepare
  // failed is never found as prepared.
  current_->positionalText.clear();
  CloseCursor();
  StartTransaction();
  current_->names.clear();

  ISC_STATUS_ARRAY status{};
  current_->columns.Resize(current_->columns.get()->sqln);
  isc_dsql_prepare(status, &tr_, &current_->handle, 0, text.c_str(), kSqlDialect, current_->columns.get());
  Check(status);
  // The server reports how many columns there are even when the area is too small to describe
  // them. With room for 1 and a SELECT of 3, Size() is 3, so the area grows to 3 and is described
  // again.
  if (current_->columns.Size() > current_->columns.get()->sqln) {
    current_->columns.Resize(current_->columns.Size());
    isc_dsql_describe(status, &current_->handle, SQLDA_VERSION1, current_->columns.get());
    Check(status);
  }
  current_->columns.AllocateBuffers();
  current_->selects = current_->columns.Size() > 0;

  // Room for at least as many parameters as there are names, so the second describe below is
  // seldom needed for named statements.
  current_->params.Resize(std::max<int>(current_->params.get()->sqln, static_cast<int>(names.size())));
  isc_dsql_describe_bind(status, &current_->handle, SQLDA_VERSION1, current_->params.get());
  Check(status);
  if (current_->params.Size() > current_->params.get()->sqln) {
    current_->params.Resize(current_->params.Size());
    isc_dsql_describe_bind(status, &current_->handle, SQLDA_VERSION1, current_->params.get());
    Check(status);
  }
  // Positional parameters get empty names, one for each the server found, so the count check below
  // can fail only for named ones.
  if (!named) names.assign(static_cast<std::size_t>(current_->params.Size()), std::string());
  if (current_->params.Size() != static_cast<int>(names.size())) {
    throw std::invalid_argument("the statement's parameters do not match its :names");
  }
  current_->lengths.clear();
  for (int i = 0; i < current_->params.Size(); ++i) {
    const XSQLVAR& var = current_->params.Var(i);
    // The lowest bit of sqltype only tells whether NULL is allowed; without it 449 compares equal
    // to SQL_VARYING, 448.
    const int type = var.sqltype & ~1;
    current_->lengths.push_back(type == SQL_VARYING || type == SQL_TEXT ? var.sqllen : 0);
  }
  current_->params.AllocateBuffers();
  current_->names = std::move(names);
}

// A name used several times in the SQL has a position for each use, and all of them are set. A
// name that matches none is an error rather than being ignored.
template <typename SetOne>
void Connection::ForEachPosition(std::string_view name, SetOne set) {
  bool found = false;
  for (std::size_t i = 0; i < current_->names.size(); ++i) {
    if (EqualIgnoringAsciiCase(current_->names[i], name)) {
      set(static_cast<int>(i));
      found = true;
    }
  }
  if (!found) throw std::invalid_argument("the statement has no parameter :" + AsciiUpper(name));
}

void Connection::SetText(std::string_view name, std::string_view value) {
  ForEachPosition(name, [&](int position) { current_->params.SetText(position, value); });
}

void Connection::SetInteger(std::string_view name, std::int64_t value) {
  ForEachPosition(name, [&](int position) { current_->params.SetInteger(position, value); });
}

void Connection::Execute() {
  CloseCursor();
  // A commit since the prepare ended the transaction but not the statement, which can run again in
  // a new one.
  StartTransaction();
  ISC_STATUS_ARRAY status{};
  isc_dsql_execute(status, &tr_, &current_->handle, SQLDA_VERSION1, current_->params.Size() > 0 ? current_->params.get() : nullptr);
  Check(status);
  // Only a statement with columns leaves a result to fetch; for the others Fetch returns false at
  // once.
  current_->cursorOpen = current_->selects;
}

bool Connection::Fetch() {
  if (!current_->cursorOpen) return false;
  ISC_STATUS_ARRAY status{};
  const ISC_STATUS result = isc_dsql_fetch(status, &current_->handle, SQLDA_VERSION1, current_->columns.get());
  // 100 is the client's code for no more rows, not an error, so it is tested before Check.
  if (result == 100) return false;
  Check(status);
  return true;
}

void Connection::CloseCursor() noexcept {
  if (!current_->cursorOpen) return;
  ISC_STATUS_ARRAY status{};
  // DSQL_close ends the result only; the statement stays prepared, unlike with DSQL_drop.
  isc_dsql_free_statement(status, &current_->handle, DSQL_close);
  current_->cursorOpen = false;
}

int Connection::ColumnIndex(std::string_view name) const {
  for (int i = 0; i < current_->columns.Size(); ++i) {
    const XSQLVAR& var = current_->columns.Var(i);
    // Compares the alias, which is the column's own name where the SELECT gives none; of two equal
    // aliases the first wins.
    if (EqualIgnoringAsciiCase(std::string_view(var.aliasname, static_cast<std::size_t>(var.aliasname_length)), name)) return i;
  }
  throw std::invalid_argument("the statement has no column " + AsciiUpper(name));
}

std::string Connection::Column(std::string_view name) const { return current_->columns.Text(ColumnIndex(name)); }

std::int64_t Connection::IntegerColumn(std::string_view name) const { return current_->columns.Integer(ColumnIndex(name)); }

}  // namespace soranix::db
