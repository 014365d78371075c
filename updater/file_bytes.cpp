#include "file_bytes.h"

#include <QFile>

#include "text/file_read.h"

namespace tornel {

bool ReadFileBytes(const QString& path, QByteArray* bytes, QString* error) {
  std::string read;
  const std::string failure = soranix::ReadWholeFile(QFile::encodeName(path).toStdString(), read);
  *bytes = QByteArray::fromStdString(read);
  if (failure.empty()) return true;
  if (error != nullptr) *error = QString::fromLocal8Bit(QByteArray::fromStdString(failure));
  return false;
}

}  // namespace tornel
