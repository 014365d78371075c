#include "update_run.h"

#include <QFile>
#include <QStringList>

#include "destination.h"
#include "installation.h"
#include "md5.h"
#include "settings/sjis.h"

namespace tornel {

namespace {

const QString kAbortedLog = QStringLiteral("操作を中断しました");
const QString kFetchFailed = QStringLiteral("ファイルの受信に失敗しました");
const QString kFetchAborted = QStringLiteral("ファイルの受信を中断しました");
const QString kInformationReceived = QStringLiteral("アップデート情報受信完了");

// Shift-JIS text from the network or the settings file, for the screen.
QString Screen(std::string_view sjis) { return QString::fromStdString(soranix::sjis::ToUtf8(sjis)); }

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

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

UpdateRun::UpdateRun(UpdaterPaths paths, TargetSettings target, UpdateView& view, QObject* parent)
    : QObject(parent), paths_(std::move(paths)), target_(std::move(target)), view_(view) {
  connect(&information_, &HttpClient::HostResolved, this, [this] { view_.LogReplaceLast(QStringLiteral("ホストが見つかりました")); });
  connect(&information_, &HttpClient::Connected, this, [this](const QString& host) {
    view_.LogReplaceLast(QStringLiteral("接続完了"));
    view_.LogAdd(QStringLiteral("ホストアドレス: ") + host);
    view_.LogAdd(QStringLiteral("受信中"));
  });
  connect(&information_, &HttpClient::DataReceived, this, &UpdateRun::ShowProgress);
  connect(&files_, &HttpClient::DataReceived, this, &UpdateRun::ShowProgress);
}

void UpdateRun::ShowProgress(qint64 received, qint64 total) {
  view_.SetProgress(received, total);
  view_.SetStatus(QString::number(received) + QStringLiteral(" / ") + QString::number(total) + QStringLiteral(" バイト 受信中..."));
  view_.ProcessMessages();
}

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
  view_.LogAdd(QStringLiteral("接続中..."));
  aborted_ = false;
  const auto result = information_.Get(address, paths_.InformationFile());
  if (result.outcome != HttpClient::Outcome::Success) return FetchEnded(result);

  view_.SetStatus(kInformationReceived);
  view_.LogReplaceLast(kInformationReceived);
  view_.ProcessMessages();
  QFile file(paths_.InformationFile());
  if (!file.open(QIODevice::ReadOnly)) return Stop(MessageIcon::Error, kFetchFailed);
  const QByteArray bytes = file.readAll();
  file.close();
  return RunInformation(SplitTextLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

RunEnd UpdateRun::RunInformation(const std::vector<std::string>& lines) {
  const int n = FileLineCount(lines);
  const NumberedFilesCleanup cleanup(paths_, n);
  switch (CheckUpdateInformation(lines, target_.programFile)) {
    case InformationCheck::Malformed:
      return Stop(MessageIcon::Error, QStringLiteral("アップデート情報が不正です"));
    case InformationCheck::OtherTarget:
      return Stop(MessageIcon::Warning, QStringLiteral("アップデート対象が異なります"));
    case InformationCheck::Accepted:
      break;
  }

  // Every destination is checked before anything is fetched: one bad name refuses the update.
  const auto files = FileLines(lines);
  std::vector<Destination> destinations;
  for (const auto& line : files) {
    const auto path = ResolveDestination(Native(paths_.Folder()), line.destination);
    if (!path) {
      const QString refused = QStringLiteral("アップデート情報の") + QString::number(line.number + 1) + QStringLiteral("行目の更新先が不正です: ") + Screen(line.destination);
      view_.LogAdd(refused);
      return Stop(MessageIcon::Error, refused);
    }
    destinations.push_back({&line, QFile::decodeName(QByteArray::fromStdString(path->string()))});
  }

  if (const RunEnd fetched = FetchPass(files, n); fetched != RunEnd::Succeeded) return fetched;
  if (const RunEnd replaced = ReplacePass(destinations); replaced != RunEnd::Succeeded) return replaced;

  view_.LogAdd(QStringLiteral("更新が終了しました"));
  view_.ShowMessage(MessageIcon::Information, Screen(target_.programName) + QStringLiteral("を起動します"));
  return RunEnd::Succeeded;
}

RunEnd UpdateRun::FetchPass(const std::vector<UpdateFileLine>& files, int n) {
  for (const auto& line : files) {
    // An abort that came between two fetches must not let the next one start.
    if (aborted_) return FetchEnded({HttpClient::Outcome::Failed, 0, QStringLiteral("aborted")});
    const QString address = Screen(line.address);
    view_.LogAdd(QStringLiteral("ファイル") + address + QStringLiteral("を受信中... (%1 / %2)").arg(line.number).arg(n));
    const QString temporary = paths_.NumberedFile(line.number);
    const auto result = files_.Get(address, temporary);
    if (result.outcome != HttpClient::Outcome::Success) return FetchEnded(result);
    view_.LogReplaceLast(QStringLiteral("ファイル") + address + QStringLiteral("を受信完了"));

    if (line.digest.empty()) continue;
    view_.LogAdd(QStringLiteral("ファイルを検査中... "));
    const auto digest = ComputeFileMD5(Native(temporary));
    if (!digest || MD5ToHex(*digest) != line.digest) return Stop(MessageIcon::Error, QStringLiteral("ファイルのハッシュ値が一致しません"));
    view_.LogReplaceLast(QStringLiteral("ファイルを検査中... OK"));
  }
  if (aborted_) return FetchEnded({HttpClient::Outcome::Failed, 0, QStringLiteral("aborted")});
  return RunEnd::Succeeded;
}

RunEnd UpdateRun::ReplacePass(const std::vector<Destination>& destinations) {
  Installation installation;
  QStringList paths;
  for (const auto& destination : destinations) paths << destination.path;
  QString failed;
  QString error;
  if (!installation.TakeBackups(paths, &failed, &error)) {
    return Stop(MessageIcon::Error, QStringLiteral("ファイル") + failed + QStringLiteral("の更新に失敗しました: ") + error +
                                        QStringLiteral("\nインストールされているファイルは更新前のままです"));
  }
  for (const auto& destination : destinations) {
    const QString name = Screen(destination.line->destination);
    const QString updating = QStringLiteral("ファイル") + name + QStringLiteral("を更新中... ");
    view_.LogAdd(updating);
    if (installation.Replace(paths_.NumberedFile(destination.line->number), destination.path, &error)) {
      view_.LogReplaceLast(updating + QStringLiteral("OK"));
      continue;
    }
    view_.LogReplaceLast(updating + QStringLiteral("失敗: ") + error);
    const auto notRestored = installation.RollBack();
    QString message = QStringLiteral("ファイル") + name + QStringLiteral("の更新に失敗しました: ") + error;
    if (notRestored.empty()) {
      view_.LogAdd(QStringLiteral("インストールされているファイルを更新前に戻しました"));
      message += QStringLiteral("\nインストールされているファイルは更新前のままです");
    } else {
      message += QStringLiteral("\n更新前に戻せなかったファイルがあります:");
      for (const auto& file : notRestored) {
        const QString line = file.destination + (file.copy.isEmpty() ? QString() : QStringLiteral(" (更新前のファイル: ") + file.copy + QStringLiteral(")"));
        view_.LogAdd(QStringLiteral("更新前に戻せませんでした: ") + line);
        message += QStringLiteral("\n") + line;
      }
    }
    return Stop(MessageIcon::Error, message);
  }
  return RunEnd::Succeeded;
}

}  // namespace tornel
