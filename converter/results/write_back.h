#pragma once
// Writing the results back: into the source file after a ".old" backup (overwrite), or
// into a copy under another name (save as). Only the old address text inside the address
// fields changes; every other byte stays, and every line ends in CR LF.

#include <string>

#include "results/results_list.h"
#include "results/user_dialogs.h"
#include "settings/share.h"
#include "settings/ui_host.h"

namespace soranix {

// The rewritten text of a file's bytes; fails (error set, UTF-8) when a row's line index
// lies past the last line.
struct RewriteResult {
  std::string bytes;
  std::string error;
};
RewriteResult RewriteLines(std::string_view original, const ImportSettings& settings, const ResultsList& results);

// Rewrites the file at `path` (a byte copy of the source file) from the results list, in
// place: the new content replaces the file only when it is complete. Nothing happens when no
// file is there. Returns the error (UTF-8), empty on success.
std::string WriteBack(const std::string& path, const ImportSettings& settings, const ResultsList& results, UiHost& host);

// The backup's name: the extension replaced by ".old" (appended when there is none). A source
// that already ends in ".old" gets ".old" appended, so that its backup is never itself.
std::string BackupPathFor(const std::string& source);

// The overwrite command. Returns the error to show (UTF-8), empty when it ended without one
// (also when the user said No).
std::string Overwrite(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs);

// The save-as command, the same way.
std::string SaveAs(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs);

// The report export command: the results as comma text with a header line.
std::string ExportReport(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs);

// The report's bytes (Shift-JIS).
std::string ReportText(const ResultsList& results);

}  // namespace soranix
