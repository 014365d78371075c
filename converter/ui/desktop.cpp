/*
 * Launches a program with its own folder as the working directory.
 */
#include "ui/desktop.h"

#include <QFileInfo>
#include <QProcess>

namespace soranix::ui {

bool StartDetached(const QString& program) { return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath()); }

}  // namespace soranix::ui
