/*
 * Checks the drag data step by step and the disk last, so a path that no longer exists also gives
 * an empty text.
 */
#include "ui/file_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace soranix::ui {

QString DroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace soranix::ui
