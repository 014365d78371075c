#pragma once
// The conversion run: load the source file into the work table, walk the merger list,
// apply every record in the date range, list and store each changed row; always end
// through the same end steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/postal_check.h"
#include "engine/work_table.h"
#include "mergerlist/conversion_data.h"
#include "results/record_plan.h"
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
  // What the records did to one part of the rows: its results in the order of the walk.
  struct PartOutput {
    ResultsList results;
    std::vector<std::uint32_t> stepOf;  // result -> the record (its place in the plan) that gave it
    std::string postalError;            // why the postal check could not run
  };

  // Walks the records in the list's order, showing each, and lists what each changes: applied
  // here over the whole table, or taken from the parts that applied it.
  Status WalkRecords(const RecordPlan& plan);
  void ShowProgress(const std::string& caption, std::size_t line, std::size_t lineCount, std::size_t step);
  // The work of one part of the rows, on the table's thread.
  void RunPart(const RecordPlan& plan, RowPart& part);
  // Moves the parts' results into `walked` in the walk's order, with the record of each.
  void GatherParts(ResultsList& walked, std::vector<std::uint32_t>& stepOf);
  void EndSteps(std::string& error);
  void CheckNewAddresses();

  UiHost& host_;
  ResultsList& results_;
  const ImportSettings& settings_;
  WorkTable& table_;
  DataLoader loadData_;
  PostalLoader loadPostal_;
  std::set<RowKey> leftUnchanged_;  // rows listed as left unchanged in this run
  std::function<void()> resultsFinal_;
  bool inParts_ = false;  // the table ran the records on parts of its rows
  std::mutex partsMutex_;
  std::vector<std::unique_ptr<PartOutput>> parts_;  // by part number
  std::string postalError_;                         // why a part could not check its rows
};

// Marks every listed row whose address, as the run leaves it, starts no address of today's
// postal data, and offers the addresses of today it may have meant as its alternatives. Only
// a line's last result is checked. Returns the rows marked, in ascending order.
std::vector<std::size_t> ReviewNewAddresses(const PostalCheck& postal, ResultsList& results);

// Empties the results list and disables the save commands.
void ResetResults(ResultsList& results, UiHost& host);

// The status panel's text for a row count: "12 件".
std::string RowCountText(std::size_t rows);

}  // namespace soranix
