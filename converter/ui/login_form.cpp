/*
 * Asks for a database user name and password; the constructor builds, wires and places the whole
 * dialog. OK and Cancel only close it with their result: nothing checks the texts here, and
 * UserName and Password read the fields as they stand, even when empty or after Cancel.
 */
#include "ui/login_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace soranix {

TLoginForm::TLoginForm(QWidget* owner, const QString& userName) : QDialog(owner) {
  setObjectName(QStringLiteral("TLoginForm"));
  setWindowTitle(QStringLiteral("Firebird データベース・ログイン"));

  promptLabel = new QLabel(QStringLiteral("有効なユーザー名とパスワードを入力してください。"), this);
  promptLabel->setObjectName(QStringLiteral("Label3"));
  userNameEdit = new QLineEdit(userName, this);
  userNameEdit->setObjectName(QStringLiteral("Edit1"));
  userNameLabel = new QLabel(QStringLiteral("ユーザー名(&N)"), this);
  userNameLabel->setObjectName(QStringLiteral("Label1"));
  userNameLabel->setBuddy(userNameEdit);
  passwordEdit = new QLineEdit(this);
  passwordEdit->setObjectName(QStringLiteral("Edit2"));
  passwordEdit->setEchoMode(QLineEdit::Password);
  // Asks the input method to hide this text, not to store it and not to offer predictions from it.
  passwordEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  passwordLabel = new QLabel(QStringLiteral("パスワード(&P)"), this);
  passwordLabel->setObjectName(QStringLiteral("Label2"));
  passwordLabel->setBuddy(passwordEdit);
  // The echo character: "*" for every typed character.
  passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button1"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton->setObjectName(QStringLiteral("Button2"));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The box only arranges the buttons. Their clicks are already connected above, so connecting its
  // accepted and rejected signals too would handle each click twice.
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

  // The two fields sit indented under the prompt.
  auto* fields = new QFormLayout;
  fields->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0, 0, 0);
  fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  fields->addRow(userNameLabel, userNameEdit);
  fields->addRow(passwordLabel, passwordEdit);
  auto* layout = new QVBoxLayout(this);
  // Keeps the window at the size the layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(promptLabel);
  layout->addSpacing(fontMetrics().height());
  layout->addLayout(fields);
  layout->addSpacing(fontMetrics().height());
  layout->addWidget(buttons);
  // Each call places its second widget after its first, so the chain must be set in this order.
  setTabOrder(userNameEdit, passwordEdit);
  setTabOrder(passwordEdit, okButton);
  setTabOrder(okButton, cancelButton);

  // Centred on the screen: the main window may not be showing yet.
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Needs the final size from adjustSize. On a free area of 1920 x 1040 at (0, 0), a 300 x 200
    // dialog goes to (959 - 149, 519 - 99) = (810, 420).
    move(screen->availableGeometry().center() - rect().center());
  }
  // The name comes filled in from the caller, so typing starts at the password.
  passwordEdit->setFocus();
}

QString TLoginForm::UserName() const { return userNameEdit->text(); }
QString TLoginForm::Password() const { return passwordEdit->text(); }

}  // namespace soranix
