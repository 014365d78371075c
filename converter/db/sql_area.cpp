/*
 * Manages the XSQLDA through which the Firebird client passes statement parameters and fetched
 * columns, together with the memory its variables point to. Resize makes an empty area;
 * AllocateBuffers then gives each described variable a buffer and a NULL indicator, so it must run
 * after types and lengths are filled in and before a value is set. SetText and SetInteger
 * overwrite a variable's type along with its value, while Integer and Text read by whatever type
 * the variable has.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "db/fb_connection.h"

namespace soranix::db {

namespace {

// The largest text a variable can carry: its length is a 16-bit count.
constexpr std::size_t kMaxTextLength = 32765;

// XSQLDA already contains one variable, so a count of 0 still takes the room of one.
std::size_t AreaBytes(int count) { return XSQLDA_LENGTH(std::max(count, 1)); }

std::string Decimal(std::int64_t value, int scale) {
  // Adding 1 before negating keeps the smallest 64-bit value from overflowing.
  std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
  if (scale < 0) {
    const auto places = static_cast<std::size_t>(-scale);
    // Zeros in front make sure a digit stands before the point: -5 with scale -2 becomes "005",
    // then "0.05", and "-0.05" with the sign.
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, '.');
  }
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

SqlArea::SqlArea(int count) { Resize(count); }

void SqlArea::Resize(int count) {
  const std::size_t bytes = AreaBytes(count);
  // Counted in max_align_t units, rounded up, so the structure laid over the storage is properly
  // aligned.
  storage_.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  std::memset(storage_.data(), 0, bytes);
  get()->version = SQLDA_VERSION1;
  get()->sqln = static_cast<ISC_SHORT>(std::max(count, 1));
  buffers_.clear();
}

void SqlArea::AllocateBuffers() {
  buffers_.assign(static_cast<std::size_t>(Size()), Buffer{});
  for (int i = 0; i < Size(); ++i) {
    XSQLVAR& var = Var(i);
    Buffer& buffer = buffers_[static_cast<std::size_t>(i)];
    const std::size_t length = static_cast<std::size_t>(std::max<ISC_SHORT>(var.sqllen, 0));
    // A VARCHAR keeps a 2-byte length before its text, so length 20 takes 22 bytes; other types
    // get at least 8, enough for a 64-bit integer.
    buffer.data.assign((var.sqltype & ~1) == SQL_VARYING ? length + 2 : std::max<std::size_t>(length, 8), 0);
    buffer.indicator = -1;
    var.sqldata = buffer.data.data();
    var.sqlind = &buffer.indicator;
    var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);  // always report NULLs through the indicator
  }
}

void SqlArea::SetText(int index, std::string_view value) {
  // Checked before anything is changed, so a refused value leaves the variable as it was.
  if (value.size() > kMaxTextLength) {
    throw DatabaseError(
        "値が長すぎます (" + std::to_string(value.size()) + " バイト、最大 " + std::to_string(kMaxTextLength) + " バイト)", -802,
        "22001", isc_string_truncation);
  }
  XSQLVAR& var = Var(index);
  Buffer& buffer = buffers_[static_cast<std::size_t>(index)];
  // Keep the declared room, so the message format stays the same from row to row.
  const std::size_t room = std::max(buffer.data.size() >= 2 ? buffer.data.size() - 2 : 0, value.size());
  // For a VARCHAR declared with 20 bytes, a 5-byte value leaves the room at 20, while 30 bytes
  // raise it to 30. Growing may move the bytes, which is why sqldata is set again below.
  if (buffer.data.size() < room + 2) buffer.data.resize(room + 2);
  const auto length = static_cast<unsigned short>(value.size());
  std::memcpy(buffer.data.data(), &length, sizeof length);
  std::memcpy(buffer.data.data() + 2, value.data(), value.size());
  buffer.indicator = 0;
  var.sqltype = SQL_VARYING | 1;
  var.sqlsubtype = 0;  // character set NONE: the bytes pass unchecked and unchanged
  var.sqlscale = 0;
  var.sqllen = static_cast<ISC_SHORT>(room);
  var.sqldata = buffer.data.data();
  var.sqlind = &buffer.indicator;
}

void SqlArea::SetInteger(int index, std::int64_t value) {
  XSQLVAR& var = Var(index);
  Buffer& buffer = buffers_[static_cast<std::size_t>(index)];
  if (buffer.data.size() < sizeof value) buffer.data.resize(sizeof value);
  std::memcpy(buffer.data.data(), &value, sizeof value);
  buffer.indicator = 0;
  // The value goes out as a 64-bit integer whatever type was described before.
  var.sqltype = SQL_INT64 | 1;
  var.sqlsubtype = 0;
  var.sqlscale = 0;
  var.sqllen = sizeof value;
  var.sqldata = buffer.data.data();
  var.sqlind = &buffer.indicator;
}

bool SqlArea::IsNull(int index) const {
  const XSQLVAR& var = Var(index);
  return (var.sqltype & 1) != 0 && var.sqlind != nullptr && *var.sqlind < 0;
}

std::int64_t SqlArea::Integer(int index) const {
  if (IsNull(index)) return 0;
  const XSQLVAR& var = Var(index);
  // A scaled column holds 1.50 as 150 with scale -2, so the raw number would be wrong by a factor
  // of 100.
  if (var.sqlscale != 0)
    throw std::invalid_argument("column " + std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)) +
                                " is no integer");
  switch (var.sqltype & ~1) {
    case SQL_SHORT: {
      std::int16_t value = 0;
      std::memcpy(&value, var.sqldata, sizeof value);
      return value;
    }
    case SQL_LONG: {
      std::int32_t value = 0;
      std::memcpy(&value, var.sqldata, sizeof value);
      return value;
    }
    case SQL_INT64: {
      std::int64_t value = 0;
      std::memcpy(&value, var.sqldata, sizeof value);
      return value;
    }
    default:
      throw std::invalid_argument("column " + std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)) +
                                  " is no integer");
  }
}

std::string SqlArea::Text(int index) const {
  if (IsNull(index)) return {};
  const XSQLVAR& var = Var(index);
  const char* data = var.sqldata;
  switch (var.sqltype & ~1) {
    case SQL_VARYING: {
      unsigned short length = 0;
      std::memcpy(&length, data, sizeof length);
      return std::string(data + 2, length);
    }
    case SQL_TEXT:
      // Fixed-width text carries no length of its own: all sqllen bytes are returned, padding
      // included.
      return std::string(data, static_cast<std::size_t>(var.sqllen));
    case SQL_SHORT: {
      std::int16_t value = 0;
      std::memcpy(&value, data, sizeof value);
      return Decimal(value, var.sqlscale);
    }
    case SQL_LONG: {
      std::int32_t value = 0;
      std::memcpy(&value, data, sizeof value);
      return Decimal(value, var.sqlscale);
    }
    case SQL_INT64: {
      std::int64_t value = 0;
      std::memcpy(&value, data, sizeof value);
      return Decimal(value, var.sqlscale);
    }
    default:
      throw std::invalid_argument("column " + std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)) +
                                  " has a type this layer does not read");
  }
}

}  // namespace soranix::db
