/*
 * Tries the browser through Dialogs first; a false result leads to a message with the path in the
 * system's own separators.
 */
#include "ui/help_page.h"

#include <QDir>

namespace soranix::ui {

void ShowHelpPage(Dialogs& dialogs, QWidget* parent, const QString& page) {
  if (dialogs.Open(page)) return;
  dialogs.Show(parent, MessageKind::Information,
               QStringLiteral("ヘルプを表示するブラウザーを起動できませんでした。\n"
                              "ヘルプは次のファイルです。ブラウザーで開いてください。\n\n%1")
                   .arg(QDir::toNativeSeparators(page)));
}

}  // namespace soranix::ui
