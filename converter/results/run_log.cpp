/*
 * Turns the events of a load or an emptying into log lines and flag changes on the host. An
 * opening "□" line is later replaced by a "■" line through LogReplaceLast, so nothing else may add
 * a line in between. LoadFinished must follow LoadStarted, as only it resets the Loading flag and
 * the cursor.
 */
#include "results/run_log.h"

#include <string>

namespace soranix {

namespace {

constexpr std::string_view kLoadBegin = "□対象データの読み込み...";

}  // namespace

void RunLog::LoadStarted() {
  host_.SetBusyCursor(true);
  host_.Flags().Loading = true;
  host_.LogAdd(kLoadBegin);
  host_.Repaint();
}

void RunLog::RowsRead(long count) {
  host_.ShowProgress(std::string(kLoadBegin) + " " + std::to_string(count) + " 件");
  host_.ShowRunPhase(RunPhase::Load, count, 0);
}

void RunLog::RowsLoaded(LoadEnd how, bool anyAddress) {
  if (how == LoadEnd::Aborted) {
    host_.LogReplaceLast("■データの読み込みを中止しました");
    return;
  }
  host_.LogReplaceLast("■データの読み込み完了");
  // A wrong column gives no address to convert; say so rather than end in "0 件" alone.
  if (!anyAddress) host_.LogAdd("■住所欄に指定した列には、どの行にも住所がありません。「開く」で列の指定を確かめてください。");
  host_.LogAdd("■コンバートの準備が完了しました。");
}

void RunLog::LoadFinished() {
  host_.Flags().Loading = false;
  host_.SetBusyCursor(false);
}

bool StopConfirmed(UiHost& host) {
  // Comes before the flag is read, so that an abort command still waiting as input is seen in this
  // call.
  host.ProcessMessages();
  RunFlags& flags = host.Flags();
  if (!flags.AbortRequested) return false;
  if (host.ConfirmStop()) return true;
  // Without this, the next call would ask the same question again.
  flags.AbortRequested = false;
  return false;
}

void RunLog::ClearStarted() {
  host_.LogSetText("□終了処理を行っています...");
  host_.Repaint();
}

void RunLog::ClearCommitted() { host_.Repaint(); }

void RunLog::ClearEnded() { host_.LogReplaceLast("■終了処理が完了しました"); }

}  // namespace soranix
