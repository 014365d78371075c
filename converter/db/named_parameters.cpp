/*
 * Walks a statement once from left to right and sorts what it finds into three cases: quoted text
 * or a comment copied whole, a parameter replaced by "?" with its name noted, or a single byte
 * copied unchanged.
 */
#include "db/named_parameters.h"

#include "text/ascii_case.h"

namespace soranix::db {

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// Length of the quoted text or comment starting at pos, or 0 when none starts there.
std::size_t SkippedLength(std::string_view sql, std::size_t pos) {
  const char c = sql[pos];
  if (c == '\'' || c == '"') {
    // A doubled quote needs no case of its own: in 'it''s' this skip ends after 'it' and the next
    // one takes 's'. An unclosed quote runs to the end.
    std::size_t end = sql.find(c, pos + 1);
    return (end == std::string_view::npos ? sql.size() : end + 1) - pos;
  }
  if (sql.substr(pos, 2) == "--") {
    std::size_t end = sql.find('\n', pos);
    return (end == std::string_view::npos ? sql.size() : end) - pos;
  }
  if (sql.substr(pos, 2) == "/*") {
    std::size_t end = sql.find("*/", pos + 2);
    return (end == std::string_view::npos ? sql.size() : end + 2) - pos;
  }
  return 0;
}

}  // namespace

PositionalSql ToPositional(std::string_view sql) {
  PositionalSql result;
  result.Text.reserve(sql.size());
  std::size_t pos = 0;
  while (pos < sql.size()) {
    if (std::size_t skip = SkippedLength(sql, pos); skip > 0) {
      result.Text.append(sql.substr(pos, skip));
      pos += skip;
      continue;
    }
    if (sql[pos] == ':' && pos + 1 < sql.size() && IsNameStart(sql[pos + 1])) {
      std::size_t end = pos + 1;
      std::string name;
      while (end < sql.size() && IsNamePart(sql[end])) name += AsciiUpper(sql[end++]);
      // A name used twice is listed twice, keeping Names in step with the marks: "A=:x OR B=:x"
      // gives "A=? OR B=?" and X, X.
      result.Names.push_back(std::move(name));
      result.Text += '?';
      pos = end;
      continue;
    }
    result.Text += sql[pos++];
  }
  return result;
}

}  // namespace soranix::db
