#pragma once
// A work table that times every call of the one it wraps, for the batch converter's
// --timings report.

#include <chrono>
#include <string>

#include "engine/work_table.h"

namespace soranix {

// When the program started: phases say when they ran, counted from here.
std::chrono::steady_clock::time_point ProgramStart();

struct PhaseTime {
  std::size_t calls = 0;
  std::chrono::steady_clock::duration total{};
  // The start of the first call and the end of the last, to show where the phases overlap.
  std::chrono::steady_clock::time_point first{}, last{};
  void Add(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
    if (calls++ == 0) first = start;
    total += end - start;
    last = end;
  }
  std::string Describe(const char* name) const;
};

class TimedWorkTable : public WorkTable {
 public:
  explicit TimedWorkTable(WorkTable& inner) : inner_(inner) {}

  void Connect() override {
    Time(connect, [&] { inner_.Connect(); });
  }
  void Disconnect() override {
    Time(disconnect, [&] { inner_.Disconnect(); });
  }
  bool TransactionActive() const override { return inner_.TransactionActive(); }
  void Commit() override {
    Time(commit, [&] { inner_.Commit(); });
  }
  void PrepareSearches(const std::vector<std::string>& dataLines) override {
    Time(prepare, [&] { inner_.PrepareSearches(dataLines); });
  }
  void LoadCustomerRows(const ImportSettings& settings) override {
    Time(load, [&] { inner_.LoadCustomerRows(settings); });
  }
  // The parts' searches run during the load and are timed with it.
  bool LoadInParts(const ImportSettings& settings, const PartWork& work) override {
    bool inParts = false;
    Time(load, [&] { inParts = inner_.LoadInParts(settings, work); });
    return inParts;
  }
  std::optional<FileFingerprint> LoadedSource() const override { return inner_.LoadedSource(); }
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override {
    std::vector<RowInput> rows;
    Time(search, [&] { rows = inner_.FindCandidates(prefecture, oldName2); });
    return rows;
  }
  std::vector<RowInput> FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) override {
    std::vector<RowInput> rows;
    Time(search, [&] { rows = inner_.FindRecordCandidates(record, prefecture); });
    return rows;
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override {
    Time(store, [&] { inner_.StoreNewAddress(lineIndex, parts); });
  }
  bool RowHasStandIns(RowKey lineIndex) const override { return inner_.RowHasStandIns(lineIndex); }
  // A table that stores its rows in the background starts on the last of them here; waiting
  // for them falls to the commit that follows.
  void FinishSearches() override {
    Time(store, [&] { inner_.FinishSearches(); });
  }

  PhaseTime connect, disconnect, commit, prepare, load, search, store;

 private:
  template <class F>
  void Time(PhaseTime& phase, F work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    phase.Add(start, std::chrono::steady_clock::now());
  }

  WorkTable& inner_;
};

}  // namespace soranix
