#pragma once
// Writing the results back: into the source file after a ".old" backup (overwrite), or
// into a copy under another name (save as). Only the old address text inside the address
// fields changes; every other byte stays, and every line ends in CR LF.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "results/results_list.h"
#include "results/ui_host.h"
#include "results/user_dialogs.h"
#include "text/file_ops.h"
#include "text/import_settings.h"

namespace soranix {

// The rewritten text of a file's bytes; fails (error set, UTF-8) when a row's line index
// lies past the last line.
struct RewriteResult {
  std::string bytes;
  std::string error;
};
RewriteResult RewriteLines(std::string_view original, const ImportSettings& settings, const ResultsList& results);

// How a save ended. Refused: the user was told why by a message (Error); Failed: `error`
// says why and nothing has been written over the target.
struct SaveOutcome {
  enum class Status {
    Written,
    Cancelled,
    Refused,
    Failed,
  };
  Status status = Status::Cancelled;
  std::string error;  // UTF-8; the reason when refused or failed
  bool Written() const { return status == Status::Written; }
};

// A converted file or a report written ahead of its save, complete and on the disk under a
// new name in the folder it is to be saved in, so that the save only renames it into place
// (the batch writes it while the work database commits). It is removed with this object
// unless a save took it.
class WrittenAhead {
 public:
  WrittenAhead() = default;
  WrittenAhead(const WrittenAhead&) = delete;
  WrittenAhead& operator=(const WrittenAhead&) = delete;
  ~WrittenAhead() { Discard(); }

  // Writes `bytes` to a new file in `folder`; the reason (UTF-8) when that fails.
  std::string Write(const std::string& folder, std::string_view bytes);
  // The same with the bytes that `produce` hands to its Put piece by piece; a reason it returns
  // fails the write, and the file goes.
  using Put = std::function<void(std::string_view bytes)>;
  using Producer = std::function<std::string(const Put& put)>;
  std::string Write(const std::string& folder, const Producer& produce);
  bool Ready() const { return !path_.empty(); }
  // The file as a save takes it: renamed over `target`, which keeps its permissions.
  std::string MoveTo(const std::string& target, const fileops::StepDone& stepDone = {});
  // Removes the file; the reason when that fails.
  std::string Discard();
  std::size_t Size() const { return size_; }
  std::uint64_t Hash() const { return hash_; }

 private:
  std::string path_;
  std::size_t size_ = 0;
  std::uint64_t hash_ = 0;
};

// Writes ahead the converted file that Overwrite or SaveAs will save into `folder`; fails
// (the reason, UTF-8) where they would refuse the loaded file.
std::string WriteConvertedAhead(const std::string& folder, const ImportSettings& settings, const ResultsList& results,
                                WrittenAhead& ahead);
// Writes ahead the report that ExportReport will save into `folder`.
std::string WriteReportAhead(const std::string& folder, const ResultsList& results, WrittenAhead& ahead);

// The backup's name: the extension replaced by ".old" (appended when there is none). A source
// that already ends in ".old" gets ".old" appended, so that its backup is never itself.
std::string BackupPathFor(const std::string& source);

// The overwrite command: the backup keeps the source file as it was loaded (a hard link, or a
// copy where the file system has none), then the converted file replaces the source in one
// rename, so that the source path never goes missing. A backup that exists already is never
// replaced: it is used when it holds the very bytes that were loaded, else the backup takes
// the next free name ("customers-2.old"). A second overwrite in the same session keeps the
// first one's backup. Every save converts the bytes that were loaded, wherever they are now,
// and refuses when that file, or a source file written by an earlier save, has changed since.
// A file written ahead (`ahead`, when ready) is saved in place of converting the bytes anew.
// `stepDone` is told each step as it is done: "backup" (the backup is in place), then
// "written" (the new file is complete beside the source) and "replaced".
SaveOutcome Overwrite(const ImportSettings& settings, ResultsList& results, UiHost& host, UserDialogs& dialogs,
                      WrittenAhead* ahead = nullptr, const fileops::StepDone& stepDone = {});

// The save-as command: the converted file under a name the user chooses, offered in the
// source's folder under a name no file has yet (SuggestedCopyName). Answering No to replacing
// an existing file brings the dialog back, so that another name can be chosen.
SaveOutcome SaveAs(const ImportSettings& settings, ResultsList& results, UiHost& host, UserDialogs& dialogs,
                   WrittenAhead* ahead = nullptr);

// A name for a new file beside `source`: its name with `suffix` added before the extension
// (".csv" where it has none), numbered ("-2", "-3"...) past the names that are taken.
std::string SuggestedCopyName(const std::string& source, std::string_view suffix);

// The report export command: the results as comma text with a header line.
SaveOutcome ExportReport(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs,
                         WrittenAhead* ahead = nullptr);

// The report's bytes (Shift-JIS).
std::string ReportText(const ResultsList& results);
// The same, handed to `put` piece by piece.
void WriteReport(const ResultsList& results, const std::function<void(std::string_view)>& put);

}  // namespace soranix
