#pragma once
// The start-up check's questions, asked with the login dialog and a message box.

#include <QWidget>

#include "db/work_database.h"

namespace soranix::ui {

class LoginDialogPrompt : public db::LoginPrompt {
 public:
  // `databasePath` is named in the message for a database that cannot be reached.
  LoginDialogPrompt(QWidget* owner, QString databasePath) : owner_(owner), databasePath_(std::move(databasePath)) {}
  bool AskLogin(db::DatabaseLogin& login) override;
  void ShowServerUnreachable() override;
  void ShowDatabaseBusy(std::string_view text) override;

 private:
  QWidget* owner_;
  QString databasePath_;
};

// The message for a work database that cannot be reached: what it is, why, and what to do.
QString ServerUnreachableText(const QString& databasePath);

}  // namespace soranix::ui
