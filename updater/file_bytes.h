#pragma once
// The text core's whole-file read for the updater's Qt paths and byte arrays.

#include <QByteArray>
#include <QString>

#include "install_journal/qt_result.h"

namespace tornel {

// The whole file at `path`, or the reason with the path when it cannot be read.
Result<QByteArray> ReadFileBytes(const QString& path);

}  // namespace tornel
