#pragma once
// The start-up check's questions, asked with the login dialog and a message box.

#include <QWidget>

#include "db/work_database.h"
#include "ui/dialogs.h"

namespace soranix::ui {

class LoginDialogPrompt : public db::LoginPrompt {
 public:
  // `databasePath` is named in the message for a database that cannot be reached, which
  // speaks of the server or of the file as `mode` says.
  LoginDialogPrompt(QWidget* owner, Dialogs& dialogs, QString databasePath, db::EngineMode mode = db::EngineMode::Server)
      : owner_(owner), dialogs_(dialogs), databasePath_(std::move(databasePath)), mode_(mode) {}
  bool AskLogin(db::DatabaseLogin& login) override;
  void ShowServerUnreachable() override;
  void ShowDatabaseBusy(std::string_view text) override;

 private:
  QWidget* owner_;
  Dialogs& dialogs_;
  QString databasePath_;
  db::EngineMode mode_;
};

// The message for a work database that cannot be reached: what it is, why, and what to do.
// The embedded engine needs no server: there the file is missing or cannot be opened.
QString ServerUnreachableText(const QString& databasePath, db::EngineMode mode = db::EngineMode::Server);

}  // namespace soranix::ui
