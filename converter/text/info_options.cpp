/*
 * Answers the help and version options by looking at the first argument alone, so the same option
 * further back is not answered.
 */
#include "text/info_options.h"

namespace soranix {

bool AnswerInfoOption(const std::vector<std::string>& args, std::string_view program, std::string_view usage, std::ostream& out) {
  if (args.size() < 2) return false;
  const std::string& option = args[1];
  if (option == "--help" || option == "-h") {
    out << usage;
  } else if (option == "--version") {
    out << program << ' ' << SORANIX_VERSION << '\n';
  } else {
    return false;
  }
  // Pushes the text out now, whatever the caller does next.
  out.flush();
  return true;
}

}  // namespace soranix
