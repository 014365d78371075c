#include "ui/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace soranix::ui {

bool Desktop::testMode_ = false;
QStringList Desktop::opened_;
bool Desktop::openFails_ = false;

bool Desktop::Open(const QString& fileOrUrl) {
  if (testMode_) {
    opened_.append(fileOrUrl);
    return !openFails_;
  }
  const QUrl url = QFileInfo(fileOrUrl).isAbsolute() ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
  return QDesktopServices::openUrl(url);
}

bool Desktop::StartDetached(const QString& program) {
  // Started for real in tests too: they point it at a program of their own.
  return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

void Desktop::SetTestMode(bool on) { testMode_ = on; }
void Desktop::SetOpenFails(bool fails) { openFails_ = fails; }
const QStringList& Desktop::Opened() { return opened_; }
void Desktop::Clear() {
  opened_.clear();
  openFails_ = false;
}

}  // namespace soranix::ui
