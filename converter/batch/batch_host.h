#pragma once
// The batch converter's stand-in for the window: the log goes to standard error (lines
// rewritten in place with a progress bar on a terminal, plain lines otherwise), questions
// are answered from the command line, Ctrl-C asks the run to stop.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "results/ui_host.h"
#include "results/user_dialogs.h"

namespace soranix {

class BatchHost : public UiHost, public UserDialogs {
 public:
  explicit BatchHost(bool terminal);

  // The names the save dialog returns, in order.
  void QueueFileName(std::string name) { fileNames_.push_back(std::move(name)); }
  // Ctrl-C and SIGTERM ask the run to stop; after the run they are only noted.
  static void InstallInterruptHandler();
  static bool Interrupted();

  void LogSetText(std::string_view text) override;
  void LogAdd(std::string_view line) override;
  void LogReplaceLast(std::string_view line) override;
  void ShowProgress(std::string_view line) override;
  void LogRemoveLast() override;
  void Repaint() override {}
  void ProcessMessages() override;
  void SetStatus(std::string_view) override {}
  void SetBusyCursor(bool) override {}
  void SetActionEnabled(ActionId, bool) override {}
  bool Confirm(std::string_view question) override;
  bool ConfirmStop() override;
  RunFlags& Flags() override { return flags_; }

  void Information(std::string_view message) override;
  void Error(std::string_view message) override;
  std::optional<std::string> SaveFileName(const std::string& folder, const std::string& suggestedName) override;

 private:
  void EndProgressLine();

  bool terminal_;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
  RunFlags flags_;
  std::deque<std::string> fileNames_;
};

}  // namespace soranix
