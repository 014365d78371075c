#pragma once
// The command line of the batch converter.

#include <optional>
#include <string>
#include <vector>

#include "text/import_settings.h"

namespace soranix {

struct BatchOptions {
  ImportSettings settings;
  std::string dataFile;  // empty: the data file beside the program
  std::string reportFile;
  std::string outputFile;
  bool overwrite = false;
  bool embedded = false;
  bool reference = false;  // search and store the plain way, one statement a record and a row
  bool timings = false;    // print the time of each phase at the end
  bool help = false;
  bool version = false;
  bool detectEncoding = true;  // --encoding auto: settings.Encoding is set from the file
  bool dateFromGiven = false;  // --from; without it the range starts at the list's first merger
};

// Reads the arguments (UTF-8). On failure returns nothing and sets `error` to a message
// for the user.
std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args, const Date& today, std::string& error);

extern const char* const kBatchUsage;

}  // namespace soranix
