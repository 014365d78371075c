#pragma once
// Cutting a source file into lines the way loading the work table reads it (db/line_reader.h),
// so that a line number means the same line to loading and to writing back.
// A line ends at LF; a CR right before the LF belongs to the line end. Every other byte (a
// lone CR, a NUL, a Ctrl-Z) is part of its line. The last line needs no line end, and a line
// end at the very end of the file adds no line.

#include <string>
#include <string_view>
#include <vector>

namespace soranix {

// The lines of a whole text, by the same rules, as views into the text.
std::vector<std::string_view> SourceLineViews(std::string_view text);

// Cuts a text file of the programs' own (the merger list, settings, update information) into
// lines at CR, LF and CR LF; a line end at the very end adds no line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace soranix
