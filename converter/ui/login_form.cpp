#include "ui/login_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace soranix {

TLoginForm::TLoginForm(QWidget* owner, const QString& userName) : QDialog(owner) {
  setObjectName(QStringLiteral("TLoginForm"));
  setWindowTitle(QStringLiteral("Firebird データベース・ログイン"));
  setFixedSize(316, 164);

  promptLabel = new QLabel(QStringLiteral("有効なユーザー名とパスワードを入力してください。"), this);
  promptLabel->setObjectName(QStringLiteral("Label3"));
  promptLabel->setGeometry(12, 16, 296, 14);
  userNameEdit = new QLineEdit(userName, this);
  userNameEdit->setObjectName(QStringLiteral("Edit1"));
  userNameEdit->setGeometry(136, 50, 145, 22);
  userNameLabel = new QLabel(QStringLiteral("ユーザー名(&N)"), this);
  userNameLabel->setObjectName(QStringLiteral("Label1"));
  userNameLabel->setGeometry(32, 54, 100, 14);
  userNameLabel->setBuddy(userNameEdit);
  passwordEdit = new QLineEdit(this);
  passwordEdit->setObjectName(QStringLiteral("Edit2"));
  passwordEdit->setGeometry(136, 78, 145, 22);
  passwordEdit->setEchoMode(QLineEdit::Password);
  passwordEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  passwordLabel = new QLabel(QStringLiteral("パスワード(&P)"), this);
  passwordLabel->setObjectName(QStringLiteral("Label2"));
  passwordLabel->setGeometry(32, 82, 100, 14);
  passwordLabel->setBuddy(passwordEdit);
  // The echo character: "*" for every typed character.
  passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button1"));
  okButton->setGeometry(104, 128, 95, 23);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton->setObjectName(QStringLiteral("Button2"));
  cancelButton->setGeometry(208, 128, 95, 23);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Centred on the screen: the main window may not be showing yet.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  passwordEdit->setFocus();
}

QString TLoginForm::UserName() const { return userNameEdit->text(); }
QString TLoginForm::Password() const { return passwordEdit->text(); }

}  // namespace soranix
