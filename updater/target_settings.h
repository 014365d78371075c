#pragma once
// The settings file beside the updater (tornel.ini): line 1 is the display name of the
// program to start after an update, line 2 its file name relative to the updater's folder.

#include <QString>
#include <string>

#include "install_journal/qt_result.h"
#include "install_journal/updater_paths.h"

namespace tornel {

struct TargetSettings {
  std::string programName;  // Shift-JIS
  std::string programFile;  // Shift-JIS; empty when the file has fewer than two lines
};

Result<TargetSettings> ReadTargetSettings(const QString& path);

// The program to start: the updater's folder followed by the program file.
QString ProgramPath(const UpdaterPaths& paths, const std::string& programFile);

// Starts the program with no arguments and does not wait for it.
Status LaunchProgram(const QString& path);

}  // namespace tornel
