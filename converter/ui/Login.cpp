/*
 * Asks for a user name and password and leaves checking them to the caller. Both buttons only
 * close the dialog with accept or reject; the caller then reads the fields through UserName and
 * Password.
 */
#include "ui/Login.h"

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

  Label3 = new QLabel(QStringLiteral("有効なユーザー名とパスワードを入力してください。"), this);
  Label3->setGeometry(12, 16, 296, 14);
  Edit1 = new QLineEdit(userName, this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(136, 50, 145, 22);
  Label1 = new QLabel(QStringLiteral("ユーザー名(&N)"), this);
  Label1->setGeometry(32, 54, 100, 14);
  // The buddy makes Alt+N jump to the field, which is why the field is created before its label.
  Label1->setBuddy(Edit1);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setGeometry(136, 78, 145, 22);
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  Label2 = new QLabel(QStringLiteral("パスワード(&P)"), this);
  Label2->setGeometry(32, 82, 100, 14);
  Label2->setBuddy(Edit2);
  // The echo character: "*" for every typed character.
  Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(104, 128, 95, 23);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(208, 128, 95, 23);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  // Centred on the screen: the main window may not be showing yet.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Relies on the fixed size set above. On a 1920 x 1040 area at the origin, (959, 519) minus
    // (157, 81) puts the corner at (802, 438).
    move(screen->availableGeometry().center() - rect().center());
  }
  // The name field is already filled from userName, so typing starts at the password.
  Edit2->setFocus();
}

// Both getters return the text untrimmed, even after a cancel, so the dialog's result must be
// checked first.
QString TLoginForm::UserName() const { return Edit1->text(); }
QString TLoginForm::Password() const { return Edit2->text(); }

}  // namespace soranix
