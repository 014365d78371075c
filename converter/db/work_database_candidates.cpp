// The candidate search over the work table, and storing a row's new address.

#include <algorithm>

#include "db/sjis_like.h"
#include "db/work_database_impl.h"

namespace soranix::db {

namespace {

// Both conditions test the three columns run together, so a text that crosses a column boundary is
// found: CITY "AB" with TOWN "CD" matches %BC%. There is no ORDER BY, so callers must not count on
// key order.
constexpr const char* kFindRows =
    "SELECT * FROM CUSTOMERS\n"
    "WHERE CITY || TOWN || ADDRESS LIKE CAST(:PREFECTURE AS VARCHAR(32765) CHARACTER SET NONE)\n"
    "  AND CITY || TOWN || ADDRESS LIKE CAST(:OLDNAME2 AS VARCHAR(32765) CHARACTER SET NONE)";

// Only the current address changes; the O_ columns filled when the row was inserted keep the
// address as it was loaded.
constexpr const char* kStoreAddress =
    "UPDATE CUSTOMERS SET\n"
    "  CITY = :CITY,\n"
    "  TOWN = :TOWN,\n"
    "  ADDRESS = :ADDRESS\n"
    "WHERE CUSTCODE = :CUSTCODE";

// An empty value gives "%%", which puts no limit on the text, so a search may leave either value
// empty. A % or _ inside the value still acts as a wildcard.
std::string Containing(const std::string& value) { return "%" + value + "%"; }

// Reads the rows of the executed search into `rows`, keeping those that match both patterns
// character by character (the server compares bytes). Asks once a row whether to stop;
// false when the user chose to.
bool FetchCandidates(Connection& connection, WorkProgress& progress, const std::string& prefecturePattern,
                     const std::string& namePattern, std::vector<SearchRow>& rows) {
  while (connection.Fetch()) {
    SearchRow row;
    row.LineIndex = connection.IntegerColumn("CUSTCODE");
    row.Name = connection.Column("NAME");
    row.Address = {connection.Column("CITY"), connection.Column("TOWN"), connection.Column("ADDRESS")};
    const std::string joined = row.Address[0] + row.Address[1] + row.Address[2];
    // A byte match can start inside a two-byte character: ア is 0x83 0x41 in Shift_JIS, and its
    // second byte equals the letter A. Such rows are dropped here.
    if (SjisLike(joined, prefecturePattern) && SjisLike(joined, namePattern)) rows.push_back(std::move(row));
    // The row just read has already been kept, so a stop loses nothing found up to then.
    if (progress.StopRequested()) return false;
  }
  return true;
}

}  // namespace

std::vector<SearchRow> WorkDatabase::FindCandidates(const std::string& prefecture, const std::string& oldName2) {
  Connection& connection = impl_->connection;
  const std::string prefecturePattern = Containing(prefecture);
  const std::string namePattern = Containing(oldName2);
  std::vector<SearchRow> rows;
  try {
    connection.StartTransaction();
    connection.Prepare(kFindRows);
    // The server gets its own form of each pattern, while FetchCandidates checks with the plain
    // one.
    connection.SetText("PREFECTURE", ServerLikePattern(prefecturePattern));
    connection.SetText("OLDNAME2", ServerLikePattern(namePattern));
    connection.Execute();
    FetchCandidates(connection, impl_->progress, prefecturePattern, namePattern, rows);
  } catch (...) {
    connection.EndTransactionQuietly();
    throw;
  }
  connection.Commit();
  return rows;
}

void WorkDatabase::StoreNewAddress(RowKey lineIndex, const std::array<std::string, 3>& parts) {
  Connection& connection = impl_->connection;
  try {
    // This must come before the transaction and Prepare: when the index is off, turning it on
    // drops this connection's statements and alters the table through another connection. The
    // update then finds its row by key.
    RestoreKeyIndex(*impl_);
    connection.StartTransaction();
    connection.Prepare(kStoreAddress);
    connection.SetInteger("CUSTCODE", lineIndex);
    connection.SetText("CITY", parts[0]);
    connection.SetText("TOWN", parts[1]);
    connection.SetText("ADDRESS", parts[2]);
    connection.Execute();
  } catch (...) {
    connection.EndTransactionQuietly();
    throw;
  }
  connection.Commit();
}

}  // namespace soranix::db
