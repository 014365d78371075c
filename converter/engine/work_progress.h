#pragma once
// What the work database tells the one who runs it while it loads, searches and empties the
// work table, and how it learns that the user wants it to stop. It knows no words: whoever
// implements it decides what the user sees, and asks the user before it says "stop".

namespace soranix {

enum class LoadEnd {
  Complete,  // every line of the source file is in the table
  Aborted,   // the user stopped the load; the lines read so far are in the table
};

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;

  // The load begins; LoadFinished follows, also when the load fails.
  virtual void LoadStarted() = 0;
  // `count` lines of the source file have been read so far.
  virtual void RowsRead(long count) = 0;
  // The reading is over (the rows are not committed yet). `anyAddress`: some row has an address.
  virtual void RowsLoaded(LoadEnd how, bool anyAddress) = 0;
  virtual void LoadFinished() = 0;

  // Called between units of work (a line read, a row found): lets the user act, and says
  // whether the user asked to stop and confirmed it.
  virtual bool StopRequested() = 0;

  // Emptying the table begins; ClearEnded follows unless the emptying fails before its end.
  virtual void ClearStarted() = 0;
  // The rows are gone; the connection is still to be closed.
  virtual void ClearCommitted() = 0;
  virtual void ClearEnded() = 0;
};

}  // namespace soranix
