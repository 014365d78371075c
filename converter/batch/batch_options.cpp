/*
 * Turns command-line arguments into the settings of a conversion, starting from the defaults for
 * the given day. One pass from left to right checks each value as it is read, and a repeated
 * option replaces the earlier one. Rules that concern several options together are checked after
 * the pass, when all of them are known. A failure returns nothing and leaves a message in error. A
 * request for help or the version returns at once, before those last checks, so a caller has to
 * look at these two flags before it uses the settings.
 */
#include "batch/batch_options.h"

#include <charconv>
#include <filesystem>

#include "text/sjis.h"

namespace soranix {

// Written by hand, not built from the parser below: an option added, renamed or given another
// default there has to be changed here too.
const char* const kBatchUsage =
    "使い方 / usage: soranix-batch --source FILE [options] (--output FILE | --overwrite)\n"
    "\n"
    "Converts the addresses of a customer file (Shift-JIS or UTF-8, delimited) by the merger list,\n"
    "the same way as the converter's window, and writes the result.\n"
    "\n"
    "  --source FILE            the customer file\n"
    "  --encoding auto|sjis|utf8  the file's encoding (default: auto, detected from its bytes;\n"
    "                           UTF-16 and binary files are refused)\n"
    "  --delimiters LIST        any of comma, tab, space, separated by commas (default: comma)\n"
    "  --header                 the first line holds column names\n"
    "  --name-column N          0-based field number of the customer's name (-1: none)\n"
    "  --address1-column N      field of address part 1 (-1: none)\n"
    "  --address2-column N      field of address part 2 (-1: none)\n"
    "  --address3-column N      field of address part 3 (-1: none; at least one part is needed)\n"
    "  --default-prefecture TEXT  prefecture assumed for addresses that name none\n"
    "  --from YYYY-MM-DD        earliest merger date to apply (default: the merger list's first)\n"
    "  --to YYYY-MM-DD          latest merger date to apply (default: today)\n"
    "  --data FILE              merger list (default: data/CV_data.dat beside the program)\n"
    "  --report FILE            also write the result report (comma text) to FILE\n"
    "  --output FILE            write a converted copy to FILE (replaced if it exists)\n"
    "  --overwrite              rewrite the source file after a backup with the extension .old\n"
    "  --embedded               open the work database with the embedded engine, not the server\n"
    "  --reference              search and store the plain way (one full search a record, one\n"
    "                           transaction a row): slow, for comparing results\n"
    "  --timings                print the time of each phase and the peak memory at the end\n"
    "  --help                   show this text\n"
    "  --version                show the program's version\n"
    "\n"
    "Exit status: 0 once the converted file is written (a later clean-up problem is a warning),\n"
    "1 on an error (nothing converted is written then), 2 on a usage error. --overwrite never\n"
    "replaces an existing backup: it keeps one that holds the same bytes, else the backup takes\n"
    "the next free name (FILE-2.old, ...).\n";

namespace {

// Accepts a whole number of -1 or more and nothing around it. "3x" fails because the parse stops
// before the end, "" and "+3" because from_chars finds no number, and "-2" by the range test. The
// value may already be overwritten when this returns false, so the caller must give it up.
bool ParseColumn(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= -1;
}

}  // namespace

// The error text must be empty on entry: the end of the function takes any text in it as a
// failure, so an old message would refuse good arguments.
std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args, const Date& today, std::string& error) {
  BatchOptions options;
  options.settings = DefaultImportSettings(today);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Fetches the value that follows an option and moves i onto it, so the loop does not read it
    // again as an option. The next argument is taken whatever it looks like: "--report --header"
    // names a report file "--header". At the end of the list it sets the error and returns false.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else if (arg == "--header") {
      options.settings.FirstRowIsHeader = true;
    } else if (arg == "--overwrite") {
      options.overwrite = true;
    } else if (arg == "--embedded") {
      options.embedded = true;
    } else if (arg == "--reference") {
      options.reference = true;
    } else if (arg == "--timings") {
      options.timings = true;
    } else if (arg == "--source" || arg == "--data" || arg == "--report" || arg == "--output") {
      if (!value(text)) return std::nullopt;
      // The four file options differ only in the string they fill, so one reference picks it and
      // the path handling is shared.
      std::string& target = arg == "--source"   ? options.settings.SourceFileName
                            : arg == "--data"   ? options.dataFile
                            : arg == "--report" ? options.reportFile
                                                : options.outputFile;
      // Made absolute and tidied as text so that names can be compared later: in the folder /work,
      // "a.csv" and "out/../a.csv" both become "/work/a.csv". Links are not followed.
      target = std::filesystem::absolute(text).lexically_normal().string();
    } else if (arg == "--encoding") {
      if (!value(text)) return std::nullopt;
      // With auto the Encoding setting is left alone, and the caller has to detect it and fill it
      // in. A later sjis or utf8 turns detection off again.
      options.detectEncoding = text == "auto";
      if (text == "sjis") options.settings.Encoding = TextEncoding::ShiftJis;
      else if (text == "utf8") options.settings.Encoding = TextEncoding::Utf8;
      else if (text != "auto") {
        error = "--encoding: '" + text + "' is none of auto, sjis, utf8";
        return std::nullopt;
      }
    } else if (arg == "--delimiters") {
      if (!value(text)) return std::nullopt;
      // A given list replaces the default delimiters instead of adding to them.
      options.settings.Delimiters = 0;
      std::size_t start = 0;
      // For "tab,space" the first name ends at 3, the second runs from 4 to 9, and start becomes
      // 10, past the length of 9. Running up to and including the length lets an empty list or a
      // trailing comma yield an empty name, which is refused.
      while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name == "comma") options.settings.Delimiters |= kDelimiterComma;
        else if (name == "tab") options.settings.Delimiters |= kDelimiterTab;
        else if (name == "space") options.settings.Delimiters |= kDelimiterSpace;
        else {
          error = "--delimiters: '" + name + "' is none of comma, tab, space";
          return std::nullopt;
        }
        start = end + 1;
      }
    } else if (arg == "--name-column" || arg == "--address1-column" || arg == "--address2-column" || arg == "--address3-column") {
      if (!value(text)) return std::nullopt;
      // Character 9 of "--address1-column" is its digit, which serves directly as the role's
      // number. This holds only while Address1 to Address3 have the values 1 to 3 and the option
      // names keep their length.
      const int role = arg == "--name-column" ? CustomerName : arg[9] - '0';
      if (!ParseColumn(text, options.settings.ColumnPositions[static_cast<std::size_t>(role)])) {
        error = arg + ": '" + text + "' is not a column number (0 or more, or -1 for none)";
        return std::nullopt;
      }
    } else if (arg == "--default-prefecture") {
      if (!value(text)) return std::nullopt;
      // The prefecture is kept in Shift-JIS, whatever the encoding of the customer file, so a
      // character without a place there is refused here.
      auto sjisText = sjis::FromUtf8(text);
      if (!sjisText) {
        error = "--default-prefecture: '" + text + "' holds a character that Shift-JIS (code page 932) cannot hold";
        return std::nullopt;
      }
      options.settings.DefaultPrefecture = *sjisText;
    } else if (arg == "--from" || arg == "--to") {
      if (!value(text)) return std::nullopt;
      const auto date = ParseDate(text);
      if (!date) {
        error = arg + ": '" + text + "' is not a date (YYYY-MM-DD)";
        return std::nullopt;
      }
      (arg == "--from" ? options.settings.DateFrom : options.settings.DateTo) = *date;
      // DateFrom has a default, so its value alone cannot tell whether the user chose it; this
      // flag can.
      if (arg == "--from") options.dateFromGiven = true;
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  const auto& columns = options.settings.ColumnPositions;
  // The first rule broken gives the message and the rest are skipped. Comparing overwrite with the
  // presence of an output file catches two cases at once: both given (true and true) and neither
  // given (false and false).
  if (options.settings.SourceFileName.empty()) error = "--source is missing";
  else if (columns[Address1] < 0 && columns[Address2] < 0 && columns[Address3] < 0)
    error = "give at least one of --address1-column, --address2-column, --address3-column";
  else if (options.overwrite == !options.outputFile.empty()) error = "give either --output FILE or --overwrite";
  else if (!options.reportFile.empty() &&
           options.reportFile == (options.overwrite ? options.settings.SourceFileName : options.outputFile)) {
    // The converted addresses go to the source file with --overwrite and to the output file
    // otherwise; a report of the same name would take the place of the result.
    error = "--report names the file the converted addresses go to";
  } else {
    // Compares each pair of roles once. Negative positions mean no column and may repeat, so {1,
    // 2, -1, -1} passes, while {1, 2, 2, -1} is refused for column 2.
    for (std::size_t a = 0; a < columns.size() && error.empty(); ++a) {
      for (std::size_t b = a + 1; b < columns.size(); ++b) {
        if (columns[a] >= 0 && columns[a] == columns[b]) error = "two roles name the same column " + std::to_string(columns[a]);
      }
    }
  }
  if (!error.empty()) return std::nullopt;
  return options;
}

}  // namespace soranix
