#pragma once
// A copy of the program that its user cannot change: the Debian package puts the programs in
// a folder that belongs to root, and only the package manager updates them there.

#include <QString>

namespace soranix::ui {

// Whether tornel may replace the files in the program's folder: false when the user cannot
// write that folder.
bool UpdaterCanReplaceFiles(const QString& programFolder);

// What the update item says instead of starting tornel on such a copy.
QString PackageManagerUpdatesText(const QString& programFolder);

}  // namespace soranix::ui
