#include "db/batch_statements.h"

#include <algorithm>

#include "db/fb_connection.h"

namespace soranix::db {

namespace {

// Each statement of a block takes contexts of the request, of which the server allows 256:
// an UPDATE takes two, an INSERT one.
constexpr std::size_t kMaxUpdateRows = 100;
constexpr std::size_t kMaxInsertRows = 200;
// The parameters of one statement travel in one message, which must stay under 64 KiB.
constexpr std::size_t kMessageBudget = 56000;
constexpr int kRooms[] = {64, 128, 256, 500};

std::string Declarations(std::size_t rows, const std::vector<int>& rooms, const char* const* names) {
  std::string sql = "EXECUTE BLOCK (\n";
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r == 0 ? "  " : ",\n  ";
    sql += "K" + std::to_string(r) + " INTEGER = ?";
    for (std::size_t t = 0; t < rooms.size(); ++t) {
      sql += ", " + std::string(names[t]) + std::to_string(r) + " VARCHAR(" + std::to_string(rooms[t]) + ") CHARACTER SET NONE = ?";
    }
  }
  sql += ")\nAS\nBEGIN\n";
  return sql;
}

// Inserts of `rows` rows whose O_ columns take the parameters named by `old` (the address
// itself, or an address of its own).
std::string InsertSql(std::size_t rows, const std::vector<int>& rooms, const char* const* names, const char* const* old) {
  std::string sql = Declarations(rows, rooms, names);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string i = std::to_string(r);
    sql += "  INSERT INTO CUSTOMERS (CUSTCODE, NAME, CITY, TOWN, ADDRESS, O_CITY, O_TOWN, O_ADDRESS) VALUES (:K" + i + ", :N" + i +
           ", :A" + i + ", :B" + i + ", :C" + i + ", :" + old[0] + i + ", :" + old[1] + i + ", :" + old[2] + i + ");\n";
  }
  return sql + "END";
}

}  // namespace

int TextRoom(std::size_t length) {
  for (const int room : kRooms) {
    if (length <= static_cast<std::size_t>(room)) return room;
  }
  // Longer than a column holds: the statement keeps the value whole and the server refuses it.
  return static_cast<int>(std::min<std::size_t>(length, 32765));
}

std::size_t RowsPerBatch(const std::vector<int>& rooms) {
  std::size_t rowBytes = 8;
  for (const int room : rooms) rowBytes += static_cast<std::size_t>(room) + 4;
  // Inserts carry four or seven texts a row, updates three.
  return std::clamp<std::size_t>(kMessageBudget / rowBytes, 1, rooms.size() >= 4 ? kMaxInsertRows : kMaxUpdateRows);
}

std::string InsertBlockSql(std::size_t rows, const std::vector<int>& rooms) {
  static const char* const names[] = {"N", "A", "B", "C"};
  return InsertSql(rows, rooms, names, names + 1);
}

std::string InsertChangedBlockSql(std::size_t rows, const std::vector<int>& rooms) {
  static const char* const names[] = {"N", "A", "B", "C", "D", "E", "F"};
  return InsertSql(rows, rooms, names, names + 4);
}

std::string UpdateBlockSql(std::size_t rows, const std::vector<int>& rooms) {
  static const char* const names[] = {"A", "B", "C"};
  std::string sql = Declarations(rows, rooms, names);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string i = std::to_string(r);
    sql += "  UPDATE CUSTOMERS SET CITY = :A" + i + ", TOWN = :B" + i + ", ADDRESS = :C" + i + " WHERE CUSTCODE = :K" + i + ";\n";
  }
  return sql + "END";
}

std::size_t FilledBatchSize(std::size_t rows, std::size_t capacity) {
  for (const std::size_t size : {1u, 4u, 16u, 64u}) {
    if (rows <= size) return std::min(size, capacity);
  }
  return capacity;
}

std::size_t PieceSize(std::size_t rows, std::size_t capacity) {
  if (rows >= capacity) return capacity;
  for (const std::size_t size : {64u, 16u, 4u}) {
    if (rows >= size) return size;
  }
  return 1;
}

void RunBatches(Connection& connection, const std::vector<BatchRow>& rows, std::size_t textCount,
                std::string (*makeSql)(std::size_t, const std::vector<int>&), bool repeatable) {
  std::size_t begin = 0;
  while (begin < rows.size()) {
    // Grow the batch while its room still lets it hold every row taken so far. All its texts
    // share one room, so that batches of short texts have the same statement.
    int room = kRooms[0];
    std::size_t end = begin;
    while (end < rows.size()) {
      int grown = room;
      for (std::size_t t = 0; t < textCount; ++t) grown = std::max(grown, TextRoom(rows[end].texts[t].size()));
      if (end > begin && end - begin + 1 > RowsPerBatch(std::vector<int>(textCount, grown))) break;
      room = grown;
      ++end;
      if (end - begin == RowsPerBatch(std::vector<int>(textCount, room))) break;
    }
    const std::vector<int> rooms(textCount, room);
    std::size_t count = end - begin;
    if (repeatable) {
      count = FilledBatchSize(count, RowsPerBatch(rooms));
    } else {
      // A short batch goes in pieces of a few sizes: each new size is a statement to prepare.
      count = PieceSize(count, RowsPerBatch(rooms));
      end = begin + count;
    }
    connection.PreparePositional(makeSql(count, rooms));
    int position = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const BatchRow& row = rows[std::min(begin + i, end - 1)];
      connection.SetIntegerAt(position++, row.code);
      for (std::size_t t = 0; t < textCount; ++t) connection.SetTextAt(position++, row.texts[t]);
    }
    connection.Execute();
    begin = end;
  }
}

}  // namespace soranix::db
