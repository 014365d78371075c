#pragma once
// What the user sees of the work database's load, searches and emptying: its events become
// the log lines of the run, and a stop request becomes the stop question, through the host.

#include "engine/work_progress.h"
#include "results/ui_host.h"

namespace soranix {

// Lets the window handle its input; when the abort command was given, asks the stop question.
// Yes leaves AbortRequested set for the run; No clears it. True when the user chose to stop.
bool StopConfirmed(UiHost& host);

class RunLog : public WorkProgress {
 public:
  explicit RunLog(UiHost& host) : host_(host) {}

  // Sets the Loading flag and the busy cursor until LoadFinished.
  void LoadStarted() override;
  void RowsRead(long count) override;
  void RowsLoaded(LoadEnd how, bool anyAddress) override;
  void LoadFinished() override;
  bool StopRequested() override { return StopConfirmed(host_); }
  void ClearStarted() override;
  void ClearCommitted() override;
  void ClearEnded() override;

 private:
  UiHost& host_;
};

}  // namespace soranix
