#include "ui/login_prompt.h"

#include "db/Login.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace soranix::ui {

bool LoginDialogPrompt::AskLogin(db::DatabaseLogin& login) {
  TLoginForm form(owner_, QString::fromStdString(login.UserName));
  if (form.exec() != QDialog::Accepted) return false;
  login.UserName = form.UserName().toStdString();
  login.Password = form.Password().toStdString();
  return true;
}

QString ServerUnreachableText() {
  return QStringLiteral(
      "データベースサーバーに接続できません\n"
      "WndowsのコントロールパネルからFirebirdを起動するか、\n"
      "Firebird 1.0～2.0がインストールされているか確認してください。\n"
      "\n"
      "この問題が解決するまでは、本製品は使用できません。");
}

void LoginDialogPrompt::ShowServerUnreachable() {
  MessageBox::Show(owner_, MessageKind::Error, ServerUnreachableText());
}

}  // namespace soranix::ui

namespace soranix::ui {

// The database file is held by another program: its own message says which.
void LoginDialogPrompt::ShowDatabaseBusy(std::string_view text) { MessageBox::Show(owner_, MessageKind::Error, Utf8(text)); }

}  // namespace soranix::ui
