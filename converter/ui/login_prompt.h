#pragma once
// The start-up check's questions, asked with the login dialog and a message box.

#include <QWidget>

#include "db/work_database.h"

namespace soranix::ui {

class LoginDialogPrompt : public db::LoginPrompt {
 public:
  explicit LoginDialogPrompt(QWidget* owner) : owner_(owner) {}
  bool AskLogin(db::DatabaseLogin& login) override;
  void ShowServerUnreachable() override;
  void ShowDatabaseBusy(std::string_view text) override;

 private:
  QWidget* owner_;
};

// The message for a database server that cannot be reached.
QString ServerUnreachableText();

}  // namespace soranix::ui
