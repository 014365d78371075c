// What the converter remembers between starts (window, columns, import settings, recent
// files), and a file dropped on the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "settings/sjis.h"
#include "support.h"
#include "ui/EditFile.h"
#include "ui/Main.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/recent_files_menu.h"
#include "ui/stored_settings.h"

using namespace soranix;

namespace {

std::string Sjis(const char* utf8) { return sjis::Literal(utf8); }

QStringList RecentEntries(TMainForm& form) {
  QStringList captions;
  for (QAction* entry : form.findChild<QMenu*>(QStringLiteral("RecentFilesMenu"))->actions()) captions << entry->text();
  return captions;
}

// "a b c" -> {"a", "b", "c"}
QStringList Words(const char* spaced) { return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Sends a drag of `mime` onto the window and, when it is taken, drops it; true when taken.
bool Drop(TMainForm& form, QMimeData* mime) {
  const QPoint at = form.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return drop.isAccepted();
}

}  // namespace

class StoredSettingsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  QString WriteFile(const QString& name, const std::string& bytes) {
    const QString path = dir_.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  QString Ini(const char* name) { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  void secondWindowStartsAsTheFirstLeft() {
    const QString source = WriteFile(QStringLiteral("顧客 A&B.txt"), Sjis("コード\t名前\t住所\n1\t山田\t静岡県浜名郡新居町\n"));
    QFile::remove(Ini("round.ini"));
    {
      ui::StoredSettings stored(Ini("round.ini"));
      TMainForm form;
      form.FormCreate({});
      form.UseStoredSettings(&stored);
      form.resize(870, 530);
      form.resultsView->setColumnWidth(1, 233);
      form.logSplitter->setSizes({300, 150});
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      ui::FileDialog::SetNextFileName(source);
      uitest::WhenModal<TEditFileForm>([](TEditFileForm* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->click();               // tab
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();               // no comma
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->click();               // header line
        dialog->findChild<QComboBox*>(QStringLiteral("encodingBox"))->setCurrentIndex(2);  // UTF-8 against the detection
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("ListView1"));
        preview->horizontalHeader()->sectionClicked(2);
        dialog->findChild<QAction*>(QStringLiteral("N11"))->trigger();
        preview->horizontalHeader()->sectionClicked(1);
        dialog->findChild<QAction*>(QStringLiteral("N3"))->trigger();
        dialog->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // every prefecture off
        dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(21)->setCheckState(Qt::Checked);
        uitest::Retype(dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1")), QStringLiteral("静岡県"));
        dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2005, 10, 1));
        dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2010, 3, 31));
        dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
      });
      form.loadAction->trigger();
      QVERIFY(form.convertAction->isEnabled());
      QVERIFY(form.close());
    }

    ui::StoredSettings stored(Ini("round.ini"));
    TMainForm form;
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    QCOMPARE(form.size(), QSize(870, 530));
    QCOMPARE(form.resultsView->columnWidth(1), 233);
    QCOMPARE(form.resultsView->columnWidth(2), 120);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.logSplitter->sizes()[1], 150);
    const ImportSettings& settings = form.Settings();
    QCOMPARE(int(settings.Delimiters), int(kDelimiterTab));
    QVERIFY(settings.FirstRowIsHeader);
    QCOMPARE(settings.DefaultPrefecture, Sjis("静岡県"));
    QCOMPARE(settings.TargetPrefectures, std::vector<std::string>{Sjis("静岡県")});
    QCOMPARE(settings.ColumnPositions, (std::array<std::int32_t, 4>{1, 2, -1, -1}));
    QCOMPARE(settings.SourceFileName, source.toStdString());
    QCOMPARE(settings.Encoding, TextEncoding::Utf8);
    QVERIFY(settings.DateFrom == (Date{2005, 10, 1}));
    QVERIFY(settings.DateTo == Today());  // the end of the range is today at every start
    QCOMPARE(RecentEntries(form),
             QStringList{QStringLiteral("&1 ") + QString(source).replace(QLatin1Char('&'), QStringLiteral("&&"))});
    // Nothing is open yet: converting waits for the dialog, which shows the file and its roles.
    QVERIFY(!form.convertAction->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("ソラニア"));
    uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), source);
      QCOMPARE(dialog->RoleOf(1), int(CustomerName));
      QCOMPARE(dialog->RoleOf(2), int(Address1));
      QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("encodingBox"))->currentIndex(), 2);
      dialog->reject();
    });
    form.loadAction->trigger();
    QVERIFY(form.close());
  }

  void damagedSettingsKeepTheDefaults() {
    // Written by hand, as someone editing the file might leave it.
    QFile ini(Ini("damaged.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        "[import]\n"
        "delimiters=12\n"
        "dateFrom=2024/02/30\n"
        "prefectures=東京, 大阪府x\n"
        "columns=1, 2, x, -1\n"
        "[window]\n"
        "geometry=@ByteArray(nonsense)\n"
        "columns=@ByteArray(\\0\\0\\0\\xff)\n");
    ini.close();
    ui::StoredSettings stored(Ini("damaged.ini"));
    TMainForm form;
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    const ImportSettings defaults = DefaultImportSettings(Today());
    QCOMPARE(int(form.Settings().Delimiters), int(defaults.Delimiters));
    QVERIFY(form.Settings().DateFrom == defaults.DateFrom);
    QCOMPARE(form.Settings().TargetPrefectures, defaults.TargetPrefectures);
    QCOMPARE(form.Settings().ColumnPositions, defaults.ColumnPositions);
    QCOMPARE(form.Settings().SourceFileName, std::string());
    QCOMPARE(form.size(), QSize(1040, 600));
    QCOMPARE(form.resultsView->columnWidth(0), 60);
  }

  void handWrittenSettingsAreRead() {
    QFile ini(Ini("hand.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        "[import]\n"
        "delimiters=3\n"
        "header=true\n"
        "dateFrom=2006-01-10\n"
        "prefectures=大阪府, 北海道\n"
        "columns=-1, 0, 3, -1\n");
    ini.close();
    ui::StoredSettings stored(Ini("hand.ini"));
    ImportSettings settings = DefaultImportSettings(Date{2026, 1, 1});
    stored.RestoreImport(settings);
    QCOMPARE(int(settings.Delimiters), int(kDelimiterSpace | kDelimiterTab));
    QVERIFY(settings.FirstRowIsHeader);
    QVERIFY(settings.DateFrom == (Date{2006, 1, 10}));
    QCOMPARE(settings.TargetPrefectures, (std::vector<std::string>{Sjis("北海道"), Sjis("大阪府")}));  // in table order
    QCOMPARE(settings.ColumnPositions, (std::array<std::int32_t, 4>{-1, 0, 3, -1}));
  }

  void recentList_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << Words("") << "/a" << Words("/a");
    QTest::newRow("newest first") << Words("/a /b") << "/c" << Words("/c /a /b");
    QTest::newRow("again moves up, no duplicate") << Words("/a /b /c") << "/b" << Words("/b /a /c");
    QTest::newRow("eight at most") << Words("/1 /2 /3 /4 /5 /6 /7 /8") << "/9" << Words("/9 /1 /2 /3 /4 /5 /6 /7");
  }
  void recentList() {
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    QCOMPARE(ui::WithRecentFile(before, opened), after);
  }

  void recentFileOpensOrIsForgotten() {
    const QString present = WriteFile(QStringLiteral("present.csv"), "1,a,b\n");
    const QString gone = dir_.filePath(QStringLiteral("gone.csv"));
    QFile::remove(Ini("recent.ini"));
    ui::StoredSettings stored(Ini("recent.ini"));
    stored.SetRecentFiles({gone, present});
    TMainForm form;
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
    QCOMPARE(menu->actions().size(), 2);

    ui::MessageBox::SetNextAnswer(QMessageBox::Ok);
    menu->actions()[0]->trigger();
    QVERIFY(ui::MessageBox::History().back().text.contains(gone));
    QCOMPARE(stored.RecentFiles(), QStringList{present});
    QCOMPARE(menu->actions().size(), 1);

    uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), present);
      dialog->reject();
    });
    menu->actions()[0]->trigger();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // During a run opening is off, and so is the list.
    form.loadAction->setEnabled(false);
    QVERIFY(!menu->menuAction()->isEnabled());
    form.loadAction->setEnabled(true);
    QVERIFY(menu->menuAction()->isEnabled());
  }

  void drop_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("loadEnabled");
    QTest::addColumn<bool>("taken");
    QTest::newRow("one file") << "file" << true << true;
    QTest::newRow("one file during a run") << "file" << false << false;
    QTest::newRow("two files") << "two files" << true << false;
    QTest::newRow("a folder") << "folder" << true << false;
    QTest::newRow("a web address") << "web" << true << false;
    QTest::newRow("text") << "text" << true << false;
  }
  void drop() {
    QFETCH(QString, what);
    QFETCH(bool, loadEnabled);
    QFETCH(bool, taken);
    const QString file = WriteFile(QStringLiteral("dropped.csv"), "1,a,b\n");
    auto* mime = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(file);
    if (what == u"file") mime->setUrls({url});
    if (what == u"two files") mime->setUrls({url, url});
    if (what == u"folder") mime->setUrls({QUrl::fromLocalFile(dir_.path())});
    if (what == u"web") mime->setUrls({QUrl(QStringLiteral("http://127.0.0.1/dropped.csv"))});
    if (what == u"text") mime->setText(file);

    TMainForm form;
    form.FormCreate({});
    form.loadAction->setEnabled(loadEnabled);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool shown = false;
    if (taken) {
      uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
        shown = true;
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), file);
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled());
        dialog->reject();
      });
    }
    QCOMPARE(Drop(form, mime), taken);
    if (taken) QTRY_VERIFY(shown);
    delete mime;
  }
};

QTEST_MAIN(StoredSettingsTest)
#include "stored_settings_test.moc"
