// The import settings dialog: preview, column roles, prefectures, acceptance.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "support.h"
#include "text/sjis.h"
#include "ui/edit_file_form.h"

using namespace soranix;

namespace {

// Stops the run and names the control when the dialog has none of that type and name, so callers
// can use the pointer without a null check.
template <class T>
T* Find(QWidget* form, const char* name) {
  T* child = form->findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no control %s", name);
  return child;
}

QTableWidget* Preview(QWidget* form) { return Find<QTableWidget>(form, "ListView1"); }

// Gives a column a role through its header and the role menu, as the user does.
void GiveRole(TEditFileForm* form, int column, const char* item) {
  // Emitting the signal stands in for a click on the header. It comes first because it picks the
  // column that the menu action then applies to.
  Preview(form)->horizontalHeader()->sectionClicked(column);
  form->findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

}  // namespace

// Most of these tests write a small file into dir_, open it in the dialog through Browse, act on
// the controls and compare what is shown. The forms share settings_: a form reads it when built
// and writes it when OK is accepted, so a second form built on the same object shows whether the
// choices were kept. init restores the defaults before each test and data row, so a test changes
// settings_ after that and before it builds the form.
class EditFileTest : public QObject {
  Q_OBJECT

 private:
  // Lasts as long as the test object and is removed with its files at the end. Rows of one test
  // reuse a file name, and each write replaces the earlier content.
  QTemporaryDir dir_;
  ImportSettings settings_;

  // Takes UTF-8 and stores Shift-JIS, so tests that need other bytes write the file themselves.
  std::string WriteFile(const char* name, const std::string& utf8) {
    const std::string path = dir_.filePath(QString::fromLatin1(name)).toStdString();
    // Binary mode keeps \n and \r\n as given, on Windows too. The temporary stream closes at the
    // end of the statement, so the content is written out before the dialog reads it.
    std::ofstream(path, std::ios::binary) << sjis::Literal(utf8);
    return path;
  }
  // Opens the dialog on `path` through "参照(&Q)...".
  static void Browse(TEditFileForm& form, const std::string& path) {
    uitest::Dialogs().SetNextFileName(QString::fromStdString(path));
    Find<QPushButton>(&form, "Button4")->click();
  }

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() {
    uitest::Reset();
    // A fixed date in place of today's makes the end of the default range known: 2024-05-01.
    settings_ = DefaultImportSettings(Date{2024, 5, 1});
  }
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  void firstOpeningShowsTheDefaults() {
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    QCOMPARE(form.windowTitle(), QStringLiteral("更新対象ファイル設定"));
    QVERIFY(Find<QCheckBox>(&form, "CheckBox3")->isChecked());
    QVERIFY(!Find<QCheckBox>(&form, "CheckBox1")->isChecked());
    QVERIFY(!Find<QCheckBox>(&form, "CheckBox4")->isChecked());
    QVERIFY(Find<QComboBox>(&form, "ComboBox1")->currentText().isEmpty());
    auto* prefectures = Find<QListWidget>(&form, "CheckListBox1");
    QCOMPARE(prefectures->count(), 47);
    for (int i = 0; i < 47; ++i) QCOMPARE(prefectures->item(i)->checkState(), Qt::Checked);
    QCOMPARE(Find<QDateEdit>(&form, "DateTimePicker1")->date(), QDate(2003, 4, 1));
    QCOMPARE(Find<QDateEdit>(&form, "DateTimePicker2")->date(), QDate(2024, 5, 1));
    QVERIFY(Find<QLineEdit>(&form, "Edit1")->text().isEmpty());
    QCOMPARE(Preview(&form)->columnCount(), 0);
    QVERIFY(!uitest::OkButton(&form)->isEnabled());
  }

  void preview_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("rows");
    QString thirty;
    // arg replaces every %1 at once, so the line for 4 is 4,名前4,住所4.
    for (int i = 0; i < 30; ++i) thirty += QStringLiteral("%1,名前%1,住所%1\n").arg(i);
    QTest::newRow("one line, no header") << QStringLiteral("a,b,c") << false
                                         << QStringList{QStringLiteral("列 0"), QStringLiteral("列 1"), QStringLiteral("列 2")}
                                         << 1;
    // The only line becomes the captions, leaving no rows. The \r must not stay on the last
    // caption.
    QTest::newRow("one line as header") << QStringLiteral("コード,名前,住所\r\n") << true
                                        << QStringList{QStringLiteral("コード"), QStringLiteral("名前"), QStringLiteral("住所")}
                                        << 0;
    QTest::newRow("thirty lines") << thirty << false
                                  << QStringList{QStringLiteral("列 0"), QStringLiteral("列 1"), QStringLiteral("列 2")} << 10;
    // The header line does not use up one of the ten rows: the first line gives the captions and
    // ten of the other 29 lines are shown.
    QTest::newRow("thirty lines with header")
        << thirty << true << QStringList{QStringLiteral("0"), QStringLiteral("名前0"), QStringLiteral("住所0")} << 10;
    // An empty first line gives no columns and no rows, although a,b follows it.
    QTest::newRow("empty first line") << QStringLiteral("\na,b\n") << false << QStringList{} << 0;
    // An empty line between others keeps its row, which makes three.
    QTest::newRow("empty line inside") << QStringLiteral("a,b\n\nc,d\n") << false
                                       << QStringList{QStringLiteral("列 0"), QStringLiteral("列 1")} << 3;
  }
  void preview() {
    QFETCH(QString, content);
    QFETCH(bool, header);
    QFETCH(QStringList, captions);
    QFETCH(int, rows);
    const std::string path = WriteFile("preview.csv", content.toStdString());
    settings_.FirstRowIsHeader = header;
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    QTableWidget* preview = Preview(&form);
    QStringList shown;
    for (int c = 0; c < preview->columnCount(); ++c) shown << preview->horizontalHeaderItem(c)->text();
    QCOMPARE(shown, captions);
    QCOMPARE(preview->rowCount(), rows);
    // OK depends on a loaded file and not on visible rows: it is on even for the data row with an
    // empty first line.
    QVERIFY(uitest::OkButton(&form)->isEnabled());
  }

  // A column holds one role at most, and a role belongs to one column at most. Giving a role
  // therefore has to clear both the column's earlier role and the role's earlier column, along
  // with the colour.
  void rolesAreExclusiveAndGoWithARefresh() {
    const std::string path = WriteFile("roles.csv", "1,山田,静岡県,湖西市\n2,鈴木,長野県,佐久市\n");
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    GiveRole(&form, 1, "N3");
    QCOMPARE(form.RoleOf(1), int(CustomerName));
    QCOMPARE(Preview(&form)->item(0, 1)->background().color(), QColor(0xFF, 0x99, 0x99));
    GiveRole(&form, 1, "N11");  // replaces the name role of the same column
    QCOMPARE(form.RoleOf(1), int(Address1));
    GiveRole(&form, 2, "N11");  // moves Address1 to another column
    QCOMPARE(form.RoleOf(1), int(None));
    QCOMPARE(form.RoleOf(2), int(Address1));
    QCOMPARE(Preview(&form)->item(1, 2)->background().color(), QColor(0xFF, 0xFF, 0x99));
    QCOMPARE(Preview(&form)->item(1, 1)->background().color(), QColor(Qt::white));
    QVERIFY(!Preview(&form)->horizontalHeaderItem(2)->icon().isNull());
    GiveRole(&form, 3, "N1");
    GiveRole(&form, 3, "N5");  // released
    QCOMPARE(form.RoleOf(3), int(None));

    Find<QCheckBox>(&form, "CheckBox2")->click();  // a delimiter change rebuilds the preview
    // The file has no tabs, so the same four columns come back, but their roles are gone.
    for (int c = 0; c < Preview(&form)->columnCount(); ++c) QCOMPARE(form.RoleOf(c), int(None));
  }

  void tabWalksTheDialogAndLeavesThePreview() {
    const std::string path = WriteFile("tab.csv", "1,山田,静岡県\n2,鈴木,長野県\n");
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    form.show();
    // Keyboard focus needs an active window; before that, focusWidget could be null.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QStringList expected = QStringLiteral(
                                     "Edit1 Button4 CheckBox1 CheckBox2 CheckBox3 Button3 CheckListBox1 ComboBox1 CheckBox4 "
                                     "DateTimePicker1 DateTimePicker2 encodingBox ListView1 Button2 Button1")
                                     .split(QLatin1Char(' '));
    // The control that holds the focus, named by the dialog's own control (an editor's inner line edit counts as it).
    auto focused = [&] {
      // Climbs from the focused widget to the first listed name, since the focus may sit on an
      // inner part of a control. With none found the result is an empty string.
      for (QWidget* w = QApplication::focusWidget(); w && w != &form; w = w->parentWidget()) {
        if (expected.contains(w->objectName())) return w->objectName();
      }
      return QString();
    };
    Find<QWidget>(&form, "Edit1")->setFocus();
    // A date picker takes Tab through its year, month and day first, as Qt's date fields do.
    QStringList walked{focused()};
    // Stops when all 15 names are collected or after 45 presses, so a focus that is stuck ends in
    // a failed comparison and not in an endless loop.
    for (int presses = 0; walked.size() < expected.size() && presses < 3 * expected.size(); ++presses) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      // Presses that stay inside one control add nothing, so a date picker counts once.
      if (focused() != walked.back()) walked << focused();
    }
    QCOMPARE(walked, expected);
    // Backwards out of the preview as well, also with a current cell in it.
    Preview(&form)->setCurrentCell(1, 1);
    Preview(&form)->setFocus();
    // A Qt table can use Tab to move between its cells. From cell 1,1 there are earlier cells to
    // go to, so this shows that the key leaves the table.
    QTest::keyClick(Preview(&form), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("encodingBox"));
  }

  // The dialog takes the size its controls ask for in the font in use, and at twice the scale
  // that still fits a 1920x1080 screen, with a file, its preview and the range note showing.
  void dialogFitsAFullHdScreenAtTwiceTheScale() {
    const std::string path =
        WriteFile("wide.csv", "1001,山田 太郎,静岡県,浜名郡新居町,新居1234,備考\n1002,鈴木 花子,静岡県,富士郡芝川町,長貫567,\n");
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    // With the default range of 2003-04-01 to 2024-05-01, the first and last dates lie outside and
    // 2010-03-23 inside, so the range note is showing when the size is taken.
    form.SetRecordDates(RecordDates{{Date{1999, 4, 1}, Date{2010, 3, 23}, Date{2030, 1, 1}}});
    Browse(form, path);
    QVERIFY(Find<QLabel>(&form, "rangeNoteLabel")->text().contains(QStringLiteral("範囲の外")));
    const QSize hint = form.sizeHint();
    // At twice the scale, a 1920x1080 screen leaves 960x540 units for the dialog.
    QVERIFY2(hint.width() <= 1920 / 2 && hint.height() <= 1080 / 2,
             qPrintable(QStringLiteral("%1x%2").arg(hint.width()).arg(hint.height())));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString problems = uitest::LayoutProblems(&form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // The file above the settings; the delimiters, the prefectures and the options side by
    // side; the range, the preview and the buttons below them.
    const auto at = [&form](QWidget* control) { return QRect(control->mapTo(&form, QPoint(0, 0)), control->size()); };
    const auto named = [&](const char* name) { return at(Find<QWidget>(&form, name)); };
    // QRect's bottom() and right() are the last pixel inside, so < lets neighbours touch but not
    // overlap.
    QVERIFY(named("Edit1").bottom() < named("GroupBox1").top());
    QVERIFY(named("GroupBox1").right() < named("CheckListBox1").left());
    QVERIFY(named("CheckListBox1").right() < named("GroupBox2").left());
    QVERIFY(named("GroupBox2").bottom() < named("DateTimePicker1").top());
    QVERIFY(named("DateTimePicker1").bottom() < named("ListView1").top());
    QVERIFY(named("ListView1").bottom() < at(uitest::OkButton(&form)).top());
    QVERIFY(uitest::OkButton(&form)->isDefault());
  }

  void keyboardGivesColumnRoles_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }
  void keyboardGivesColumnRoles() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const std::string path = WriteFile("keys.csv", "1,山田,静岡県,湖西市\n2,鈴木,長野県,佐久市\n");
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTableWidget* preview = Preview(&form);
    preview->setFocus();
    // The arrow keys choose the column.
    preview->setCurrentCell(0, 0);
    // Two steps right from column 0 make column 2 current, the column the menu must act on.
    QTest::keyClick(preview, Qt::Key_Right);
    QTest::keyClick(preview, Qt::Key_Right);
    QTest::keyClick(preview, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    auto* menu = form.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    // The menu may come up after the key press returns, so this waits for it for a limited time.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(form.SelectedColumn(), 2);
    // Down twice: "住所欄 １ に設定".
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(form.RoleOf(2), int(Address1));
    QVERIFY(!menu->isVisible());
    QVERIFY(form.isVisible());  // the key did not reach OK or Cancel
  }

  void headerOnlyFileShowsNoMenuAndRefusesOk() {
    const std::string path = WriteFile("header.csv", "コード,名前,住所");
    settings_.FirstRowIsHeader = true;
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    Preview(&form)->horizontalHeader()->sectionClicked(2);
    // With no data row there is nothing to give a role to: the click on the header selects no
    // column, and -1 stands for none.
    QCOMPARE(form.SelectedColumn(), -1);
    QVERIFY(!form.findChild<QMenu*>(QStringLiteral("PopupMenu1"))->isVisible());
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    // OK is enabled because a file is loaded, but without an address column it is refused with a
    // message and the form is not closed with a result.
    uitest::OkButton(&form)->click();
    QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("住所列の位置指定が選択されていません"));
    QCOMPARE(form.result(), 0);
  }

  void acceptanceWritesSettingsAndReopeningShowsThem() {
    const std::string path = WriteFile("accept.txt", "コード\t名前\t住所1\t住所2\n1\t山田\t静岡県浜名郡新居町\t新居1234\n");
    {
      TEditFileForm form(nullptr, settings_, uitest::Dialogs());
      Browse(form, path);
      // Adds the tab to the comma that is on by default. It comes before the roles because a
      // delimiter change clears them.
      Find<QCheckBox>(&form, "CheckBox2")->click();
      Find<QCheckBox>(&form, "CheckBox4")->click();
      GiveRole(&form, 1, "N3");
      GiveRole(&form, 2, "N11");
      GiveRole(&form, 3, "N1");
      uitest::Retype(Find<QComboBox>(&form, "ComboBox1"), QStringLiteral("静岡県"));
      Find<QDateEdit>(&form, "DateTimePicker1")->setDate(QDate(2005, 1, 1));
      // Unticking every prefecture is refused; ticking them back is accepted.
      Find<QPushButton>(&form, "Button3")->click();
      uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
      uitest::OkButton(&form)->click();
      QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("コンバート対象都道府県が選択されていません"));
      // A refused OK must write nothing, not even the file name.
      QCOMPARE(settings_.SourceFileName, std::string());
      Find<QPushButton>(&form, "Button3")->click();
      // One prefecture of the 47 is left unticked, which gives the 46 below.
      Find<QListWidget>(&form, "CheckListBox1")->item(0)->setCheckState(Qt::Unchecked);
      uitest::OkButton(&form)->click();
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(settings_.SourceFileName, path);
    QCOMPARE(settings_.Delimiters, DelimiterSet(kDelimiterComma | kDelimiterTab));
    QVERIFY(settings_.FirstRowIsHeader);
    // One column number for each role: columns 1, 2 and 3 were given roles above, and -1 marks the
    // role without a column.
    QCOMPARE(settings_.ColumnPositions, (std::array<std::int32_t, 4>{1, 2, 3, -1}));
    QCOMPARE(settings_.DefaultPrefecture, sjis::Literal("静岡県"));
    QCOMPARE(settings_.DateFrom, (Date{2005, 1, 1}));
    QCOMPARE(settings_.TargetPrefectures.size(), std::size_t(46));

    TEditFileForm again(nullptr, settings_, uitest::Dialogs());
    QCOMPARE(Find<QLineEdit>(&again, "Edit1")->text(), QString::fromStdString(path));
    QCOMPARE(again.RoleOf(1), int(CustomerName));
    QCOMPARE(again.RoleOf(3), int(Address2));
    QVERIFY(Find<QCheckBox>(&again, "CheckBox2")->isChecked());
    QCOMPARE(Find<QListWidget>(&again, "CheckListBox1")->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(Find<QComboBox>(&again, "ComboBox1")->currentText(), QStringLiteral("静岡県"));
    QCOMPARE(Find<QDateEdit>(&again, "DateTimePicker1")->date(), QDate(2005, 1, 1));
  }

  void cancelKeepsTheEarlierFile() {
    const std::string first = WriteFile("first.csv", "a,b\n");
    const std::string second = WriteFile("second.csv", "c,d\n");
    settings_.SourceFileName = first;
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, second);
    QCOMPARE(Find<QLineEdit>(&form, "Edit1")->text(), QString::fromStdString(second));
    // Browsing changed only the form. settings_ takes a new name on OK, so cancelling leaves
    // first.csv in place.
    uitest::CancelButton(&form)->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(settings_.SourceFileName, first);
  }

  // Files as spreadsheet programs write them: the encoding is shown and the preview reads right.
  void encodingIsDetectedShownAndCanBeOverridden_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("detected");
    // 静岡県 in code page 932 and in UTF-8, written as the bytes other programs write.
    QTest::newRow("shift-jis") << QByteArray("1,\x90\xC3\x89\xAA\x8C\xA7\r\n") << QStringLiteral("(判定: Shift-JIS)");
    QTest::newRow("utf-8") << QByteArray("1,\xE9\x9D\x99\xE5\xB2\xA1\xE7\x9C\x8C\n") << QStringLiteral("(判定: UTF-8)");
    // The literal is in two parts because a hex escape takes in all hex digits that follow: \xBF1
    // would be read as one escape.
    QTest::newRow("utf-8 with bom") << QByteArray(
                                           "\xEF\xBB\xBF"
                                           "1,\xE9\x9D\x99\xE5\xB2\xA1\xE7\x9C\x8C\r\n")
                                    << QStringLiteral("(判定: UTF-8)");
  }
  void encodingIsDetectedShownAndCanBeOverridden() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, detected);
    const std::string path = dir_.filePath(QStringLiteral("encoded.csv")).toStdString();
    // Written without WriteFile, which would convert the bytes to Shift-JIS.
    std::ofstream(path, std::ios::binary) << bytes.toStdString();
    {
      TEditFileForm form(nullptr, settings_, uitest::Dialogs());
      Browse(form, path);
      QCOMPARE(Find<QLabel>(&form, "detectedLabel")->text(), detected);
      QCOMPARE(Preview(&form)->item(0, 0)->text(), QStringLiteral("1"));  // no mark before the first field
      QCOMPARE(Preview(&form)->item(0, 1)->text(), QStringLiteral("静岡県"));
      // OK is refused without an address column, so the role is needed to get the settings
      // written.
      GiveRole(&form, 1, "N11");
      uitest::OkButton(&form)->click();
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    const TextEncoding found = detected.contains(QStringLiteral("UTF-8")) ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
    QCOMPARE(settings_.Encoding, found);

    // The user's choice wins, keeps the roles, and is what the dialog shows next time.
    const TextEncoding other = found == TextEncoding::Utf8 ? TextEncoding::ShiftJis : TextEncoding::Utf8;
    {
      // No Browse here: the form opens the file that the first one left in settings_.
      TEditFileForm form(nullptr, settings_, uitest::Dialogs());
      // In this box index 1 is Shift-JIS and index 2 is UTF-8.
      Find<QComboBox>(&form, "encodingBox")->setCurrentIndex(other == TextEncoding::Utf8 ? 2 : 1);
      QCOMPARE(form.RoleOf(1), int(Address1));
      // Read in the wrong encoding, the same bytes cannot show 静岡県.
      QVERIFY(Preview(&form)->item(0, 1)->text() != QStringLiteral("静岡県"));
      uitest::OkButton(&form)->click();
    }
    QCOMPARE(settings_.Encoding, other);
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    QCOMPARE(Find<QComboBox>(&form, "encodingBox")->currentIndex(), other == TextEncoding::Utf8 ? 2 : 1);
  }

  void utf16AndBinaryFilesAreRefusedWithWhatWasFound_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("found");
    // The length of 12 is needed because the data holds zero bytes: two bytes of mark and five
    // characters of two bytes each. Without it QByteArray would stop at the first zero.
    QTest::newRow("utf-16 as Excel's Unicode text") << QByteArray(
                                                           "\xFF\xFE"
                                                           "1\0\t\0a\0\r\0\n\0",
                                                           12)
                                                    << QStringLiteral("UTF-16");
    QTest::newRow("an Excel workbook") << QByteArray("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 16) << QStringLiteral("バイナリ");
  }
  void utf16AndBinaryFilesAreRefusedWithWhatWasFound() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, found);
    const std::string path = dir_.filePath(QStringLiteral("refused.csv")).toStdString();
    std::ofstream(path, std::ios::binary) << bytes.toStdString();
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    // Set before Browse because the warning comes up while the file is being loaded.
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    Browse(form, path);
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(1));
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Warning);
    QVERIFY2(uitest::Dialogs().History().back().text.contains(found), qPrintable(uitest::Dialogs().History().back().text));
    QVERIFY(Find<QLabel>(&form, "detectedLabel")->text().contains(found));
    // A refused file leaves the dialog as if none were loaded, with OK off and no columns.
    QVERIFY(!uitest::OkButton(&form)->isEnabled());
    QCOMPARE(Preview(&form)->columnCount(), 0);
    Find<QCheckBox>(&form, "CheckBox2")->click();  // a refresh does not ask again
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(1));
  }

  void defaultPrefectureOutsideCodePage932IsRefused() {
    const std::string path = WriteFile("pref.csv", "a,b\n");
    TEditFileForm form(nullptr, settings_, uitest::Dialogs());
    Browse(form, path);
    // An address column is given so that its absence cannot be the reason for the refusal.
    GiveRole(&form, 0, "N11");
    uitest::Retype(Find<QComboBox>(&form, "ComboBox1"), QStringLiteral("𠮷県"));
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    uitest::OkButton(&form)->click();
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Warning);
    QCOMPARE(form.result(), 0);
    QCOMPARE(settings_.SourceFileName, std::string());
  }
};

// The slots are found through the moc output, included after the class that it describes.
QTEST_MAIN(EditFileTest)
#include "edit_file_test.moc"
