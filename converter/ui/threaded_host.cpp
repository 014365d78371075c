/*
 * Lets a run on a worker thread use the window: calls made on the window's own thread go straight
 * through, the others are queued to it with copies of their data. New rows, progress, status and
 * phase gather in a batch that is delivered by one queued call, while log lines and other changes
 * are queued singly. A question blocks the worker until the window or Detach answers it. `mutex_`
 * guards the open batch, the detached flag and the pending question.
 */
#include "ui/threaded_host.h"

#include <QThread>
#include <condition_variable>

namespace soranix::ui {

// One question to the user, answered on the window's thread or by Detach.
struct ThreadedHost::Question {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<bool> answer;

  // The first answer stands: when Detach and the dialog both answer, the later one is ignored.
  void Answer(bool value) {
    {
      const std::lock_guard lock(mutex);
      if (answer) return;
      answer = value;
    }
    answered.notify_all();
  }
  bool Answered() {
    const std::lock_guard lock(mutex);
    return answer.has_value();
  }
  bool Wait() {
    std::unique_lock lock(mutex);
    // The condition also covers an answer given before the wait began, and spurious wake-ups.
    answered.wait(lock, [this] { return answer.has_value(); });
    return *answer;
  }
};

bool ThreadedHost::OnWindowThread() const { return QThread::currentThread() == windowObject_.thread(); }

void ThreadedHost::Detach() {
  const std::lock_guard lock(mutex_);
  detached_ = true;
  batch_.reset();
  // Releases a worker blocked in Ask, with the same answer Ask gives once detached.
  if (question_) question_->Answer(true);
}

void ThreadedHost::Post(std::function<void()> call) {
  const std::lock_guard lock(mutex_);
  if (detached_) return;
  // What is reported from here on must not join a batch that the window takes before `call`.
  batch_.reset();
  // Queued while the lock is held, so no batch can slip in between. A row, a log line and a row
  // reach the window as batch, line, batch.
  QMetaObject::invokeMethod(&windowObject_, std::move(call), Qt::QueuedConnection);
}

// The caller must hold `mutex_`. Delivery is queued once, when the batch opens; what is added
// before the window takes it travels along, so 500 rows can cost one call.
ThreadedHost::Gathered& ThreadedHost::OpenBatch() {
  if (!batch_) {
    batch_ = std::make_shared<Gathered>();
    // Once detached, callers still get a batch to write to, but it is not delivered.
    if (!detached_) {
      QMetaObject::invokeMethod(
          &windowObject_, [this, batch = batch_] { Deliver(batch); }, Qt::QueuedConnection);
    }
  }
  return *batch_;
}

void ThreadedHost::Deliver(const std::shared_ptr<Gathered>& batch) {
  Gathered taken;
  {
    const std::lock_guard lock(mutex_);
    if (detached_) return;
    // By now a newer batch may be open, and that one must stay.
    if (batch_ == batch) batch_.reset();
    // Taken under the lock and shown outside it, so that slow drawing does not hold up the worker.
    taken = std::move(*batch);
  }
  for (ConversionResult& row : taken.rows) taken.windowList->Append(std::move(row));
  if (taken.progress) window_.ShowProgress(*taken.progress);
  if (taken.status) window_.SetStatus(*taken.status);
  if (taken.phase) window_.ShowRunPhase(taken.phase->phase, taken.phase->done, taken.phase->total);
}

// Both lists are captured by reference and must outlive the observer and the calls it has queued.
void ThreadedHost::Mirror(ResultsList& runList, ResultsList& windowList) {
  ResultsListObserver observer;
  observer.reset = [this, &windowList] { Post([&windowList] { windowList.Reset(); }); };
  observer.appended = [this, &runList, &windowList](std::size_t row) {
    const std::lock_guard lock(mutex_);
    Gathered& batch = OpenBatch();
    batch.windowList = &windowList;
    batch.rows.push_back(runList.At(row));
  };
  // The run changes rows only after its last one is listed (the check of the new addresses);
  // the window's list holds the same rows in the same places by then.
  observer.changed = [this, &runList, &windowList](std::size_t row) {
    // The row is copied when it changes, so the window's thread does not read the run's list.
    Post([&windowList, row, result = runList.At(row)] { windowList.Replace(row, result); });
  };
  runList.SetObserver(std::move(observer));
}

void ThreadedHost::LogSetText(std::string_view text) {
  if (OnWindowThread()) return window_.LogSetText(text);
  // The text is copied because the caller's view may be gone when the queued call runs; the other
  // log calls do the same.
  Post([this, text = std::string(text)] { window_.LogSetText(text); });
}

void ThreadedHost::LogAdd(std::string_view line) {
  if (OnWindowThread()) return window_.LogAdd(line);
  Post([this, line = std::string(line)] { window_.LogAdd(line); });
}

void ThreadedHost::LogAddAboutLine(std::string_view line, long lineIndex) {
  if (OnWindowThread()) return window_.LogAddAboutLine(line, lineIndex);
  Post([this, line = std::string(line), lineIndex] { window_.LogAddAboutLine(line, lineIndex); });
}

void ThreadedHost::LogReplaceLast(std::string_view line) {
  if (OnWindowThread()) return window_.LogReplaceLast(line);
  Post([this, line = std::string(line)] { window_.LogReplaceLast(line); });
}

void ThreadedHost::ShowProgress(std::string_view line) {
  if (OnWindowThread()) return window_.ShowProgress(line);
  const std::lock_guard lock(mutex_);
  // Replaces a line still waiting in the batch, so the window shows only the latest.
  OpenBatch().progress = std::string(line);
}

void ThreadedHost::LogRemoveLast() {
  if (OnWindowThread()) return window_.LogRemoveLast();
  Post([this] { window_.LogRemoveLast(); });
}

// The window repaints and takes input on its own thread, whatever the run does.
void ThreadedHost::Repaint() {
  if (OnWindowThread()) window_.Repaint();
}

void ThreadedHost::ProcessMessages() {
  if (OnWindowThread()) return window_.ProcessMessages();
  // A worker has no messages to process; this is where a close request reaches the run as
  // RunStopped.
  if (stopForClose_) window_.Flags().RunStopped = true;
}

void ThreadedHost::SetStatus(std::string_view text) {
  if (OnWindowThread()) return window_.SetStatus(text);
  const std::lock_guard lock(mutex_);
  OpenBatch().status = std::string(text);
}

void ThreadedHost::ShowRunPhase(RunPhase phase, long done, long total) {
  if (OnWindowThread()) return window_.ShowRunPhase(phase, done, total);
  const std::lock_guard lock(mutex_);
  OpenBatch().phase = Gathered::Phase{phase, done, total};
}

void ThreadedHost::SetBusyCursor(bool busy) {
  if (OnWindowThread()) return window_.SetBusyCursor(busy);
  Post([this, busy] { window_.SetBusyCursor(busy); });
}

void ThreadedHost::SetActionEnabled(ActionId action, bool enabled) {
  if (OnWindowThread()) return window_.SetActionEnabled(action, enabled);
  Post([this, action, enabled] { window_.SetActionEnabled(action, enabled); });
}

// Queues the question to the window's thread and sleeps until it is answered. Checking `detached_`
// and setting `question_` under one lock means that Detach either finds the question or is noticed
// here.
bool ThreadedHost::Ask(std::function<bool()> question) {
  if (OnWindowThread()) return question();
  auto pending = std::make_shared<Question>();
  {
    const std::lock_guard lock(mutex_);
    if (detached_) return true;  // the window is going: stop
    // What was reported before the question is shown before it.
    batch_.reset();
    question_ = pending;
    QMetaObject::invokeMethod(
        &windowObject_,
        [pending, question = std::move(question)] {
          // Already answered by Detach: the dialog is not opened any more.
          if (!pending->Answered()) pending->Answer(question());
        },
        Qt::QueuedConnection);
  }
  // Waits without `mutex_`, which Detach and Deliver need on their way.
  const bool answer = pending->Wait();
  const std::lock_guard lock(mutex_);
  if (question_ == pending) question_.reset();
  return answer;
}

bool ThreadedHost::Confirm(std::string_view question) {
  return Ask([this, question = std::string(question)] { return window_.Confirm(question); });
}

bool ThreadedHost::ConfirmStop() {
  return Ask([this] { return window_.ConfirmStop(); });
}

}  // namespace soranix::ui
