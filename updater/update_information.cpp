/*
 * Splits the update information into lines, checks them and picks out the file entries.
 * CheckUpdateInformation comes first and FileLines relies on its verdict, since it silently skips
 * short lines. The work is done on the Shift-JIS bytes; decoding serves only as a test.
 */
#include "update_information.h"

#include "text/ascii_case.h"
#include "text/comma_text.h"
#include "text/sjis.h"
#include "text/source_lines.h"

namespace tornel {

namespace {

// "以上" in Shift-JIS.
constexpr std::string_view kClosingField = "\x88\xc8\x8f\xe3";

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  return soranix::SplitLines(text);
}

std::string_view FileNamePart(std::string_view path) {
  std::size_t start = 0;
  // A name starting with the bytes 0x95 0x5C moves on by 2, so the 0x5C is not read as a
  // backslash.
  for (std::size_t pos = 0; pos < path.size(); pos += soranix::sjis::CharLength(path, pos)) {
    const char c = path[pos];
    if (c == '\\' || c == '/' || c == ':') start = pos + 1;
  }
  return path.substr(start);
}

InformationVerdict CheckUpdateInformation(const std::vector<std::string>& lines, std::string_view programFile) {
  if (lines.size() < 2) return {InformationCheck::Malformed};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool exact = false;
    soranix::sjis::ToUtf8(lines[k], &exact);
    if (!exact) return {InformationCheck::Undecodable, static_cast<int>(k)};
  }
  const auto header = soranix::SplitCommaText(lines[0]);
  if (header.size() < 2) return {InformationCheck::Malformed};
  std::size_t last = lines.size() - 1;
  while (last > 0 && soranix::SplitCommaText(lines[last]).empty()) --last;
  // For a header, one file line, the closing line and a blank one, last goes from 3 to 2. Reaching
  // 0 means that nothing but blank lines follows the header.
  if (last == 0 || soranix::SplitCommaText(lines[last]).front() != kClosingField) return {InformationCheck::Incomplete};
  if (!soranix::EqualIgnoringAsciiCase(FileNamePart(programFile), header[0])) return {InformationCheck::OtherTarget};
  return {InformationCheck::Accepted};
}

std::vector<UpdateFileLine> FileLines(const std::vector<std::string>& lines) {
  std::vector<UpdateFileLine> files;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    auto fields = soranix::SplitCommaText(lines[k]);
    // The closing line drops out here too when it has fewer than three fields.
    if (fields.size() < 3) continue;
    files.push_back({static_cast<int>(k), std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
  }
  return files;
}

}  // namespace tornel
