#pragma once
// --help and --version of the window programs, answered before anything else is set up (a
// display, a database), so that both work without a display and end with status 0.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace soranix {

// When the first argument after the program is --help, -h or --version, writes the usage or
// "PROGRAM VERSION" to `out` and returns true; otherwise writes nothing and returns false.
bool AnswerInfoOption(const std::vector<std::string>& args, std::string_view program, std::string_view usage, std::ostream& out);

}  // namespace soranix
