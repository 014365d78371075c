#pragma once
// The window as the host of a run on another thread. What the run reports reaches the
// window through its event queue, in the order the run reported it; a question waits for
// the user's answer. Progress lines, the status text and new rows are gathered until the
// window's next turn, so that a run of a million lines never floods the queue. Called on
// the window's own thread, it passes every call straight to the window.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "results/results_list.h"
#include "results/ui_host.h"

namespace soranix::ui {

class ThreadedHost : public UiHost {
 public:
  // `window` is the window's own host; `windowObject` lives on the window's thread.
  ThreadedHost(UiHost& window, QObject& windowObject) : window_(window), windowObject_(windowObject) {}

  // From now on nothing reaches the window, and a question waiting for it is answered "stop".
  void Detach();
  // A close is waiting for the run: the run stops at its next check, also before its search.
  void SetStopForClose(bool stop) { stopForClose_ = stop; }
  // Mirrors `runList`, which the run fills on its thread, into `windowList` on the window's.
  void Mirror(ResultsList& runList, ResultsList& windowList);

  void LogSetText(std::string_view text) override;
  void LogAdd(std::string_view line) override;
  void LogAddAboutLine(std::string_view line, long lineIndex) override;
  void LogReplaceLast(std::string_view line) override;
  void ShowProgress(std::string_view line) override;
  void LogRemoveLast() override;
  void Repaint() override;
  void ProcessMessages() override;
  void SetStatus(std::string_view text) override;
  void ShowRunPhase(RunPhase phase, long done, long total) override;
  void SetBusyCursor(bool busy) override;
  void SetActionEnabled(ActionId action, bool enabled) override;
  bool Confirm(std::string_view question) override;
  bool ConfirmStop() override;
  RunFlags& Flags() override { return window_.Flags(); }

 private:
  // What waits for the window's next turn; only the last progress line and status count.
  struct Gathered {
    std::optional<std::string> progress;
    std::optional<std::string> status;
    struct Phase {
      RunPhase phase;
      long done;
      long total;
    };
    std::optional<Phase> phase;
    std::vector<ConversionResult> rows;
    ResultsList* windowList = nullptr;
  };
  struct Question;

  bool OnWindowThread() const;
  // Queues `call` for the window after everything reported before it.
  void Post(std::function<void()> call);
  // The batch that the window takes at its next turn; the caller holds mutex_.
  Gathered& OpenBatch();
  void Deliver(const std::shared_ptr<Gathered>& batch);
  bool Ask(std::function<bool()> question);

  UiHost& window_;
  QObject& windowObject_;
  std::mutex mutex_;
  bool detached_ = false;
  std::shared_ptr<Gathered> batch_;
  std::shared_ptr<Question> question_;
  std::atomic<bool> stopForClose_ = false;
};

}  // namespace soranix::ui
