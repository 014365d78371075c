/*
 * Puts the work database's login question and its failure messages in front of the user, over one
 * owner window. The text for an unreachable database is composed by a free function from the path
 * and the engine mode, while the text for a busy one comes ready from the caller.
 */
#include "ui/login_prompt.h"

#include <QFileInfo>

#include "ui/login_form.h"
#include "ui/qt_text.h"

namespace soranix::ui {

// `login` goes in and out: its user name fills the form, and both fields are written back only
// after the dialog is accepted. On cancel it stays as it was.
bool LoginDialogPrompt::AskLogin(db::DatabaseLogin& login) {
  TLoginForm form(owner_, QString::fromStdString(login.UserName));
  if (form.exec() != QDialog::Accepted) return false;
  login.UserName = form.UserName().toStdString();
  login.Password = form.Password().toStdString();
  return true;
}

QString ServerUnreachableText(const QString& databasePath, db::EngineMode mode) {
  if (mode == db::EngineMode::Embedded && !QFileInfo::exists(databasePath)) {
    // %2 is the folder two levels above the file: for /src/data/work.fdb, %1 is that path and %2
    // is /src. Both go into one arg call, so a "%2" inside the path is not replaced.
    return QStringLiteral(
               "ソラニアの作業用データベースがありません。\n"
               "\n"
               "作業用データベース: %1\n"
               "\n"
               "・ソラニアを入れ直してください。\n"
               "・ソースからビルドしたときは、ソースのフォルダーで"
               "「bash scripts/firebird.sh create-db %2」を実行すると作れます"
               "（Firebird サーバーは要りません）。\n"
               "\n"
               "この問題が解決するまで、ソラニアは使用できません。")
        .arg(databasePath, QFileInfo(QFileInfo(databasePath).absolutePath()).absolutePath());
  }
  // The file was there a moment ago, so what remains is damage or missing rights.
  if (mode == db::EngineMode::Embedded) {
    return QStringLiteral(
               "ソラニアの作業用データベースを開けません。\n"
               "\n"
               "作業用データベース: %1\n"
               "\n"
               "ファイルが壊れているか、読み書きできないためです。"
               "ファイルの持ち主と権限を確かめるか、ソラニアを入れ直してください。\n"
               "わからないときは、このコンピューターの管理者に相談してください。\n"
               "\n"
               "この問題が解決するまで、ソラニアは使用できません。")
        .arg(databasePath);
  }
  // In server mode the file is not looked for, so the text has to name both causes.
  return QStringLiteral(
             "ソラニアの作業用データベースに接続できません。\n"
             "\n"
             "作業用データベース: %1\n"
             "\n"
             "このコンピューターで Firebird 3 のデータベースサーバーが動いていないか、"
             "作業用データベースのファイルがないか開けないためです。\n"
             "・サーバーを起動してください（Debian では「sudo systemctl start firebird3.0」）。\n"
             "・ファイルがないときは、ソラニアを入れ直してください。\n"
             "わからないときは、このコンピューターの管理者に相談してください。\n"
             "\n"
             "この問題が解決するまで、ソラニアは使用できません。")
      .arg(databasePath);
}

void LoginDialogPrompt::ShowServerUnreachable() {
  dialogs_.Show(owner_, MessageKind::Error, ServerUnreachableText(databasePath_, mode_));
}

}  // namespace soranix::ui

namespace soranix::ui {

// The database file is held by another program: its own message says which.
void LoginDialogPrompt::ShowDatabaseBusy(std::string_view text) { dialogs_.Show(owner_, MessageKind::Error, Utf8(text)); }

}  // namespace soranix::ui
