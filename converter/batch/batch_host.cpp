/*
 * Carries the log, questions and file names of a conversion run over to the command line. Log
 * lines, messages and errors all pass through LogAdd, which ends a progress line still being
 * rewritten before it prints. A signal does no more than set two flags; the abort request is made
 * by the next ProcessMessages call, so a run has to keep calling it to be stoppable. Save names
 * come from a queue that must be filled in the order in which they will be asked for.
 */
#include "batch/batch_host.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <regex>

namespace soranix {

namespace {

// Cleared once ProcessMessages has passed it on, while everInterrupted stays set so that
// Interrupted can still tell after the run. A volatile sig_atomic_t is what a signal handler may
// write.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t everInterrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
  everInterrupted = 1;
}

}  // namespace

BatchHost::BatchHost(bool terminal) : terminal_(terminal) {}

void BatchHost::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Lets system calls such as a file read carry on after the signal instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool BatchHost::Interrupted() { return everInterrupted != 0; }

void BatchHost::LogSetText(std::string_view text) { LogAdd(text); }

void BatchHost::LogAdd(std::string_view line) {
  EndProgressLine();
  std::cerr << line << '\n';
}

// A replaced line ends a step: it stays, on a line of its own, after the progress it replaces.
void BatchHost::LogReplaceLast(std::string_view line) { LogAdd(line); }

void BatchHost::LogRemoveLast() {}

void BatchHost::ProcessMessages() {
  if (interrupted) {
    // Cleared so that one Ctrl-C makes one request; a later one makes a new request.
    interrupted = 0;
    flags_.AbortRequested = true;
  }
}

// The overwrite and replace questions are answered by the command line that asked for them.
bool BatchHost::Confirm(std::string_view) { return true; }

// The stop question comes only after Ctrl-C: the answer is Yes.
bool BatchHost::ConfirmStop() {
  LogAdd("■中断します");
  return true;
}

void BatchHost::Information(std::string_view message) { LogAdd(message); }

void BatchHost::Error(std::string_view message) { LogAdd(message); }

std::optional<std::string> BatchHost::SaveFileName(const std::string&, const std::string&) {
  // Each name serves once. With none left the caller gets an empty optional, and the suggested
  // folder and name are not used.
  if (fileNames_.empty()) return std::nullopt;
  std::string name = std::move(fileNames_.front());
  fileNames_.pop_front();
  return name;
}

void BatchHost::ShowProgress(std::string_view line) {
  const auto now = std::chrono::steady_clock::now();
  const auto interval = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(5000);
  // Lines that come too soon are dropped, not kept for later. The first line, and the first after
  // a log line, is shown at once because EndProgressLine resets progressShown_.
  if (progressShown_ && now - lastProgress_ < interval) return;
  lastProgress_ = now;
  std::string bar;
  // Finds a count such as "(30/120)" in the line: done is 0.25, the bar fills 7 of 30 places (7.5
  // cut down) and shows 25%. A total of 0 is taken as 1, which avoids dividing by zero. A line
  // without a count is shown without a bar.
  static const std::regex fraction(R"(\(\s*(\d+)\s*/\s*(\d+)\s*\))");
  std::match_results<std::string_view::const_iterator> match;
  if (std::regex_search(line.begin(), line.end(), match, fraction)) {
    const double done = std::stod(match[1].str()) / std::max(1.0, std::stod(match[2].str()));
    const int width = 30;
    const int filled = static_cast<int>(done * width);
    bar = "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), ' ') +
          "] " + std::to_string(static_cast<int>(done * 100)) + "% ";
  }
  if (terminal_) {
    // Goes back to the start of the line and clears it, so a shorter text leaves no remains of a
    // longer one.
    std::cerr << "\r\033[K" << bar << line << std::flush;
    progressShown_ = true;
  } else {
    std::cerr << bar << line << '\n';
    progressShown_ = true;
  }
}

void BatchHost::EndProgressLine() {
  if (terminal_ && progressShown_) std::cerr << "\r\033[K";
  progressShown_ = false;
}

}  // namespace soranix
