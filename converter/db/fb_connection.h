#pragma once
// A thin layer over the Firebird client's ISC API: one attachment, one transaction and
// one statement whose text is replaced for every use. Parameters are named (":CUSTCODE")
// and columns are read by name; every failure becomes a DatabaseError.

#include <ibase.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/work_database.h"

namespace soranix::db {

struct AttachOptions {
  std::string DatabaseName;  // "localhost:/path" or a plain path for the embedded engine
  DatabaseLogin Login;
  std::string CharacterSet = "SJIS_0208";
  bool EmbeddedOnly = false;  // open the file in this process, never through a server
};

// An XSQLDA with a buffer for each of its variables.
class SqlArea {
 public:
  explicit SqlArea(int count = 1);
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
  const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(storage_.data()); }
  int Size() const { return get()->sqld; }
  XSQLVAR& Var(int index) { return get()->sqlvar[index]; }
  const XSQLVAR& Var(int index) const { return get()->sqlvar[index]; }
  void Resize(int count);  // room for `count` variables; their contents are lost
  void AllocateBuffers();  // buffers for what the server described; all NULL
  // Puts `value` into variable `index` as the character set NONE, byte for byte.
  void SetText(int index, std::string_view value);
  void SetInteger(int index, std::int64_t value);
  bool IsNull(int index) const;
  // The value as bytes: text as stored, integers in decimal.
  std::string Text(int index) const;
  // An integer column's value; a NULL column gives 0.
  std::int64_t Integer(int index) const;

 private:
  struct Buffer {
    std::vector<char> data;
    short indicator = 0;
  };
  std::vector<std::max_align_t> storage_;
  std::vector<Buffer> buffers_;
};

class Connection {
 public:
  Connection() = default;
  ~Connection();  // releases everything without raising
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Attach(const AttachOptions& options);
  // Commits an active transaction (rolling back when that fails) and detaches; the
  // handles are released whatever fails, and the first failure is thrown after that.
  void Detach();
  bool Attached() const { return db_ != 0; }

  // Nothing when one is active. `keepUndoLog` false: for a transaction that changes many rows
  // it inserted itself, whose rollback need not be quick; it then keeps no copy of every
  // changed row in memory.
  void StartTransaction(bool keepUndoLog = true);
  void Commit();
  void Rollback();
  bool TransactionActive() const { return tr_ != 0; }
  // Ends the transaction after a failure: commits, and rolls back when the commit fails.
  // Raises nothing.
  void EndTransactionQuietly() noexcept;

  // Replaces the statement's text (named parameters allowed) and prepares it; starts a
  // transaction when none is active. Parameters start as NULL.
  void Prepare(const std::string& sql);
  void SetText(std::string_view name, std::string_view value);
  void SetInteger(std::string_view name, std::int64_t value);
  // Prepares a statement whose parameters are plain "?" as written (an EXECUTE BLOCK, whose
  // body names its own variables with ":"); its parameters are set by position.
  void PreparePositional(const std::string& sql);
  void SetTextAt(int position, std::string_view value) { current_->params.SetText(position, value); }
  void SetIntegerAt(int position, std::int64_t value) { current_->params.SetInteger(position, value); }
  // Frees every prepared statement, so that none holds on to what another connection is
  // about to change in the table's definition. Raises nothing.
  void DropStatements() noexcept { FreeStatements(); }
  // Runs the prepared statement; a SELECT's rows are then read with Fetch.
  void Execute();
  bool Fetch();                 // false when there are no more rows
  void CloseCursor() noexcept;  // ends an open result; raises nothing
  // The column of the current row as bytes; a NULL column gives an empty text.
  std::string Column(std::string_view name) const;
  std::int64_t IntegerColumn(std::string_view name) const;

 private:
  int ColumnIndex(std::string_view name) const;
  // One prepared statement with its parameters and columns. Slot 0 serves Prepare; the
  // others keep batch statements prepared between their uses.
  struct Statement {
    isc_stmt_handle handle = 0;
    bool cursorOpen = false;
    bool selects = false;
    std::vector<std::string> names;  // parameter names by position (empty for positional ones)
    std::vector<int> lengths;        // declared text lengths, by position
    SqlArea params;
    SqlArea columns;
    std::string positionalText;  // the text PreparePositional prepared here, while prepared
    unsigned long lastUse = 0;
  };
  static constexpr std::size_t kStatements = 16;

  // Prepares `text` (positional already) in the current statement; `names` gives each
  // parameter's name, or is empty for a statement whose parameters have none.
  void PrepareText(const std::string& text, std::vector<std::string> names, bool named);
  void UseStatement(Statement& statement);  // allocates its handle on first use
  void CloseAllCursors() noexcept;
  void FreeStatements() noexcept;
  template <typename SetOne>
  void ForEachPosition(std::string_view name, SetOne set);
  void Release() noexcept;

  isc_db_handle db_ = 0;
  isc_tr_handle tr_ = 0;
  std::array<Statement, kStatements> statements_;
  Statement* current_ = &statements_[0];
  unsigned long uses_ = 0;
};

}  // namespace soranix::db
