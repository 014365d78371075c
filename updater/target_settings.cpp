#include "target_settings.h"

#include <QProcess>

#include "file_bytes.h"
#include "text/sjis.h"
#include "update_information.h"

namespace tornel {

TargetSettingsRead ReadTargetSettings(const QString& path) {
  TargetSettingsRead read;
  QByteArray bytes;
  if (!ReadFileBytes(path, &bytes, &read.error)) return read;
  const auto lines = SplitTextLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (lines.size() >= 2) read.settings = {lines[0], lines[1]};
  return read;
}

QString ProgramPath(const UpdaterPaths& paths, const std::string& programFile) {
  // In UTF-8 a byte 0x5C is a backslash of its own, so separators turn into "/" safely.
  QString relative = QString::fromStdString(soranix::sjis::ToUtf8(programFile));
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return paths.Folder() + relative;
}

bool LaunchProgram(const QString& path, QString* error) {
  QProcess process;
  process.setProgram(path);
  if (process.startDetached()) return true;
  if (error) *error = process.errorString();
  return false;
}

}  // namespace tornel
