#pragma once
// The login dialog of the work database: a user name and a password, the password shown
// as "*". The password leaves the dialog only through Password(); it is never logged.

#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

namespace soranix {

class TLoginForm : public QDialog {
  Q_OBJECT

 public:
  TLoginForm(QWidget* owner, const QString& userName);

  QString UserName() const;
  QString Password() const;

 private:
  QLabel* userNameLabel = nullptr;
  QLabel* passwordLabel = nullptr;
  QLabel* promptLabel = nullptr;
  QLineEdit* userNameEdit = nullptr;
  QLineEdit* passwordEdit = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
};

}  // namespace soranix
