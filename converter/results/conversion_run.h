#pragma once
// The conversion run: load the source file into the work table, walk the merger list,
// apply every record in the date range, list and store each changed row; always end
// through the same end steps.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/postal_check.h"
#include "engine/work_table.h"
#include "mergerlist/conversion_data.h"
#include "results/results_list.h"
#include "results/ui_host.h"
#include "text/import_settings.h"

namespace soranix {

struct RunOutcome {
  bool connected = false;  // false: the connection failed and nothing else ran
  std::string error;       // UTF-8; empty when the run ended without an error
};

class ConversionRun {
 public:
  using DataLoader = std::function<ConversionDataFile()>;
  // The index of today's postal areas that the new addresses are checked against at the
  // end of the run; no loader, no check.
  using PostalLoader = std::function<PostalCheckFile()>;

  ConversionRun(UiHost& host, ResultsList& results, const ImportSettings& settings, WorkTable& table,
                DataLoader loadData = LoadConversionData, PostalLoader loadPostal = nullptr);
  RunOutcome Run();
  // Called once the results are final (after the last search and the check of the new
  // addresses of a run that neither failed nor was stopped), before the work database
  // commits: what depends on the results alone can start then.
  void OnResultsFinal(std::function<void()> call) { resultsFinal_ = std::move(call); }

 private:
  Status ReadLines(const std::vector<std::string>& lines);
  Status ShowProgress(const std::vector<std::string>& fields, std::size_t line, std::size_t lineCount, std::size_t step);
  Status ApplyOpenRecord(const std::string& recordLine, std::size_t recordLineNumber, const std::vector<std::string>& subRuleLines);
  void EndSteps(std::string& error);
  void CheckNewAddresses();
  // Why a changed row must stay as it is, if it must: a stand-in character, or a new part
  // longer than the work table holds.
  std::optional<ResultMark> UnchangeableMark(RowKey lineIndex, const AddressParts& newAddress) const;
  void ListUnchanged(RowKey lineIndex, CandidateRow row, const MergerRecord& record, ResultMark mark);

  UiHost& host_;
  ResultsList& results_;
  const ImportSettings& settings_;
  WorkTable& table_;
  DataLoader loadData_;
  PostalLoader loadPostal_;
  std::set<RowKey> leftUnchanged_;  // rows listed as left unchanged in this run
  std::function<void()> resultsFinal_;
};

// Empties the results list and disables the save commands.
void ResetResults(ResultsList& results, UiHost& host);

// The status panel's text for a row count: "12 件".
std::string RowCountText(std::size_t rows);

}  // namespace soranix
