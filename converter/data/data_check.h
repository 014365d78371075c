#pragma once
// Checking and packing a merger list, as the data tool does before it ships one.

#include <string>
#include <string_view>
#include <vector>

namespace soranix {

// The line that closes the list: a record line is applied only when the next record line is
// read, so the last real record needs one more record line after it. Its first field is
// "以上" ("end").
std::string ClosingLine();
bool IsClosingLine(std::string_view line);

// Every problem of a list, each message naming its 0-based line number: records with fewer
// than six fields or an invalid date, unknown prefectures, sub-rules with fewer than three
// fields, and a last record that no closing line follows.
std::vector<std::string> CheckConversionData(const std::vector<std::string>& lines);

// Appends the closing line when the last record has none after it; returns whether it did.
bool EnsureClosingLine(std::vector<std::string>& lines);

// The file's bytes for these lines: each line followed by CR LF, scrambled.
std::string PackConversionData(const std::vector<std::string>& lines);

}  // namespace soranix
