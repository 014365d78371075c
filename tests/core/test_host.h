/*
 * Serves both interfaces that the saving code asks for, so a test hands the same object over
 * twice. A test queues its answers and file names before the call, the code under test takes them
 * from the front in that order, and the test then compares what was recorded. Entries left in a
 * queue raise no failure by themselves, so a test that cares how often it was asked has to compare
 * questions or saveDialogs.
 */
#pragma once
// A window stand-in for tests: records the log, the status and the enabled commands, and
// answers questions from a queue (a question with no answer queued fails the test).

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results/run_log.h"
#include "results/ui_host.h"
#include "results/user_dialogs.h"

class TestHost : public soranix::UiHost, public soranix::UserDialogs {
 public:
  std::vector<std::string> log;
  std::string status;
  std::map<soranix::ActionId, bool> enabled;
  soranix::RunFlags flags;
  std::deque<bool> answers;
  std::vector<std::string> questions;
  std::vector<std::string> informations;
  std::vector<std::string> errors;
  // A queued nullopt is the user pressing Cancel; an empty queue is a dialog the test did not
  // expect.
  std::deque<std::optional<std::string>> fileNames;
  std::vector<std::pair<std::string, std::string>> saveDialogs;  // the folder and the name each offered
  int processed = 0;
  // Runs inside ProcessMessages after processed has gone up, so it can read which call this is.
  std::function<void()> onProcessMessages;
  soranix::RunLog progress{*this};  // what a work database reports to

  void LogSetText(std::string_view text) override { log.assign(1, std::string(text)); }
  void LogAdd(std::string_view line) override { log.emplace_back(line); }
  void LogReplaceLast(std::string_view line) override {
    // back() needs an element, so replacing in an empty log adds the line instead.
    if (log.empty()) log.emplace_back();
    log.back() = line;
  }
  void LogRemoveLast() override {
    if (!log.empty()) log.pop_back();
  }
  void Repaint() override {}
  void ProcessMessages() override {
    ++processed;
    if (onProcessMessages) onProcessMessages();
  }
  void SetStatus(std::string_view text) override { status = text; }
  void SetBusyCursor(bool) override {}
  void SetActionEnabled(soranix::ActionId action, bool on) override { enabled[action] = on; }
  bool Confirm(std::string_view question) override {
    questions.emplace_back(question);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  soranix::RunFlags& Flags() override { return flags; }
  void Information(std::string_view message) override { informations.emplace_back(message); }
  void Error(std::string_view message) override { errors.emplace_back(message); }
  std::optional<std::string> SaveFileName(const std::string& folder, const std::string& suggestedName) override {
    saveDialogs.emplace_back(folder, suggestedName);
    if (fileNames.empty()) {
      ADD_FAILURE() << "unexpected save dialog";
      return std::nullopt;
    }
    auto name = fileNames.front();
    fileNames.pop_front();
    return name;
  }
};
