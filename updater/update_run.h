#pragma once
// One update run, from the address the user entered to the installed files: fetch and
// check the update information, fetch and verify every listed file into the numbered
// temporary files, then install them all or none.

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "http_client.h"
#include "install_journal/installation.h"
#include "install_journal/updater_paths.h"
#include "target_settings.h"
#include "update_information.h"
#include "update_view.h"

namespace tornel {

enum class RunEnd {
  Succeeded,  // every file installed; the program is to be started
  Failed,
  Aborted,
};

class UpdateRun : public QObject {
  Q_OBJECT

 public:
  UpdateRun(UpdaterPaths paths, TargetSettings target, UpdateView& view, QObject* parent = nullptr);

  // Runs to the end, showing progress, messages and log lines on the view. The address is
  // used exactly as entered.
  RunEnd Run(const QString& address);
  // Ends the fetch in progress; the run then ends as aborted.
  void Abort();
  bool Running() const { return running_; }

  // Finishes or rolls back an install that a crash interrupted, and says so on the view.
  // The updater does this as it starts, before any run.
  InterruptedInstall::Outcome RecoverInterruptedInstall();

  // How long a silent server is waited for.
  void SetTimeout(int milliseconds);

  const UpdaterPaths& Paths() const { return paths_; }
  const TargetSettings& Target() const { return target_; }

 private:
  struct Destination {
    const UpdateFileLine* line;
    QString path;
  };

  RunEnd CheckSignature(const QString& address, const QByteArray& information);
  RunEnd RunInformation(const std::vector<std::string>& lines);
  RunEnd Refuse(int line, const QString& what, const QString& name);
  RunEnd FetchPass(const std::vector<UpdateFileLine>& files, int n);
  RunEnd ReplacePass(Installation& installation, const std::vector<Destination>& destinations);
  RunEnd RolledBack(Installation& installation, QString message);
  RunEnd FetchEnded(const HttpClient::Result& result);
  RunEnd Stop(MessageIcon icon, const QString& message);
  void ShowProgress(qint64 received, qint64 total);

  UpdaterPaths paths_;
  TargetSettings target_;
  UpdateView& view_;
  HttpClient information_;
  HttpClient files_;
  bool aborted_ = false;
  bool running_ = false;
};

}  // namespace tornel
