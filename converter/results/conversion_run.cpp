#include "results/conversion_run.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "mergerlist/merger_record.h"
#include "results/run_log.h"
#include "text/comma_text.h"
#include "text/platform.h"
#include "text/sjis.h"

namespace soranix {

namespace {

// A failure of the merger list's content; its text may hold Shift-JIS from the list.
Failure<std::string> DataError(const std::string& sjisMessage) { return Failure{sjis::ToUtf8(sjisMessage)}; }

}  // namespace

void ResetResults(ResultsList& results, UiHost& host) {
  results.Reset();
  host.SetActionEnabled(ActionId::Save, false);
  host.SetActionEnabled(ActionId::SaveAs, false);
}

std::string RowCountText(std::size_t rows) { return std::to_string(rows) + " 件"; }

ConversionRun::ConversionRun(UiHost& host, ResultsList& results, const ImportSettings& settings, WorkTable& table,
                             DataLoader loadData, PostalLoader loadPostal)
    : host_(host),
      results_(results),
      settings_(settings),
      table_(table),
      loadData_(std::move(loadData)),
      loadPostal_(std::move(loadPostal)) {}

RunOutcome ConversionRun::Run() {
  RunOutcome outcome;
  RunFlags& flags = host_.Flags();
  host_.LogSetText("□データベースに接続中...");
  host_.ProcessMessages();
  try {
    table_.Connect();
  } catch (const std::exception& e) {
    outcome.error = e.what();
    return outcome;
  }
  outcome.connected = true;
  host_.LogReplaceLast("■データベース接続完了");

  flags.AbortRequested = false;
  ResetResults(results_, host_);
  host_.SetActionEnabled(ActionId::Load, false);
  host_.SetActionEnabled(ActionId::Convert, false);
  flags.ResultsSaved = false;

  leftUnchanged_.clear();
  parts_.clear();
  postalError_.clear();
  inParts_ = false;
  try {
    // The merger list is read before the rows, so that a table which indexes its rows for the
    // searches does so while it loads them, and parts of the rows can take the records as
    // they load; the log tells of it where the run uses it, and a list that cannot be read
    // ends the run there.
    std::optional<RecordPlan> plan;
    std::string dataError;
    {
      // The plan holds what the run needs of the list: its lines go before the rows come.
      const ConversionDataFile data = loadData_();
      if (data) {
        table_.PrepareSearches(*data);
        plan = PlanRecords(*data, settings_);
      } else {
        dataError = data.error();
      }
    }

    // The load can be aborted like the search; a close stays refused while it runs.
    host_.SetActionEnabled(ActionId::Abort, true);
    // A list whose sub-rules all read fails on no row: its records can run on parts of the
    // rows, each part on its own, with the same results as record by record.
    inParts_ = plan && plan->subRulesRead && table_.LoadInParts(settings_, [this, &plan](RowPart& part) { RunPart(*plan, part); });
    if (!inParts_) table_.LoadCustomerRows(settings_);
    if (flags.AbortRequested) {
      EndSteps(outcome.error);
      return outcome;
    }
    results_.Source().loaded = table_.LoadedSource();
    flags.RunStopped = false;

    host_.LogAdd("□変換データ読み込み中...");
    host_.ProcessMessages();
    if (plan) {
      host_.LogReplaceLast("■変換データ読み込み完了");

      host_.LogAdd("□データ解析を開始します...");
      host_.LogAdd("□検索中...");
      host_.ProcessMessages();
      const Status read = WalkRecords(*plan);
      if (read) table_.FinishSearches();
      outcome.error = read.error();
    } else {
      outcome.error = dataError;
    }
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  EndSteps(outcome.error);
  return outcome;
}

Status ConversionRun::WalkRecords(const RecordPlan& plan) {
  RunFlags& flags = host_.Flags();
  WholeTable whole(table_);
  std::set<RowKey> leftUnchanged;
  const RecordTarget target{whole, results_, leftUnchanged};
  // The parts' results, in the walk's order: they join the list as far as the walk gets.
  ResultsList walked;
  std::vector<std::uint32_t> stepOf;
  if (inParts_) GatherParts(walked, stepOf);
  std::size_t passed = 0;  // rows of `walked` whose record the walk has passed
  Status status;
  bool stopped = false;
  for (std::size_t step = 0; step < plan.records.size() && !stopped && status; ++step) {
    if ((stopped = StopConfirmed(host_) || flags.RunStopped)) break;
    const PlannedRecord& planned = plan.records[step];
    ShowProgress(planned.caption, planned.lineNumber, plan.lineCount, step);
    if (!planned.record) continue;
    if ((stopped = StopConfirmed(host_) || flags.RunStopped)) break;
    if (inParts_) {
      while (passed < stepOf.size() && stepOf[passed] == step) ++passed;
      host_.SetStatus(RowCountText(passed));
      continue;
    }
    if (Status applied = ApplyPlannedRecord(planned, target); !applied) {
      status = DataError(applied.error());
      break;
    }
    host_.SetStatus(RowCountText(results_.Count()));
  }
  if (inParts_) {
    walked.KeepFirst(passed);
    for (std::size_t row = 0; row < passed; ++row) {
      if (LeftUnchanged(walked.MarkAt(row))) leftUnchanged.insert(walked.LineIndexAt(row));
    }
    results_.TakeRows(std::move(walked));
  }
  leftUnchanged_.insert(leftUnchanged.begin(), leftUnchanged.end());
  if (!status || stopped) return status;
  if (!plan.error.empty()) return DataError(plan.error);
  return {};
}

void ConversionRun::GatherParts(ResultsList& walked, std::vector<std::uint32_t>& stepOf) {
  // Moved, not copied: the parts' storage becomes the list's.
  std::size_t rows = 0;
  for (const std::unique_ptr<PartOutput>& part : parts_) rows += part ? part->stepOf.size() : 0;
  walked.Reserve(rows);
  stepOf.reserve(rows);
  // Made on the table's threads, whose allocator would keep what goes here: given back now and
  // then (each time costs a walk over the whole heap).
  const std::size_t rowsBetweenReturns = std::max<std::size_t>(rows / 8, 1);
  std::size_t rowsSinceReturn = 0;
  for (std::unique_ptr<PartOutput>& part : parts_) {
    if (!part) continue;
    rowsSinceReturn += part->stepOf.size();
    walked.TakeRows(std::move(part->results));
    stepOf.insert(stepOf.end(), part->stepOf.begin(), part->stepOf.end());
    if (postalError_.empty()) postalError_ = part->postalError;
    part.reset();
    if (rowsSinceReturn >= rowsBetweenReturns) {
      platform::ReturnFreedMemory();
      rowsSinceReturn = 0;
    }
  }
  // Parts are ranges of keys in order: a record's results, part after part, are in key order.
  std::vector<std::uint32_t> order(stepOf.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return stepOf[a] < stepOf[b]; });
  walked.Reorder(order);
  std::sort(stepOf.begin(), stepOf.end());  // the records of the rows in their new order
}

void ConversionRun::ShowProgress(const std::string& caption, std::size_t line, std::size_t lineCount, std::size_t step) {
  host_.ShowRunPhase(RunPhase::Search, static_cast<long>(line), static_cast<long>(lineCount));
  static constexpr const char* kGlyphs[] = {"｜", "／", nullptr, "―", "＼"};
  const char* glyph = kGlyphs[step % 5];
  if (!glyph) return;
  host_.ShowProgress(std::string(glyph) + "検索中...  ( " + std::to_string(line) + " / " + std::to_string(lineCount) + " ) " +
                     sjis::ToUtf8(caption));
}

void ConversionRun::RunPart(const RecordPlan& plan, RowPart& part) {
  auto output = std::make_unique<PartOutput>();
  std::set<RowKey> leftUnchanged;
  const RecordTarget target{part, output->results, leftUnchanged};
  for (std::size_t step = 0; step < plan.records.size() && !part.StopRequested(); ++step) {
    const PlannedRecord& planned = plan.records[step];
    if (!planned.record) continue;
    // The plan's sub-rules all read, so applying fails on no row.
    if (Status applied = ApplyPlannedRecord(planned, target); !applied) throw std::runtime_error(sjis::ToUtf8(applied.error()));
    output->stepOf.resize(output->results.Count(), static_cast<std::uint32_t>(step));
  }
  // The part's rows are all its own: their last results can be checked here too.
  if (loadPostal_ && output->results.Count() > 0) {
    if (const PostalCheckFile postal = loadPostal_()) {
      ReviewNewAddresses(**postal, output->results);
    } else {
      output->postalError = postal.error();
    }
  }
  const std::lock_guard lock(partsMutex_);
  if (parts_.size() <= part.Number()) parts_.resize(part.Number() + 1);
  parts_[part.Number()] = std::move(output);
}

// The earlier results of a line show addresses that later records changed again.
std::vector<std::size_t> ReviewNewAddresses(const PostalCheck& postal, ResultsList& results) {
  std::vector<std::size_t> marked;
  std::unordered_set<RowKey> lastSeen;
  for (std::size_t row = results.Count(); row-- > 0;) {
    if (!lastSeen.insert(results.LineIndexAt(row)).second) continue;
    const ConversionResult result = results.At(row);
    if (LeftUnchanged(result.Mark)) continue;  // it keeps its old address and says why
    const PostalReview review = ReviewNewAddress(postal, result.NewAddress, result.OldName2, result.Alternatives.has_value());
    if (review.check == PostalCheckResult::Current) continue;
    results.MarkNotCurrent(row, review.check);
    results.OfferTodaysAddresses(row, review.todaysAddresses);
    marked.push_back(row);
  }
  std::reverse(marked.begin(), marked.end());
  return marked;
}

// The postal check of the run's results, and its lines in the log.
void ConversionRun::CheckNewAddresses() {
  if (!loadPostal_ || results_.Count() == 0) return;
  std::vector<std::size_t> marked;
  if (inParts_) {
    // Each part checked its own rows.
    if (!postalError_.empty()) {
      host_.LogAdd("※郵便番号データを読めないため、新住所を確認していません: " + postalError_);
      return;
    }
    for (std::size_t row = 0; row < results_.Count(); ++row) {
      if (results_.AddressCheckAt(row) != PostalCheckResult::Current) marked.push_back(row);
    }
  } else {
    const PostalCheckFile postal = loadPostal_();
    if (!postal) {
      host_.LogAdd("※郵便番号データを読めないため、新住所を確認していません: " + postal.error());
      return;
    }
    marked = ReviewNewAddresses(**postal, results_);
  }
  if (marked.empty()) return;
  // A broken list could mark every row; the list shows them all, the log the first ones.
  constexpr std::size_t kLoggedRows = 1000;
  for (std::size_t n = 0; n < marked.size() && n < kLoggedRows; ++n) {
    const ConversionResult result = results_.At(marked[n]);
    // The line number as an editor shows it, counted from 1.
    host_.LogAddAboutLine(
        "※行 " + std::to_string(result.LineIndex + 1) +
            (result.AddressCheck == PostalCheckResult::UnknownMunicipality ? ": 新住所の市区町村が今の郵便番号データにありません"
                                                                           : ": 新住所の町域が今の郵便番号データにありません"),
        result.LineIndex);
  }
  host_.LogAdd("※郵便番号データにない新住所: " + std::to_string(marked.size()) + " 件");
}

void ConversionRun::EndSteps(std::string& error) {
  RunFlags& flags = host_.Flags();
  auto keepFirstError = [&](const std::exception& e) {
    if (error.empty()) error = e.what();
  };
  host_.LogRemoveLast();
  // A run that failed never reads as a success.
  host_.LogReplaceLast(flags.AbortRequested ? "■データ解析を中止しました"
                       : error.empty()      ? "■データ解析完了"
                                            : "■エラーのためデータ解析を中止しました");
  if (!leftUnchanged_.empty()) {
    host_.LogAdd("■住所を変更できなかった行: " + std::to_string(leftUnchanged_.size()) + " 件 (一覧の × 印の行)");
  }
  // What the parts left (after a failure before the walk) goes now.
  parts_.clear();
  try {
    CheckNewAddresses();
    if (resultsFinal_ && error.empty() && !flags.AbortRequested) resultsFinal_();
  } catch (const std::exception& e) {
    keepFirstError(e);
  }
  host_.ShowRunPhase(RunPhase::Store, 0, 0);
  try {
    if (flags.AbortRequested) table_.DropPendingRows();
    if (table_.TransactionActive()) table_.Commit();
  } catch (const std::exception& e) {
    keepFirstError(e);
  }
  flags.RunStopped = true;
  host_.LogAdd("□データベース切断...");
  host_.Repaint();
  try {
    table_.Disconnect();
  } catch (const std::exception& e) {
    keepFirstError(e);
  }
  host_.LogReplaceLast("■データベース切断完了");

  const bool haveRows = results_.Count() > 0;
  host_.SetActionEnabled(ActionId::Load, true);
  host_.SetActionEnabled(ActionId::Abort, false);
  host_.SetActionEnabled(ActionId::Save, haveRows);
  host_.SetActionEnabled(ActionId::SaveAs, haveRows);
  host_.SetActionEnabled(ActionId::Report, haveRows);
  std::error_code ignored;
  host_.SetActionEnabled(ActionId::Convert, std::filesystem::is_regular_file(platform::PathOf(settings_.SourceFileName), ignored));
  host_.ProcessMessages();
}

}  // namespace soranix
