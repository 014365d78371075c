#include "ui/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace soranix::ui {

bool Desktop::testMode_ = false;
QStringList Desktop::opened_;

void Desktop::Open(const QString& fileOrUrl) {
  if (testMode_) {
    opened_.append(fileOrUrl);
    return;
  }
  const QUrl url = QFileInfo(fileOrUrl).isAbsolute() ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
  QDesktopServices::openUrl(url);  // like the shell's verb, a failure is the desktop's to show
}

bool Desktop::StartDetached(const QString& program) {
  // Started for real in tests too: they point it at a program of their own.
  return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

void Desktop::SetTestMode(bool on) { testMode_ = on; }
const QStringList& Desktop::Opened() { return opened_; }
void Desktop::Clear() { opened_.clear(); }

}  // namespace soranix::ui
