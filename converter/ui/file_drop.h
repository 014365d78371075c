#pragma once
// A file dragged onto the main window: what it may open.

#include <QString>

class QMimeData;

namespace soranix::ui {

// The path of the one local, regular file that `mime` carries; empty for anything else
// (several files, a folder, a web address, text).
QString DroppedFile(const QMimeData* mime);

}  // namespace soranix::ui
