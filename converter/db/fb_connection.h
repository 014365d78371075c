#pragma once
// A thin layer over the Firebird client's ISC API: one attachment, one transaction and
// one statement whose text is replaced for every use. Parameters are named (":CUSTCODE")
// and columns are read by name; every failure becomes a DatabaseError.

#include <ibase.h>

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
  void Resize(int count);        // room for `count` variables; their contents are lost
  void AllocateBuffers();  // buffers for what the server described; all NULL
  // Puts `value` into variable `index` as the character set NONE, byte for byte.
  void SetText(int index, std::string_view value);
  void SetInteger(int index, std::int64_t value);
  void SetNull(int index);
  bool IsNull(int index) const;
  // The value as bytes: text as stored, integers in decimal.
  std::string Text(int index) const;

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

  void StartTransaction();  // nothing when one is active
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
  // Runs the prepared statement; a SELECT's rows are then read with Fetch.
  void Execute();
  bool Fetch();           // false when there are no more rows
  void CloseCursor() noexcept;  // ends an open result; raises nothing
  // The column of the current row as bytes; a NULL column gives an empty text.
  std::string Column(std::string_view name) const;
  // The declared length in bytes of a text parameter (0 for other types).
  int ParameterLength(std::string_view name) const;

 private:
  template <typename SetOne>
  void ForEachPosition(std::string_view name, SetOne set);
  void Release() noexcept;

  isc_db_handle db_ = 0;
  isc_tr_handle tr_ = 0;
  isc_stmt_handle stmt_ = 0;
  bool cursorOpen_ = false;
  bool selects_ = false;
  std::vector<std::string> parameterNames_;  // by position
  std::vector<int> parameterLengths_;        // declared text lengths, by position
  SqlArea params_;
  SqlArea columns_;
};

}  // namespace soranix::db
