#pragma once
// The update information: the Shift-JIS text served at the address the user enters. Line 0
// names the program the update is for; every later line k lists one file to install. The
// last line that is not blank is the closing line, whose first field is "以上": without it
// the information is taken as cut short and nothing is installed.

#include <string>
#include <string_view>
#include <vector>

namespace tornel {

// Cuts text into lines at CR LF, CR and LF; a zero byte ends the text, a line end at the
// very end adds no line, blank lines are lines.
std::vector<std::string> SplitTextLines(std::string_view text);

// The text after the last backslash, slash or colon, read character by character so that
// the trail byte of a double-byte character is never taken for a backslash.
std::string_view FileNamePart(std::string_view path);

enum class InformationCheck {
  Accepted,
  Malformed,    // fewer than two lines, or a header of fewer than two fields
  Undecodable,  // a line that is not Shift-JIS
  Incomplete,   // no closing line: the information was cut short
  OtherTarget,  // the header names another program
};

struct InformationVerdict {
  InformationCheck check = InformationCheck::Accepted;
  int line = 0;  // the line at fault, for Undecodable
};

// Checks the form of the information and that its header names the program file (line 2
// of the settings file, of which only the file-name part counts).
InformationVerdict CheckUpdateInformation(const std::vector<std::string>& lines, std::string_view programFile);

// One file line with at least three fields. Texts are Shift-JIS as read.
struct UpdateFileLine {
  int number = 0;           // k: the header is line 0, blank lines count
  std::string address;      // field 1
  std::string destination;  // field 2, relative to the updater's folder
  std::string digest;       // field 3; empty when the file is not to be verified
};

// The file lines of accepted information, in order; lines of fewer than three fields are
// left out but keep their numbers.
std::vector<UpdateFileLine> FileLines(const std::vector<std::string>& lines);

// n: the number of lines after the header.
inline int FileLineCount(const std::vector<std::string>& lines) { return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1; }

}  // namespace tornel
