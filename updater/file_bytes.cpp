/*
 * Hands a Qt path to the text core's std::string reader and turns the bytes, or the error text,
 * back into Qt types.
 */
#include "file_bytes.h"

#include <QFile>

#include "text/file_read.h"

namespace tornel {

Result<QByteArray> ReadFileBytes(const QString& path) {
  const soranix::Result<std::string> read = soranix::ReadWholeFile(QFile::encodeName(path).toStdString());
  if (!read) return Failure{QString::fromLocal8Bit(QByteArray::fromStdString(read.error()))};
  return QByteArray::fromStdString(*read);
}

}  // namespace tornel
