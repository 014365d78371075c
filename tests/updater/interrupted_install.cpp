// Runs one update in the folder given and kills itself (SIGKILL, as kill -9 would) the moment
// the run shows a given log operation, so that a test can look at what a crash leaves.
//
//   interrupted_install FOLDER/tornel ADDRESS "add: ..." | "replace: ..."

#include <signal.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "test_support.h"
#include "text/sjis.h"
#include "update_run.h"

namespace {

class KillingView : public tornel::test::RecordingView {
 public:
  explicit KillingView(QString killAt) : killAt_(std::move(killAt)) {}
  void LogAdd(const QString& line) override {
    RecordingView::LogAdd(line);
    KillIfDue();
  }
  void LogReplaceLast(const QString& line) override {
    RecordingView::LogReplaceLast(line);
    KillIfDue();
  }

 private:
  void KillIfDue() const {
    if (operations.last() == killAt_) ::raise(SIGKILL);
  }
  QString killAt_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: interrupted_install FOLDER ADDRESS OPERATION\n");
    return 2;
  }
  KillingView view(args[3]);
  tornel::UpdateRun run(tornel::UpdaterPaths(args[1]), {soranix::sjis::Literal("ソラニア"), "soranix"}, view);
  run.Run(args[2]);
  std::fprintf(stderr, "interrupted_install: the run ended without reaching %s\n", qPrintable(args[3]));
  return 1;
}
