/*
 * Carries out one update from the entered address to the replaced files. Run settles an
 * interrupted install first, then fetches the information, checks its signature and hands its
 * lines to RunInformation, which validates the file lines, downloads the files and only then
 * replaces installed ones. Once a run is under way, failures end in Stop, which shows and logs
 * them. A failed replacement or commit rolls back the files already replaced. Temporary files are
 * named by line number, and that number ties an entry, its download and its destination together.
 * Abort sets aborted_, which the fetching steps read.
 */
#include "update_run.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <filesystem>
#include <set>
#include <system_error>

#include "destination.h"
#include "file_bytes.h"
#include "install_journal/installation.h"
#include "md5.h"
#include "signature.h"
#include "text/sjis.h"

namespace tornel {

namespace {

const QString kAbortedLog = QStringLiteral("操作を中断しました");
const QString kFetchFailed = QStringLiteral("ファイルの受信に失敗しました");
const QString kFetchAborted = QStringLiteral("ファイルの受信を中断しました");
const QString kInformationReceived = QStringLiteral("アップデート情報受信完了");
const QString kMalformed = QStringLiteral("アップデート情報が不正です");
const QString kCheckingSignature = QStringLiteral("署名を検査中... ");

// Shift-JIS text from the network or the settings file, for the screen.
QString Screen(std::string_view sjis) { return QString::fromStdString(soranix::sjis::ToUtf8(sjis)); }

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Resolves links and dots, even where the last parts do not exist yet, so that spellings differing
// only in these compare equal. On an error the result is empty.
std::string Canonical(const QString& path) {
  std::error_code error;
  return std::filesystem::weakly_canonical(Native(path), error).string();
}

// Deletes the numbered temporary files 1 to n when the run ends, however it ends.
class NumberedFilesCleanup {
 public:
  NumberedFilesCleanup(const UpdaterPaths& paths, int n) : paths_(paths), n_(n) {}
  ~NumberedFilesCleanup() {
    for (int k = 1; k <= n_; ++k) QFile::remove(paths_.NumberedFile(k));  // a file that is not there is fine
  }
  NumberedFilesCleanup(const NumberedFilesCleanup&) = delete;
  NumberedFilesCleanup& operator=(const NumberedFilesCleanup&) = delete;

 private:
  const UpdaterPaths& paths_;
  int n_;
};

// Holds the flag true for one scope and clears it on every way out of Run, early returns included.
class RunningScope {
 public:
  explicit RunningScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningScope() { flag_ = false; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// Both clients report progress, but only the information client writes connection steps to the
// log; file downloads have their own lines in FetchPass.
UpdateRun::UpdateRun(UpdaterPaths paths, TargetSettings target, UpdateView& view, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), target_(std::move(target)), view_(view) {
  connect(&information_, &HttpClient::HostResolved, this,
          [this] { view_.LogReplaceLast(QStringLiteral("ホストが見つかりました")); });
  connect(&information_, &HttpClient::Connected, this, [this](const QString& host) {
    view_.LogReplaceLast(QStringLiteral("接続完了"));
    view_.LogAdd(QStringLiteral("ホストアドレス: ") + host);
    view_.LogAdd(QStringLiteral("受信中"));
  });
  connect(&information_, &HttpClient::DataReceived, this, &UpdateRun::ShowProgress);
  connect(&files_, &HttpClient::DataReceived, this, &UpdateRun::ShowProgress);
}

// Pumping events here is what lets an Abort click or a close request arrive during a transfer.
void UpdateRun::ShowProgress(qint64 received, qint64 total) {
  view_.SetProgress(received, total);
  view_.SetStatus(QString::number(received) + QStringLiteral(" / ") + QString::number(total) + QStringLiteral(" バイト 受信中..."));
  view_.ProcessMessages();
}

void UpdateRun::SetTimeout(int milliseconds) {
  information_.SetTimeout(milliseconds);
  files_.SetTimeout(milliseconds);
}

// Only Failed leaves the switch: it lists each file that was not put back together with its copy,
// which the user may need. None and Busy say nothing, so the caller has to report Busy where it
// matters.
InterruptedInstall::Outcome UpdateRun::RecoverInterruptedInstall() {
  const InterruptedInstall found = FinishInterruptedInstall(paths_.JournalFile());
  switch (found.outcome) {
    case InterruptedInstall::Outcome::None:
    case InterruptedInstall::Outcome::Busy:
      return found.outcome;
    case InterruptedInstall::Outcome::RolledBack:
      view_.LogAdd(QStringLiteral("中断された更新を取り消し、ファイルを更新前に戻しました"));
      return found.outcome;
    case InterruptedInstall::Outcome::Finished:
      view_.LogAdd(QStringLiteral("中断された更新の後片付けを終えました"));
      return found.outcome;
    case InterruptedInstall::Outcome::Failed:
      break;
  }
  QString message = QStringLiteral("中断された更新を元に戻せませんでした");
  if (!found.error.isEmpty()) message += QStringLiteral(": ") + found.error;
  for (const auto& file : found.notRestored)
    message += QStringLiteral("\n") + file.destination + QStringLiteral(" (更新前のファイル: ") + file.copy + QStringLiteral(")");
  view_.LogAdd(message);
  view_.ShowMessage(MessageIcon::Error, message);
  return found.outcome;
}

// The flag is set before the clients are stopped, so that FetchEnded can tell the failure from a
// network error. It also covers the time between two fetches, when no client is active.
void UpdateRun::Abort() {
  aborted_ = true;
  information_.Abort();
  files_.Abort();
}

RunEnd UpdateRun::Stop(MessageIcon icon, const QString& message) {
  view_.ShowMessage(icon, message);
  view_.LogAdd(kAbortedLog);
  return RunEnd::Failed;
}

// Only Failed together with the flag counts as aborted; an error status stays a failed fetch even
// after an abort. Stop's own return value is dropped in the aborted case, because it is always
// Failed.
RunEnd UpdateRun::FetchEnded(const HttpClient::Result& result) {
  if (result.outcome == HttpClient::Outcome::Failed && aborted_) {
    Stop(MessageIcon::Information, kFetchAborted);
    return RunEnd::Aborted;
  }
  return Stop(MessageIcon::Error, kFetchFailed);
}

RunEnd UpdateRun::Run(const QString& address) {
  if (running_) return RunEnd::Failed;
  const RunningScope running(running_);
  // A journal that the start could not settle still holds the only copies of files that
  // were replaced: a new install must not take its place.
  if (QFileInfo::exists(paths_.JournalFile())) {
    if (RecoverInterruptedInstall() == InterruptedInstall::Outcome::Busy) {
      return Stop(MessageIcon::Error, QStringLiteral("ほかのアップデートを実行中のため、アップデートできません"));
    }
    // The journal file itself decides, not the outcome: as long as it exists, the update is
    // refused.
    if (QFileInfo::exists(paths_.JournalFile())) {
      return Stop(MessageIcon::Error,
                  QStringLiteral("中断された更新を元に戻せていないため、アップデートできません: ") + paths_.JournalFile());
    }
  }
  view_.LogAdd(QStringLiteral("接続中..."));
  aborted_ = false;
  const auto result = information_.Get(address, paths_.InformationFile());
  if (result.outcome != HttpClient::Outcome::Success) return FetchEnded(result);

  view_.SetStatus(kInformationReceived);
  view_.LogReplaceLast(kInformationReceived);
  view_.ProcessMessages();
  // Read once: the bytes whose signature is checked are the very bytes that are parsed afterwards,
  // whatever happens to the file.
  const Result<QByteArray> bytes = ReadFileBytes(paths_.InformationFile());
  if (!bytes) return Stop(MessageIcon::Error, kFetchFailed);
  if (const RunEnd signature = CheckSignature(address, *bytes); signature != RunEnd::Succeeded) return signature;
  return RunInformation(SplitTextLines(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()))));
}

// With a public key beside the updater, the information counts only with a valid signature,
// fetched from the information's address followed by ".sig".
RunEnd UpdateRun::CheckSignature(const QString& address, const QByteArray& information) {
  if (!QFileInfo::exists(paths_.PublicKeyFile())) return RunEnd::Succeeded;
  const Result<QByteArray> key = ReadFileBytes(paths_.PublicKeyFile());
  // A key file that is present but unusable refuses the update; only a missing one skips the
  // check.
  if (!key || !CheckPublicKey(*key)) {
    return Stop(MessageIcon::Error,
                QStringLiteral("公開鍵 %1 を読み込めません。アップデートできません").arg(paths_.PublicKeyFile()));
  }
  view_.LogAdd(kCheckingSignature);
  const auto result = information_.Get(address + QStringLiteral(".sig"), paths_.SignatureFile());
  // An error status means the server answered without a signature, which gets a message of its
  // own; a lost connection or an abort goes to FetchEnded.
  if (result.outcome == HttpClient::Outcome::ErrorStatus)
    return Stop(MessageIcon::Error, QStringLiteral("アップデート情報に署名がありません。アップデートできません"));
  if (result.outcome != HttpClient::Outcome::Success) return FetchEnded(result);
  const Result<QByteArray> signature = ReadFileBytes(paths_.SignatureFile());
  QFile::remove(paths_.SignatureFile());
  if (!signature || !VerifySignature(*key, information, *signature)) {
    return Stop(MessageIcon::Error,
                QStringLiteral("アップデート情報の署名が正しくありません。改ざんされた可能性があるため、アップデートできません"));
  }
  view_.LogReplaceLast(kCheckingSignature + QStringLiteral("OK"));
  return RunEnd::Succeeded;
}

RunEnd UpdateRun::Refuse(int line, const QString& what, const QString& name) {
  const QString refused = QStringLiteral("アップデート情報の") + QString::number(line + 1) + QStringLiteral("行目の") + what + name;
  view_.LogAdd(refused);
  return Stop(MessageIcon::Error, refused);
}

RunEnd UpdateRun::RunInformation(const std::vector<std::string>& lines) {
  const int n = FileLineCount(lines);
  // Declared before the Installation and so destroyed after it, on every return from here on.
  const NumberedFilesCleanup cleanup(paths_, n);
  const InformationVerdict verdict = CheckUpdateInformation(lines, target_.programFile);
  switch (verdict.check) {
    case InformationCheck::Malformed:
      return Stop(MessageIcon::Error, kMalformed);
    case InformationCheck::Undecodable:
      return Stop(MessageIcon::Error,
                  kMalformed + QStringLiteral("\n%1行目に Shift-JIS として読めない文字があります").arg(verdict.line + 1));
    case InformationCheck::Incomplete:
      return Stop(MessageIcon::Error,
                  kMalformed + QStringLiteral("\n終わりの行 (以上) がありません。途中までしか受信できていない可能性があります"));
    case InformationCheck::OtherTarget:
      return Stop(MessageIcon::Warning, QStringLiteral("アップデート対象が異なります"));
    case InformationCheck::Accepted:
      break;
  }

  // Every line is checked before anything is fetched: one bad line refuses the update. No
  // destination may be one of the updater's own files or the copies of an install.
  std::set<std::string> ownFiles;
  for (const QString& own : paths_.OwnFiles(n)) ownFiles.insert(Canonical(own));
  const auto files = FileLines(lines);
  std::set<std::string> taken;
  std::vector<Destination> destinations;
  for (const auto& line : files) {
    const auto path = ResolveDestination(Native(paths_.Folder()), line.destination);
    const QString destination = path ? QFile::decodeName(QByteArray::fromStdString(path->string())) : QString();
    if (!path || ownFiles.count(Canonical(destination)) > 0 || IsInstallationCopyName(destination)) {
      return Refuse(line.number, QStringLiteral("更新先が不正です: "), Screen(line.destination));
    }
    if (line.digest.empty())
      return Refuse(line.number, QStringLiteral("ファイルにハッシュ値がありません: "), Screen(line.destination));
    if (!taken.insert(Canonical(destination)).second)
      return Refuse(line.number, QStringLiteral("更新先が前の行と重複しています: "), Screen(line.destination));
    // Keeps a pointer into files, which must not change or go away before ReplacePass has
    // finished.
    destinations.push_back({&line, destination});
  }

  Installation installation(paths_.JournalFile());
  std::vector<QString> temporaries;
  for (int k = 1; k <= n; ++k) temporaries.push_back(paths_.NumberedFile(k));
  if (const Status begun = installation.Begin(std::move(temporaries)); !begun) {
    return Stop(MessageIcon::Error, QStringLiteral("更新の記録を始められません: ") + begun.error());
  }
  // No installed file has been touched up to here, so a failed fetch returns without a rollback.
  if (const RunEnd fetched = FetchPass(files, n); fetched != RunEnd::Succeeded) return fetched;
  if (const RunEnd replaced = ReplacePass(installation, destinations); replaced != RunEnd::Succeeded) return replaced;

  view_.LogAdd(QStringLiteral("更新が終了しました"));
  view_.ShowMessage(MessageIcon::Information, Screen(target_.programName) + QStringLiteral("を起動します"));
  return RunEnd::Succeeded;
}

RunEnd UpdateRun::FetchPass(const std::vector<UpdateFileLine>& files, int n) {
  for (const auto& line : files) {
    // An abort that came between two fetches must not let the next one start.
    if (aborted_) return FetchEnded({HttpClient::Outcome::Failed, 0, QStringLiteral("aborted")});
    const QString address = Screen(line.address);
    // arg applies to the last literal alone, so a percent sign in the address is left as it is.
    // The total counts the closing line too: two files log 1 / 3 and 2 / 3.
    view_.LogAdd(QStringLiteral("ファイル") + address + QStringLiteral("を受信中... (%1 / %2)").arg(line.number).arg(n));
    const QString temporary = paths_.NumberedFile(line.number);
    const auto result = files_.Get(address, temporary);
    if (result.outcome != HttpClient::Outcome::Success) return FetchEnded(result);
    view_.LogReplaceLast(QStringLiteral("ファイル") + address + QStringLiteral("を受信完了"));

    if (line.digest.empty()) continue;
    view_.LogAdd(QStringLiteral("ファイルを検査中... "));
    const auto digest = ComputeFileMD5(Native(temporary));
    // The text must match exactly, so the digest has to use the same letter case as MD5ToHex
    // writes.
    if (!digest || MD5ToHex(*digest) != line.digest)
      return Stop(MessageIcon::Error, QStringLiteral("ファイルのハッシュ値が一致しません"));
    view_.LogReplaceLast(QStringLiteral("ファイルを検査中... OK"));
  }
  // The last point at which an abort counts: it catches one that came after the final fetch had
  // succeeded, and ReplacePass does not look at the flag.
  if (aborted_) return FetchEnded({HttpClient::Outcome::Failed, 0, QStringLiteral("aborted")});
  return RunEnd::Succeeded;
}

RunEnd UpdateRun::ReplacePass(Installation& installation, const std::vector<Destination>& destinations) {
  std::vector<InstallFile> files;
  // The order must stay the same in both lists, because Replace is called with the index into
  // destinations.
  for (const auto& destination : destinations) files.push_back({paths_.NumberedFile(destination.line->number), destination.path});
  QString failed;
  // Prepare comes before the first Replace, so its failure needs no rollback and the message can
  // say that nothing was changed.
  if (const Status prepared = installation.Prepare(files, &failed); !prepared) {
    return Stop(MessageIcon::Error, QStringLiteral("ファイル") + failed + QStringLiteral("の更新に失敗しました: ") +
                                        prepared.error() + QStringLiteral("\nインストールされているファイルは更新前のままです"));
  }
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const QString name = Screen(destinations[i].line->destination);
    const QString updating = QStringLiteral("ファイル") + name + QStringLiteral("を更新中... ");
    view_.LogAdd(updating);
    const Status replaced = installation.Replace(i);
    if (replaced) {
      view_.LogReplaceLast(updating + QStringLiteral("OK"));
      continue;
    }
    view_.LogReplaceLast(updating + QStringLiteral("失敗: ") + replaced.error());
    // The first failure ends the pass and asks for a rollback of the files replaced before it.
    return RolledBack(installation,
                      QStringLiteral("ファイル") + name + QStringLiteral("の更新に失敗しました: ") + replaced.error());
  }
  // A failed commit is treated like a failed replacement, though every file is already in place.
  if (const Status committed = installation.Commit(); !committed) {
    return RolledBack(installation, QStringLiteral("更新の記録に失敗しました: ") + committed.error());
  }
  return RunEnd::Succeeded;
}

// Takes the message by value and extends it with what the rollback achieved, so the user gets
// cause and result in one box. A file without a saved copy is listed by its destination alone.
RunEnd UpdateRun::RolledBack(Installation& installation, QString message) {
  const auto notRestored = installation.RollBack();
  if (notRestored.empty()) {
    view_.LogAdd(QStringLiteral("インストールされているファイルを更新前に戻しました"));
    message += QStringLiteral("\nインストールされているファイルは更新前のままです");
  } else {
    message += QStringLiteral("\n更新前に戻せなかったファイルがあります (次の起動でもう一度戻します):");
    for (const auto& file : notRestored) {
      const QString line =
          file.destination +
          (file.copy.isEmpty() ? QString() : QStringLiteral(" (更新前のファイル: ") + file.copy + QStringLiteral(")"));
      view_.LogAdd(QStringLiteral("更新前に戻せませんでした: ") + line);
      message += QStringLiteral("\n") + line;
    }
  }
  return Stop(MessageIcon::Error, message);
}

}  // namespace tornel
