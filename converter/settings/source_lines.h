#pragma once
// Reading a source file line by line, the one way that loading the work table and writing
// back both use, so that a line number means the same line to both.
// A line ends at LF; a CR right before the LF belongs to the line end. Every other byte (a
// lone CR, a NUL, a Ctrl-Z) is part of its line. The last line needs no line end, and a line
// end at the very end of the file adds no line.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace soranix {

class SourceLineReader {
 public:
  explicit SourceLineReader(std::FILE* file) : file_(file) {}

  // Reads the next line; false at the end of the file (or on a read error: see Failed()).
  bool Next(std::string& line);
  // Whether the file has no more data after the line just read.
  bool AtEnd();
  bool Failed() const { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

// The lines of a whole text, by the same rules.
std::vector<std::string> SplitSourceLines(std::string_view text);

}  // namespace soranix
