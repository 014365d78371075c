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
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace soranix
