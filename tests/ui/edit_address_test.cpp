// The address edit dialog and the login dialog, and the exact way back from the screen to
// Shift-JIS.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "results/results_list.h"
#include "support.h"
#include "text/sjis.h"
#include "ui/about_info_form.h"
#include "ui/edit_address_form.h"
#include "ui/login_form.h"
#include "ui/login_prompt.h"
#include "ui/sjis_edit.h"

using namespace soranix;

namespace {

// Gives the Shift-JIS bytes of a UTF-8 literal, so what the dialogs return can be compared byte
// for byte.
std::string Sjis(const char* utf8) { return sjis::Literal(utf8); }

// NEC row 13 "∵" (87 9A) and the NEC-selected IBM extension "髙" (EE E0): both come back
// from Unicode as other codes (81 E6, FB FC).
const std::string kNecBecause = "\x87\x9A";
const std::string kNecTaka = "\xEE\xE0";

// The boxes are numbered from 1, in the order of the three address texts. Callers use the result
// directly, so n must name an existing box.
QComboBox* Combo(QWidget* form, int n) { return form->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }

}  // namespace

// Qt Test runs the private slots as tests, once per row where a slot ending in _data supplies a
// table. The dialog tests build a form without a parent, drive it by clicks and keys and read back
// its result. Message boxes go through the shared uitest::Dialogs(): the answer is set beforehand
// and the history checked afterwards, and tests that count messages rely on the reset in init.
class EditAddressTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  // Each row gives the stored bytes, the text as edited on screen and the bytes to save.
  // Characters unchanged at the head or tail must keep their stored bytes, and only what lies
  // between them is encoded anew.
  void encodeEdited_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray because = QByteArray::fromStdString(kNecBecause);
    const QByteArray taka = QByteArray::fromStdString(kNecTaka);
    const QByteArray hashi = QByteArray::fromStdString(Sjis("橋"));
    const QByteArray ta = QByteArray::fromStdString(Sjis("田"));
    QTest::newRow("unchanged keeps NEC bytes") << (taka + hashi) << QStringLiteral("髙橋") << (taka + hashi);
    // The stored EE E0 reads as 髙, which still stands first in 髙田, so EE E0 stays and only 田 is
    // encoded.
    QTest::newRow("typed after keeps the head") << taka << QStringLiteral("髙田") << (taka + ta);
    QTest::newRow("typed before keeps the tail") << taka << QStringLiteral("田髙") << (ta + taka);
    QTest::newRow("middle replaced") << (because + hashi + because) << QStringLiteral("∵田∵") << (because + ta + because);
    QTest::newRow("all deleted") << (taka + hashi) << QString() << QByteArray();
    // The one 橋 left matches both the head and the tail of the original. It may be counted only
    // once, or the result would hold two.
    QTest::newRow("repeated characters") << (hashi + hashi) << QStringLiteral("橋") << hashi;
    QTest::newRow("from empty") << QByteArray() << QStringLiteral("新居町") << QByteArray::fromStdString(Sjis("新居町"));
    // A typed "∵" is a new character: it takes the standard code.
    QTest::newRow("typed duplicate gets standard code")
        << hashi << QStringLiteral("橋∵") << (hashi + QByteArray::fromStdString(Sjis("∵")));
  }
  void encodeEdited() {
    QFETCH(QByteArray, original);
    QFETCH(QString, edited);
    QFETCH(QByteArray, expected);
    QVERIFY(sjis::FromUtf8(sjis::ToUtf8(kNecTaka)) != kNecTaka);  // the premise: a round trip changes it
    const QByteArray utf8 = edited.toUtf8();
    const ui::EditedSjis result = ui::EncodeEdited(original.toStdString(), utf8.toStdString());
    QVERIFY2(result.ok(), result.refused.c_str());
    QCOMPARE(QByteArray::fromStdString(result.bytes), expected);
  }

  // 𠮷 (U+20BB7) has no code in code page 932 and takes two UTF-16 units, so the refusal has to
  // name the whole character. 野 and 家 can be encoded and must not be reported.
  void encodeEditedRefusesCharactersOutsideCodePage932() {
    const QByteArray typed = QStringLiteral("𠮷野家").toUtf8();
    const ui::EditedSjis result = ui::EncodeEdited(Sjis("吉野家"), typed.toStdString());
    QVERIFY(!result.ok());
    QCOMPARE(QString::fromStdString(result.refused), QStringLiteral("𠮷"));
  }

  void dialogListsChoicesAndKeepsBytes() {
    TEditAddressForm form(nullptr, uitest::Dialogs());
    QCOMPARE(form.windowTitle(), QStringLiteral("住所の編集"));
    ConversionResult row;
    row.NewAddress = {Sjis("静岡県湖西市"), kNecTaka + Sjis("橋"), Sjis("1")};
    // Each box offers the distinct values of its own field: A, A, B gives two entries in the
    // first, x, y, y starts with x in the second, and 1, 1, 2 puts 2 at index 1 in the third.
    row.Alternatives = std::vector<std::string>{Sjis("A,x,1"), Sjis("A,y,1"), Sjis("B,y,2")};
    form.SetChoices(AlternativeChoices(row));
    form.SetTexts(row.NewAddress);
    QCOMPARE(Combo(&form, 1)->count(), 2);
    QCOMPARE(Combo(&form, 1)->itemText(1), QStringLiteral("B"));
    QCOMPARE(Combo(&form, 2)->itemText(0), QStringLiteral("x"));
    QCOMPARE(Combo(&form, 3)->itemText(1), QStringLiteral("2"));
    QCOMPARE(Combo(&form, 2)->currentText(), QStringLiteral("髙橋"));

    uitest::Retype(Combo(&form, 1), QStringLiteral("静岡県湖西市新居町"));
    // Type adds to what is there while Retype replaces it, so the third box goes from 1 to 1２.
    uitest::Type(Combo(&form, 3), QStringLiteral("２"));
    uitest::OkButton(&form)->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.Texts()[0], Sjis("静岡県湖西市新居町"));
    QCOMPARE(form.Texts()[1], kNecTaka + Sjis("橋"));  // untouched: its own bytes
    QCOMPARE(form.Texts()[2], Sjis("1２"));
  }

  void dialogRefusesAnUnencodableCharacterAndStaysOpen() {
    TEditAddressForm form(nullptr, uitest::Dialogs());
    form.SetTexts({Sjis("吉野"), "", ""});
    // Shown without exec, so the test goes on and can see whether the refused OK left the window
    // open.
    form.show();
    uitest::Retype(Combo(&form, 1), QStringLiteral("𠮷野"));
    // The answer is set before the click because the warning comes up while the click is handled.
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    uitest::OkButton(&form)->click();
    QVERIFY(form.isVisible());
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(1));
    QVERIFY(uitest::Dialogs().History()[0].text.contains(QStringLiteral("𠮷")));
    QCOMPARE(uitest::Dialogs().History()[0].kind, ui::MessageKind::Warning);
  }

  void dialogCancelledByEscapeAfterTyping() {
    TEditAddressForm form(nullptr, uitest::Dialogs());
    form.SetTexts({Sjis("旧"), "", ""});
    // Set up before exec, which does not return until the dialog is closed; the callback acts from
    // inside its event loop.
    uitest::WhenModal<TEditAddressForm>([](TEditAddressForm* dialog) {
      uitest::Retype(Combo(dialog, 1), QStringLiteral("新しい住所"));
      // The key goes to the inner line edit, where the focus is while typing. Escape has to get
      // from there to the dialog and reject it.
      QTest::keyClick(Combo(dialog, 1)->lineEdit(), Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
  }

  void loginShowsUserAndMasksPassword() {
    TLoginForm form(nullptr, QStringLiteral("SYSDBA"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Firebird データベース・ログイン"));
    auto* user = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* password = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    QCOMPARE(user->text(), QStringLiteral("SYSDBA"));
    QVERIFY(password->text().isEmpty());
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    uitest::WhenModal<TLoginForm>([password](TLoginForm* dialog) {
      uitest::Type(password, QStringLiteral("secret"));
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(form.Password(), QStringLiteral("secret"));
    // The screen shows only the mask character.
    QVERIFY(!password->displayText().contains(QStringLiteral("secret")));
  }

  void loginPromptAsksAndReportsAnUnreachableServer() {
    ui::LoginDialogPrompt prompt(nullptr, uitest::Dialogs(), QStringLiteral("/srv/soranix/data/DAT.FDB"));
    // login goes in and comes out: its user name fills the dialog, and after OK it holds what was
    // typed. The old password is not put on screen.
    db::DatabaseLogin login{"SYSDBA", "old"};
    uitest::WhenModal<TLoginForm>([](TLoginForm* dialog) {
      QCOMPARE(dialog->UserName(), QStringLiteral("SYSDBA"));
      QVERIFY(dialog->Password().isEmpty());
      uitest::Retype(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("OPERATOR"));
      uitest::Type(dialog->findChild<QLineEdit*>(QStringLiteral("Edit2")), QStringLiteral("pw"));
      uitest::OkButton(dialog)->click();
    });
    QVERIFY(prompt.AskLogin(login));
    QCOMPARE(login.UserName, std::string("OPERATOR"));
    QCOMPARE(login.Password, std::string("pw"));

    uitest::WhenModal<TLoginForm>([](TLoginForm* dialog) { uitest::CancelButton(dialog)->click(); });
    // Cancel gives false and leaves login as it was, so the password is still pw from the first
    // call.
    QVERIFY(!prompt.AskLogin(login));
    QCOMPARE(login.Password, std::string("pw"));

    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    prompt.ShowServerUnreachable();
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Error);
    // It speaks of this program and this system, names the database, and says what to do.
    const QString text = uitest::Dialogs().History().back().text;
    QVERIFY(text.startsWith(QStringLiteral("ソラニアの作業用データベースに接続できません。")));
    QVERIFY(text.contains(QStringLiteral("作業用データベース: /srv/soranix/data/DAT.FDB")));
    QVERIFY(text.contains(QStringLiteral("sudo systemctl start firebird3.0")));
    for (const char* gone : {"Windows", "Wndows", "コントロールパネル", "1.0～2.0"})
      QVERIFY(!text.contains(QString::fromUtf8(gone)));
  }

  // What the message tells the user to do follows the engine: the embedded one needs no server.
  // Each small dialog laid out for the font in use: its controls apart and in full, OK the
  // default button, Tab in reading order.
  void dialogsKeepTheirArrangement_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::addColumn<QStringList>("together");
    QTest::newRow("address") << QStringLiteral("address")
                             << QStringList{QStringLiteral("ComboBox1"), QStringLiteral("ComboBox2"), QStringLiteral("ComboBox3"),
                                            QStringLiteral("Button1"), QStringLiteral("Button2")}
                             << QStringList{};
    QTest::newRow("login") << QStringLiteral("login")
                           << QStringList{QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("Button1"),
                                          QStringLiteral("Button2")}
                           << QStringList{};
    // The title's three layers make its raised look by lying one over the other.
    QTest::newRow("about") << QStringLiteral("about") << QStringList{QStringLiteral("Button4"), QStringLiteral("Button1")}
                           << QStringList{QStringLiteral("TitleLabel1"), QStringLiteral("TitleLabel2"),
                                          QStringLiteral("TitleLabel3")};
  }
  void dialogsKeepTheirArrangement() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, tabOrder);
    QFETCH(QStringList, together);
    std::unique_ptr<QDialog> form;
    if (dialog == QLatin1String("address")) form = std::make_unique<TEditAddressForm>(nullptr, uitest::Dialogs());
    if (dialog == QLatin1String("login")) form = std::make_unique<TLoginForm>(nullptr, QStringLiteral("SORANIX"));
    if (dialog == QLatin1String("about")) form = std::make_unique<TAboutInfoForm>(nullptr, QString(), uitest::Dialogs());
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->width() >= form->minimumSizeHint().width() && form->height() >= form->minimumSizeHint().height());
    const QString problems = uitest::LayoutProblems(form.get(), together);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QVERIFY(uitest::OkButton(form.get())->isDefault());
    QStringList walked;
    // The focus chain is a ring, so the walk ends when it comes back to the form.
    for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain()) {
      // Widgets not named in tabOrder, such as the inner parts of a combo box, are passed over, so
      // the comparison is about the presence and order of the listed controls.
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form.get()) && tabOrder.contains(w->objectName()))
        walked << w->objectName();
    }
    QCOMPARE(walked, tabOrder);
  }

  void unreachableDatabaseSaysWhatToDo_data() {
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("neverSays");
    QTest::newRow("server") << false << true << QStringLiteral("sudo systemctl start firebird3.0") << QString();
    // %1 stands for the program directory, which is known only when the test runs and is filled in
    // there.
    QTest::newRow("embedded, no file: how to make it")
        << true << false << QStringLiteral("「bash scripts/firebird.sh create-db %1」") << QStringLiteral("systemctl");
    QTest::newRow("embedded, a file that does not open")
        << true << true << QStringLiteral("ファイルの持ち主と権限を確かめる") << QStringLiteral("systemctl");
  }
  void unreachableDatabaseSaysWhatToDo() {
    QFETCH(bool, embedded);
    QFETCH(bool, fileThere);
    QFETCH(QString, says);
    QFETCH(QString, neverSays);
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("data")));
    const QString file = program.filePath(QStringLiteral("data/DAT.FDB"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file then exists but holds no database.
    if (fileThere) QFile(file).open(QIODevice::WriteOnly);
    // The two embedded rows differ only in whether the file exists, so the text has to depend on
    // what is on disk as well as on the mode.
    const QString text = ui::ServerUnreachableText(file, embedded ? db::EngineMode::Embedded : db::EngineMode::Server);
    QVERIFY2(text.contains(QStringLiteral("作業用データベース: ") + file), qPrintable(text));
    // The directory put in for %1 is the one above data: for X/data/DAT.FDB it is X.
    QVERIFY2(text.contains(says.arg(QDir(program.path()).absolutePath())), qPrintable(text));
    if (!neverSays.isEmpty()) QVERIFY2(!text.contains(neverSays), qPrintable(text));
  }
};

// Supplies main with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EditAddressTest)
#include "edit_address_test.moc"
