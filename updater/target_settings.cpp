/*
 * Reads the settings file and turns its second line into a path that is started as a detached
 * process. The strings stay Shift-JIS until ProgramPath decodes the file name.
 */
#include "target_settings.h"

#include <QProcess>

#include "file_bytes.h"
#include "text/sjis.h"
#include "update_information.h"

namespace tornel {

Result<TargetSettings> ReadTargetSettings(const QString& path) {
  const Result<QByteArray> bytes = ReadFileBytes(path);
  if (!bytes) return Failure{bytes.error()};
  const auto lines = SplitTextLines(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
  // A file of one line or none is not a failure: it gives two empty strings, and a lone display
  // name is dropped.
  if (lines.size() >= 2) return TargetSettings{lines[0], lines[1]};
  return TargetSettings{};
}

QString ProgramPath(const UpdaterPaths& paths, const std::string& programFile) {
  // In UTF-8 a byte 0x5C is a backslash of its own, so separators turn into "/" safely.
  QString relative = QString::fromStdString(soranix::sjis::ToUtf8(programFile));
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return paths.Folder() + relative;
}

Status LaunchProgram(const QString& path) {
  QProcess process;
  process.setProgram(path);
  if (process.startDetached()) return {};
  return Failure{process.errorString()};
}

}  // namespace tornel
