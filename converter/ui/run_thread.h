#pragma once
// The thread the window's database work runs on: the conversion run and the emptying of the
// work table. One thread for all of it, so that the work database's connection is only ever
// used from it; the window's thread keeps repainting and taking input meanwhile.

#include <QObject>
#include <QThread>
#include <functional>

namespace soranix::ui {

class RunThread {
 public:
  RunThread();
  // Waits for the work in hand; whoever reports to the window has been detached first.
  ~RunThread();
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  // Runs `work` on the thread, then `done` on the thread of `context`. `work` must not throw.
  void Start(std::function<void()> work, QObject* context, std::function<void()> done);
  // Runs `work` on the thread and returns when it has ended, rethrowing its failure. The
  // window repaints meanwhile but takes no input.
  void RunAndWait(const std::function<void()>& work);

 private:
  QThread thread_;
  QObject* worker_;  // lives on thread_; work is queued to it
};

}  // namespace soranix::ui
