#pragma once
// Many rows a round trip: EXECUTE BLOCK statements that insert or update a batch of rows of
// CUSTOMERS with every value as a parameter. A batch's text depends only on its row count
// and on the room its values need, so a run of full batches prepares one statement once.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/row_key.h"

namespace soranix::db {

class Connection;

// The values of one row for a batch: the key and up to seven texts.
struct BatchRow {
  RowKey code = 0;
  std::array<std::string, 7> texts;
};

// The room a text parameter gets: the next of a few fixed sizes that holds the value.
int TextRoom(std::size_t length);

// How many rows fit one batch whose text parameters have these rooms.
std::size_t RowsPerBatch(const std::vector<int>& rooms);

// "INSERT ... (CUSTCODE, NAME, CITY, TOWN, ADDRESS, O_CITY, O_TOWN, O_ADDRESS)" for `rows`
// rows of (code, name, city, town, address); the O_ columns take the current values.
std::string InsertBlockSql(std::size_t rows, const std::vector<int>& rooms);

// InsertBlockSql for rows whose address changed after the file was read: (code, name, city,
// town, address, city, town and address as read); the O_ columns take the values as read.
std::string InsertChangedBlockSql(std::size_t rows, const std::vector<int>& rooms);

// "UPDATE CUSTOMERS SET CITY, TOWN, ADDRESS WHERE CUSTCODE" for `rows` rows of
// (code, city, town, address).
std::string UpdateBlockSql(std::size_t rows, const std::vector<int>& rooms);

// Runs `rows` through statements made by `makeSql` in batches as large as their rooms allow;
// each row gives its code and its first `textCount` texts. With `repeatable` (running a row
// twice does what running it once does) a short batch is filled up with its last row, so that
// batches come in a few sizes whose statements stay prepared. Throws the database's error.
void RunBatches(Connection& connection, const std::vector<BatchRow>& rows, std::size_t textCount,
                std::string (*makeSql)(std::size_t, const std::vector<int>&), bool repeatable);

// How many of `rows` rows that cannot be repeated the next batch takes: a full batch, or the
// largest of a few sizes that fits.
std::size_t PieceSize(std::size_t rows, std::size_t capacity);

// The number of rows a short batch of `rows` rows is filled up to.
std::size_t FilledBatchSize(std::size_t rows, std::size_t capacity);

}  // namespace soranix::db
