#include "ui/help_page.h"

#include <QDir>

#include "ui/desktop.h"
#include "ui/message_box.h"

namespace soranix::ui {

void ShowHelpPage(QWidget* parent, const QString& page) {
  if (Desktop::Open(page)) return;
  MessageBox::Show(parent, MessageKind::Information,
                   QStringLiteral("ヘルプを表示するブラウザーを起動できませんでした。\n"
                                  "ヘルプは次のファイルです。ブラウザーで開いてください。\n\n%1")
                       .arg(QDir::toNativeSeparators(page)));
}

}  // namespace soranix::ui
