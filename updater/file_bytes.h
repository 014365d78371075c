#pragma once
// The text core's whole-file read for the updater's Qt paths and byte arrays.

#include <QByteArray>
#include <QString>

namespace tornel {

// Reads the whole file at `path` into `bytes`. False when it cannot be read: `bytes` is then
// empty and `error` (when given) holds the reason with the path.
bool ReadFileBytes(const QString& path, QByteArray* bytes, QString* error = nullptr);

}  // namespace tornel
