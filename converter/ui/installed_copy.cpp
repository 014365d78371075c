/*
 * Decides from the folder's permissions whether an update could be written, and words the refusal
 * with a tidied native path. A missing folder, or a path to a file, counts as not replaceable.
 */
#include "ui/installed_copy.h"

#include <QDir>
#include <QFileInfo>

namespace soranix::ui {

bool UpdaterCanReplaceFiles(const QString& programFolder) {
  const QFileInfo folder(programFolder);
  return folder.isDir() && folder.isWritable();
}

QString PackageManagerUpdatesText(const QString& programFolder) {
  return QStringLiteral(
             "このソラニアのフォルダ (%1) には書き込めないため、ここからはアップデートできません。\n"
             "パッケージでインストールしたソラニアは、パッケージ管理 (apt など) でアップデートされます。"
             "新しい版が必要なときは、コンピューターの管理者にご相談ください。")
      .arg(QDir::toNativeSeparators(QDir::cleanPath(programFolder)));
}

}  // namespace soranix::ui
