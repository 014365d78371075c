#pragma once
// What the converter's window gives the work it starts (the load, the search, the
// conversion run, writing back): the log pane, the status panel, the enabled
// states of the commands, questions to the user, message processing and the four flags.
// The window implements it; the batch converter and the tests have their own.
// Texts here are UTF-8: they are the program's own words, shown on the screen.

#include <atomic>
#include <string_view>

namespace soranix {

// The window's commands set them while a run on another thread reads them, and back.
struct RunFlags {
  std::atomic<bool> RunStopped = true;       // false only during a conversion run's search phase
  std::atomic<bool> AbortRequested = false;  // set by the abort command
  std::atomic<bool> Loading = false;         // set while the work table is loaded
  std::atomic<bool> ResultsSaved = true;     // the listed results have been written back
};

enum class ActionId {
  Load,
  Convert,
  Abort,
  Save,
  SaveAs,
  Report,
};

// Where a run is, for a progress bar.
enum class RunPhase {
  Load,    // reading the source file into the work table
  Search,  // walking the merger list
  Store,   // committing the changed rows
  Idle,    // the run has ended
};

class UiHost {
 public:
  virtual ~UiHost() = default;

  virtual void LogSetText(std::string_view text) = 0;  // the whole log becomes this one line
  virtual void LogAdd(std::string_view line) = 0;
  virtual void LogReplaceLast(std::string_view line) = 0;
  // Replaces the last line with a line that shows how far the work is (a count, "( 12 / 300 )");
  // the next line replaces or follows it. Unless overridden, LogReplaceLast.
  virtual void ShowProgress(std::string_view line) { LogReplaceLast(line); }
  // Adds a line that is about one line of the source file (`lineIndex` counted from 0, as
  // ConversionResult::LineIndex): the window leads from it to that line's results. Unless
  // overridden, LogAdd.
  virtual void LogAddAboutLine(std::string_view line, long /*lineIndex*/) { LogAdd(line); }
  virtual void LogRemoveLast() = 0;
  virtual void Repaint() = 0;          // let the log and the window repaint
  virtual void ProcessMessages() = 0;  // let the window handle pending input
  virtual void SetStatus(std::string_view text) = 0;
  // How far the run is: `done` rows read (Load), `done` of `total` lines of the merger list
  // (Search). Unless overridden, nothing: the log tells it too.
  virtual void ShowRunPhase(RunPhase /*phase*/, long /*done*/, long /*total*/) {}
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void SetActionEnabled(ActionId action, bool enabled) = 0;
  // A confirmation with the buttons Yes and No; true for Yes.
  virtual bool Confirm(std::string_view question) = 0;
  // The question that follows the abort command: whether to stop the work. True to stop.
  virtual bool ConfirmStop() { return Confirm("中断しますか?"); }
  virtual RunFlags& Flags() = 0;
};

}  // namespace soranix
