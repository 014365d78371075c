/*
 * Reads and writes one line of comma text. SplitCommaText separates fields at blanks as well as at
 * commas, and JoinCommaText therefore quotes fields that hold a blank, a comma or a quote,
 * doubling the quotes inside.
 */
#include "text/comma_text.h"

#include "text/sjis.h"

namespace soranix {

namespace {

bool IsSeparatingBlank(unsigned char b) { return b >= 0x01 && b <= 0x20; }

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text) {
  if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  std::vector<std::string> fields;
  std::size_t p = 0;
  auto skipBlanks = [&] {
    while (p < text.size() && IsSeparatingBlank(static_cast<unsigned char>(text[p]))) ++p;
  };
  skipBlanks();
  while (p < text.size()) {
    std::string field;
    if (text[p] == '"') {
      ++p;
      while (p < text.size()) {
        if (text[p] == '"') {
          // Two quotes in a row stand for one quote in the field; a single one closes it. Without
          // a closing quote the field runs to the end of the text.
          if (p + 1 < text.size() && text[p + 1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        const std::size_t length = sjis::CharLength(text, p);
        field.append(text.substr(p, length));
        p += length;
      }
    } else {
      while (p < text.size() && text[p] != ',' && static_cast<unsigned char>(text[p]) > 0x20) {
        const std::size_t length = sjis::CharLength(text, p);
        field.append(text.substr(p, length));
        p += length;
      }
    }
    fields.push_back(std::move(field));
    skipBlanks();
    if (p < text.size() && text[p] == ',') {
      // A comma as the last byte still opens an empty field: "a," gives "a" and "".
      if (p + 1 == text.size()) fields.emplace_back();
      ++p;
      skipBlanks();
    }
  }
  return fields;
}

std::string JoinCommaText(const std::vector<std::string>& fields) {
  // Written as nothing, a single empty field would read back as no field at all.
  if (fields.size() == 1 && fields[0].empty()) return "\"\"";
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ',';
    const std::string& field = fields[i];
    bool needsQuotes = false;
    for (const char c : field) {
      // Testing bytes is enough here, because Shift-JIS trail bytes start at 0x40, above all of
      // these.
      if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= 0x20) {
        needsQuotes = true;
        break;
      }
    }
    if (!needsQuotes) {
      text += field;
      continue;
    }
    text += '"';
    for (const char c : field) {
      text += c;
      if (c == '"') text += '"';
    }
    text += '"';
  }
  return text;
}

}  // namespace soranix
