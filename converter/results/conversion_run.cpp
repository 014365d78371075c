#include "results/conversion_run.h"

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
  try {
    // The merger list is read before the rows, so that a table which indexes its rows for the
    // searches does so while it loads them; the log tells of it where the run uses it, and
    // a list that cannot be read ends the run there.
    const ConversionDataFile data = loadData_();
    if (data) table_.PrepareSearches(*data);

    // The load can be aborted like the search; a close stays refused while it runs.
    host_.SetActionEnabled(ActionId::Abort, true);
    table_.LoadCustomerRows(settings_);
    if (flags.AbortRequested) {
      EndSteps(outcome.error);
      return outcome;
    }
    results_.Source().loaded = table_.LoadedSource();
    flags.RunStopped = false;

    host_.LogAdd("□変換データ読み込み中...");
    host_.ProcessMessages();
    if (data) {
      host_.LogReplaceLast("■変換データ読み込み完了");

      host_.LogAdd("□データ解析を開始します...");
      host_.LogAdd("□検索中...");
      host_.ProcessMessages();
      const Status read = ReadLines(*data);
      if (read) table_.FinishSearches();
      outcome.error = read.error();
    } else {
      outcome.error = data.error();
    }
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  EndSteps(outcome.error);
  return outcome;
}

Status ConversionRun::ReadLines(const std::vector<std::string>& lines) {
  RunFlags& flags = host_.Flags();
  bool collecting = false;
  std::string recordLine;
  std::size_t recordLineNumber = 0;
  std::vector<std::string> subRuleLines;
  std::size_t step = 0;

  std::size_t j = 1;
  while (j < lines.size()) {
    if (StopConfirmed(host_) || flags.RunStopped) break;

    const std::string_view trimmed = sjis::Trim(lines[j]);
    if (trimmed.empty() || trimmed.starts_with("//")) {
      ++j;
      continue;
    }
    if (!collecting) {
      recordLine = lines[j];
      recordLineNumber = j;
      if (Status shown = ShowProgress(SplitCommaText(recordLine), j, lines.size(), step); !shown) return shown;
      ++step;
      collecting = true;
      ++j;
    } else if (trimmed.front() == '#') {
      subRuleLines.push_back(lines[j]);
      ++j;
    } else {
      if (Status applied = ApplyOpenRecord(recordLine, recordLineNumber, subRuleLines); !applied) return applied;
      subRuleLines.clear();
      collecting = false;
    }
  }
  return {};
}

Status ConversionRun::ShowProgress(const std::vector<std::string>& fields, std::size_t line, std::size_t lineCount,
                                   std::size_t step) {
  if (fields.size() < 3) {
    return DataError("line " + std::to_string(line) + ": a record needs six fields, it has " + std::to_string(fields.size()));
  }
  host_.ShowRunPhase(RunPhase::Search, static_cast<long>(line), static_cast<long>(lineCount));
  static constexpr const char* kGlyphs[] = {"｜", "／", nullptr, "―", "＼"};
  const char* glyph = kGlyphs[step % 5];
  if (!glyph) return {};
  host_.ShowProgress(std::string(glyph) + "検索中...  ( " + std::to_string(line) + " / " + std::to_string(lineCount) + " ) " +
                     sjis::ToUtf8(RecordCaption(fields)));
  return {};
}

Status ConversionRun::ApplyOpenRecord(const std::string& recordLine, std::size_t recordLineNumber,
                                      const std::vector<std::string>& subRuleLines) {
  const auto parsed = ParseMergerRecord(SplitCommaText(recordLine), recordLineNumber);
  if (!parsed) return DataError(parsed.error());
  const MergerRecord& record = *parsed;

  std::vector<RowInput> found;
  if (DateInRange(record.EffectiveDate, settings_)) {
    const std::string prefecture = SearchWithoutPrefecture(record.Prefecture, settings_) ? std::string() : record.Prefecture;
    found = table_.FindRecordCandidates(record, prefecture);
  }

  std::vector<CandidateRow> candidates;
  candidates.reserve(found.size());
  for (const RowInput& row : found) {
    if (auto candidate = ApplyRecord(record, row)) candidates.push_back(std::move(*candidate));
  }
  if (const Status applied = ApplySubRules(subRuleLines, candidates); !applied) return DataError(applied.error());

  for (CandidateRow& row : candidates) {
    if (row.NewAddress == row.OldAddress && !row.Alternatives) continue;
    const RowKey lineIndex = row.LineIndex;
    if (const auto mark = UnchangeableMark(lineIndex, row.NewAddress)) {
      ListUnchanged(lineIndex, std::move(row), record, *mark);
      continue;
    }
    ConversionResult result;
    result.LineIndex = lineIndex;
    result.Name = std::move(row.Name);
    result.OldAddress = std::move(row.OldAddress);
    result.NewAddress = row.NewAddress;
    result.MergerDate = record.EffectiveDateText;
    result.Mark = MarkFor(row.Alternatives.has_value(), record.OldName1, result.OldAddress);
    result.Alternatives = std::move(row.Alternatives);
    result.OldName2 = record.OldName2;
    results_.Append(std::move(result));
    table_.StoreNewAddress(row.LineIndex, row.NewAddress);
  }
  host_.SetStatus(RowCountText(results_.Count()));
  return {};
}

// Marks every listed row whose address, as the run leaves it, starts no address of
// today's postal data, offers the addresses of today it may have meant as its
// alternatives, and names its line in the log. Only a line's last result is checked: the
// earlier ones show addresses that later records changed again.
void ConversionRun::CheckNewAddresses() {
  if (!loadPostal_ || results_.Count() == 0) return;
  const PostalCheckFile postal = loadPostal_();
  if (!postal) {
    host_.LogAdd("※郵便番号データを読めないため、新住所を確認していません: " + postal.error());
    return;
  }
  std::vector<std::size_t> marked;
  std::unordered_set<RowKey> lastSeen;
  for (std::size_t row = results_.Count(); row-- > 0;) {
    if (!lastSeen.insert(results_.LineIndexAt(row)).second) continue;
    const ConversionResult result = results_.At(row);
    if (LeftUnchanged(result.Mark)) continue;  // it keeps its old address and says why
    const PostalReview review = ReviewNewAddress(**postal, result.NewAddress, result.OldName2, result.Alternatives.has_value());
    if (review.check == PostalCheckResult::Current) continue;
    results_.MarkNotCurrent(row, review.check);
    results_.OfferTodaysAddresses(row, review.todaysAddresses);
    marked.push_back(row);
  }
  if (marked.empty()) return;
  // A broken list could mark every row; the list shows them all, the log the first ones.
  constexpr std::size_t kLoggedRows = 1000;
  for (std::size_t n = marked.size(); n-- > 0 && marked.size() - n <= kLoggedRows;) {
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

std::optional<ResultMark> ConversionRun::UnchangeableMark(RowKey lineIndex, const AddressParts& newAddress) const {
  if (table_.RowHasStandIns(lineIndex)) return ResultMark::rmNotShiftJis;
  for (const std::string& part : newAddress) {
    if (part.size() > kWorkTextBytes) return ResultMark::rmTooLong;
  }
  return std::nullopt;
}

void ConversionRun::ListUnchanged(RowKey lineIndex, CandidateRow row, const MergerRecord& record, ResultMark mark) {
  // One entry a row: its address stays as loaded, so later records would find it again.
  if (!leftUnchanged_.insert(lineIndex).second) return;
  ConversionResult result;
  result.LineIndex = lineIndex;
  result.Name = std::move(row.Name);
  result.OldAddress = row.OldAddress;
  result.NewAddress = std::move(row.OldAddress);
  result.MergerDate = record.EffectiveDateText;
  result.Mark = mark;
  results_.Append(std::move(result));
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
