// What the converter remembers between starts (window, columns, import settings, recent
// files), and a file dropped on the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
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

#include "mergerlist/conversion_data.h"
#include "mergerlist/record_dates.h"
#include "support.h"
#include "text/sjis.h"
#include "ui/edit_file_form.h"
#include "ui/main_form.h"
#include "ui/recent_files_menu.h"
#include "ui/stored_settings.h"

using namespace soranix;

namespace {

// The import settings hold text as Shift-JIS bytes, so names are converted from the UTF-8 of this
// source before they are written to a file or compared.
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
  // Both events use the centre of the window, in the window's own coordinates.
  const QPoint at = form.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  // A refused enter event ends the drag here, as it does for a real one, so no drop event reaches
  // a window that declined the data.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return drop.isAccepted();
}

}  // namespace

// Each test keeps its settings in an ini file of its own name, all in one folder that lasts as
// long as the test object. Because files outlive a single data row, tests that need untouched
// defaults remove their ini file first. A StoredSettings is declared before the window that is
// given its address, so it is destroyed after it.
class StoredSettingsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  QString WriteFile(const QString& name, const std::string& bytes) {
    const QString path = dir_.filePath(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned. Binary mode keeps the bytes and line ends as given.
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  QString Ini(const char* name) { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  // Qt Test runs this after each test function and each data row, so a dialog left open or a box
  // without an answer fails the test it happened in.
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  // Runs two windows one after the other on the same ini file. The first is changed by hand and
  // closed; the second must start with those values, except for the end of the date range and the
  // opened file itself. The ampersand in the file name also exercises the caption of the recent
  // entry.
  void secondWindowStartsAsTheFirstLeft() {
    const QString source = WriteFile(QStringLiteral("顧客 A&B.txt"), Sjis("コード\t名前\t住所\n1\t山田\t静岡県浜名郡新居町\n"));
    QFile::remove(Ini("round.ini"));
    {
      // The inner scope destroys the first settings object and window before the second pair is
      // made, so nothing can be carried over in these objects, only through the ini file.
      ui::StoredSettings stored(Ini("round.ini"));
      TMainForm form(uitest::Dialogs());
      form.FormCreate({});
      form.UseStoredSettings(&stored);
      form.resize(870, 530);
      form.resultsView->setColumnWidth(1, 233);
      form.logSplitter->setSizes({300, 150});
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      uitest::Dialogs().SetNextFileName(source);
      // The driver has to be in place before the action is triggered, because the modal dialog
      // keeps control until it is closed. The driver then runs from the dialog's own event loop.
      uitest::WhenModal<TEditFileForm>([](TEditFileForm* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
        // A click toggles the box, so these three lines rely on the state the file was opened in:
        // tab off, comma on, header off.
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->click();               // tab
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();               // no comma
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->click();               // header line
        dialog->findChild<QComboBox*>(QStringLiteral("encodingBox"))->setCurrentIndex(2);  // UTF-8 against the detection
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("ListView1"));
        // Emitting the header's signal selects the column that the next menu action applies to.
        // Column 2 becomes Address1 here and column 1 becomes CustomerName below, which is stored
        // as the positions {1, 2, -1, -1}.
        preview->horizontalHeader()->sectionClicked(2);
        dialog->findChild<QAction*>(QStringLiteral("N11"))->trigger();
        preview->horizontalHeader()->sectionClicked(1);
        dialog->findChild<QAction*>(QStringLiteral("N3"))->trigger();
        dialog->findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // every prefecture off
        // Rows count from 0, so row 21 is the 22nd prefecture, 静岡県. With the others cleared it is
        // the only target left.
        dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(21)->setCheckState(Qt::Checked);
        uitest::Retype(dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1")), QStringLiteral("静岡県"));
        dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2005, 10, 1));
        // This end date differs from today so that the second window can prove it is not brought
        // back.
        dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2010, 3, 31));
        uitest::OkButton(dialog)->click();
      });
      form.loadAction->trigger();
      QVERIFY(form.convertAction->isEnabled());
      QVERIFY(form.close());
    }

    ui::StoredSettings stored(Ini("round.ini"));
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    QCOMPARE(form.size(), QSize(870, 530));
    QCOMPARE(form.resultsView->columnWidth(1), 233);
    // The test never resized column 2, so the width stored for column 1 must not affect its
    // neighbour.
    QCOMPARE(form.resultsView->columnWidth(2), 120);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The splitter shares out its space when the window is laid out, so its panes are read only
    // after the window is exposed. The window size and column widths above can be read earlier.
    QCOMPARE(form.logSplitter->sizes()[1], 150);
    const ImportSettings& settings = form.Settings();
    QCOMPARE(int(settings.Delimiters), int(kDelimiterTab));
    QVERIFY(settings.FirstRowIsHeader);
    QCOMPARE(settings.DefaultPrefecture, Sjis("静岡県"));
    QCOMPARE(settings.TargetPrefectures, std::vector<std::string>{Sjis("静岡県")});
    // The index is the role and the value is the file's column counted from 0, with -1 for a role
    // that no column has: CustomerName is in column 1 and Address1 in column 2.
    QCOMPARE(settings.ColumnPositions, (std::array<std::int32_t, 4>{1, 2, -1, -1}));
    // Unlike the prefecture names, the path is kept as UTF-8.
    QCOMPARE(settings.SourceFileName, source.toStdString());
    QCOMPARE(settings.Encoding, TextEncoding::Utf8);
    QVERIFY(settings.DateFrom == (Date{2005, 10, 1}));
    QVERIFY(settings.DateTo == Today());  // the end of the range is today at every start
    // A single ampersand in a menu caption marks the shortcut key, so one that belongs to the path
    // is doubled: A&B.txt is shown through the caption text A&&B.txt, after the shortcut number 1.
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
    // Each key is damaged in its own way: a day that does not exist, a name with a stray letter, a
    // word among numbers, bytes that are no window state. One bad element discards the whole
    // value, so the good numbers in the import columns are not used either.
    ini.write(
        "[import]\n"
        "delimiters=12\n"
        "dateFrom=2024/02/30\n"
        "prefectures=東京, 大阪府x\n"
        "columns=1, 2, x, -1\n"
        "[window]\n"
        "geometry=@ByteArray(nonsense)\n"
        "columns=@ByteArray(\\0\\0\\0\\xff)\n");
    // Closing writes out what QFile still buffers; the settings object below has to find the
    // complete file.
    ini.close();
    ui::StoredSettings stored(Ini("damaged.ini"));
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    // These defaults serve for everything but the start date, which the window takes from its
    // merger list instead.
    const ImportSettings defaults = DefaultImportSettings(Today());
    QCOMPARE(int(form.Settings().Delimiters), int(defaults.Delimiters));
    // The range starts where the shipped list does.
    QVERIFY(form.Settings().DateFrom == *ReadRecordDates(*LoadConversionData()).First());
    QCOMPARE(form.Settings().TargetPrefectures, defaults.TargetPrefectures);
    QCOMPARE(form.Settings().ColumnPositions, defaults.ColumnPositions);
    QCOMPARE(form.Settings().SourceFileName, std::string());
    QCOMPARE(form.size(), QSize(1040, 600));
    QCOMPARE(form.resultsView->columnWidth(0), 60);
  }

  // Reads the file without any window, to check the notation a person may use: a date with
  // hyphens, spaces after commas and a list in any order.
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
    // RestoreImport changes the settings it is handed, so it starts from defaults. A fixed day
    // keeps the result independent of the date of the run.
    ImportSettings settings = DefaultImportSettings(Date{2026, 1, 1});
    stored.RestoreImport(settings);
    // The stored number is a sum of flags: 3 stands for space and tab together.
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
    // Words("") gives an empty list, not a list with one empty path, because empty parts are
    // skipped.
    QTest::newRow("first") << Words("") << "/a" << Words("/a");
    QTest::newRow("newest first") << Words("/a /b") << "/c" << Words("/c /a /b");
    QTest::newRow("again moves up, no duplicate") << Words("/a /b /c") << "/b" << Words("/b /a /c");
    // The new path goes to the front of a full list, so /8 at the end drops out.
    QTest::newRow("eight at most") << Words("/1 /2 /3 /4 /5 /6 /7 /8") << "/9" << Words("/9 /1 /2 /3 /4 /5 /6 /7");
  }
  void recentList() {
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    QCOMPARE(ui::WithRecentFile(before, opened), after);
  }

  // The order of the two paths matters: the missing file comes first, so entry 0 is the one that
  // fails. Once it is forgotten, entry 0 is the file that exists.
  void recentFileOpensOrIsForgotten() {
    const QString present = WriteFile(QStringLiteral("present.csv"), "1,a,b\n");
    const QString gone = dir_.filePath(QStringLiteral("gone.csv"));
    QFile::remove(Ini("recent.ini"));
    ui::StoredSettings stored(Ini("recent.ini"));
    stored.SetRecentFiles({gone, present});
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
    QCOMPARE(menu->actions().size(), 2);

    // The answer is queued before the entry is triggered, since the message box takes it from
    // there; a box without one would be reported in cleanup().
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    menu->actions()[0]->trigger();
    QVERIFY(uitest::Dialogs().History().back().text.contains(gone));
    // The missing file has to leave both the stored list and the menu, and the menu must be
    // rebuilt at once for the next trigger to hit the right entry.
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

  // A file opened again shows the columns it was read with, whichever way it comes: the
  // recent files, a drop, "参照(&Q)..." or Ctrl+O on the open file.
  void columnsComeBackPerFile_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("roles");  // of the preview's three columns
    QTest::addColumn<bool>("tab");          // read with tabs rather than commas
    // These lists are indexed by preview column, the reverse of ColumnPositions. Positions {1, 2,
    // -1, -1} read as None, CustomerName, Address1, and {0, -1, 2, -1} as CustomerName, None,
    // Address2.
    const QList<int> lastRoles{None, CustomerName, Address1};
    const QList<int> earlierRoles{CustomerName, None, Address2};
    const QList<int> noRoles{None, None, None};
    for (const char* way : {"recent", "drop", "browse"}) {
      QTest::addRow("%s: the file opened last", way) << way << "last.csv" << lastRoles << false;
      QTest::addRow("%s: a file opened earlier", way) << way << "earlier.tsv" << earlierRoles << true;
      QTest::addRow("%s: a file never opened", way) << way << "never.csv" << noRoles << false;
    }
    // Ctrl+O has a single row because it names no file and always shows the one in the settings.
    QTest::newRow("Ctrl+O: the file opened last") << "open"
                                                  << "last.csv" << lastRoles << false;
  }
  void columnsComeBackPerFile() {
    QFETCH(QString, way);
    QFETCH(QString, file);
    QFETCH(QList<int>, roles);
    QFETCH(bool, tab);
    const QString last = WriteFile(QStringLiteral("last.csv"), Sjis("1,山田,静岡県\n"));
    const QString earlier = WriteFile(QStringLiteral("earlier.tsv"), Sjis("1\t山田\t静岡県\n"));
    const QString never = WriteFile(QStringLiteral("never.csv"), Sjis("1,山田,静岡県\n"));
    const QString chosen = dir_.filePath(file);
    QFile::remove(Ini("columns.ini"));
    ui::StoredSettings stored(Ini("columns.ini"));
    // The three files get their state in different ways: the earlier one has a saved record, the
    // last one gets its columns through the window's settings below, and the third has nothing
    // saved.
    stored.SaveColumns(earlier, {kDelimiterTab, false, TextEncoding::ShiftJis, {0, -1, 2, -1}});
    // The file never opened is listed too, since otherwise the "recent" row could not reach it.
    stored.SetRecentFiles({last, earlier, never});
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.UseStoredSettings(&stored);
    // Set after UseStoredSettings(), so that restoring from the empty ini file cannot overwrite
    // these values.
    form.Settings().SourceFileName = last.toStdString();
    form.Settings().ColumnPositions = {1, 2, -1, -1};
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Proves that the driver ran. Without it a dialog that never appeared would skip every check
    // inside and the test would still pass.
    bool shown = false;
    uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
      shown = true;
      // Browsing starts in the dialog, which first shows the last file; choosing another one there
      // must replace its columns and delimiters as well.
      if (way == u"browse") {
        uitest::Dialogs().SetNextFileName(chosen);
        dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
      }
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), chosen);
      QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked(), tab);
      QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked(), !tab);
      QList<int> shownRoles;
      for (int column = 0; column < 3; ++column) shownRoles << dialog->RoleOf(column);
      QCOMPARE(shownRoles, roles);
      dialog->reject();
    });
    if (way == u"recent") {
      const QList<QAction*> entries = form.findChild<QMenu*>(QStringLiteral("RecentFilesMenu"))->actions();
      for (QAction* entry : entries) {
        // Entries are matched by the path in their data, because the caption carries a number and
        // doubled ampersands.
        if (entry->data().toString() == chosen) entry->trigger();
      }
    } else if (way == u"drop") {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(chosen)});
      QVERIFY(Drop(form, &mime));
    } else {
      form.loadAction->trigger();
    }
    // Keeps the event loop running until the dialog was seen, which also covers one that opens
    // only after the triggering event has returned. The driver refers to local variables, so the
    // test must not end before it.
    QTRY_VERIFY(shown);
  }

  // The range starts at the merger list's first date unless the user chose a start; the
  // dialog says how many of the list's mergers the range leaves out.
  void startDateAndWhatTheRangeLeavesOut_data() {
    QTest::addColumn<QString>("stored");  // the start the user chose, "" for none
    QTest::addColumn<bool>("listReadable");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("note");
    QTest::newRow("no choice: the list's first date")
        << "" << true << QDate(1999, 4, 1) << QStringLiteral("変換データの合併 3 件すべてが対象です。");
    // Of the dates 1999/04/01, 2001/05/01 and 2010/03/23, the first two lie before 2003/04/01,
    // hence 2 of 3.
    QTest::newRow("the user's start is kept, and what it skips is said")
        << "2003/04/01" << true << QDate(2003, 4, 1)
        << QStringLiteral("変換データの合併 3 件のうち 2 件はこの範囲の外のため変換しません（データは 1999/04/01 から）。");
    QTest::newRow("a list that cannot be read: the fixed start") << "" << false << QDate(2003, 4, 1) << QString();
  }
  void startDateAndWhatTheRangeLeavesOut() {
    QFETCH(QString, stored);
    QFETCH(bool, listReadable);
    QFETCH(QDate, from);
    QFETCH(QString, note);
    QFile::remove(Ini("dates.ini"));
    ui::StoredSettings settings(Ini("dates.ini"));
    // Without a saved start the ini file stays absent, and this is what lets the list's first date
    // apply.
    if (!stored.isEmpty()) {
      ImportSettings chosen = DefaultImportSettings(Today());
      chosen.DateFrom = *ParseDate(stored.toStdString());
      settings.SaveImport(chosen);
    }
    TMainForm form(uitest::Dialogs());
    // The loader is replaced before FormCreate(), so the window works with this small list from
    // the start.
    form.SetDataLoader([listReadable] {
      if (!listReadable) return ConversionDataFile(Failure{"unreadable in this test"});
      std::vector<std::string> lines;
      // Five lines but three mergers: the opening and closing lines do not count. The earliest
      // date stands in the last merger, so the expected start is the smallest date and not that of
      // the first line.
      for (const char* line :
           {"CV_DATA,test", "埼玉県,,大宮市,,さいたま市,2001/05/01", "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23",
            "埼玉県,,浦和市,,さいたま市,1999/04/01", "以上,,"}) {
        lines.push_back(Sjis(line));
      }
      return ConversionDataFile(std::move(lines));
    });
    form.FormCreate({});
    form.UseStoredSettings(&settings);
    const Date start = form.Settings().DateFrom;
    QCOMPARE(QDate(start.year, start.month, start.day), from);
    uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
      QCOMPARE(dialog->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), from);
      QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("rangeNoteLabel"))->text(), note);
      dialog->reject();
    });
    form.loadAction->trigger();
  }

  // Accepting a file remembers its columns for it alone.
  void acceptedColumnsAreKeptPerFile() {
    QFile::remove(Ini("kept.ini"));
    ui::StoredSettings stored(Ini("kept.ini"));
    // The path /a.csv is saved twice with /b.csv in between: the second save must replace the
    // first record completely and leave the other file's record alone.
    stored.SaveColumns(QStringLiteral("/a.csv"), {kDelimiterComma, true, TextEncoding::Utf8, {2, 0, -1, 1}});
    stored.SaveColumns(QStringLiteral("/b.csv"), {kDelimiterTab, false, TextEncoding::ShiftJis, {-1, 3, -1, -1}});
    stored.SaveColumns(QStringLiteral("/a.csv"), {kDelimiterSpace, false, TextEncoding::ShiftJis, {-1, 1, -1, -1}});
    // A second object reads the same ini file, so the values cannot come from members of the
    // first.
    const ui::StoredSettings reread(Ini("kept.ini"));
    const auto a = reread.Columns(QStringLiteral("/a.csv"));
    const auto b = reread.Columns(QStringLiteral("/b.csv"));
    QVERIFY(a && b);
    QCOMPARE(int(a->Delimiters), int(kDelimiterSpace));
    QCOMPARE(a->ColumnPositions, (std::array<std::int32_t, 4>{-1, 1, -1, -1}));
    QCOMPARE(int(b->Delimiters), int(kDelimiterTab));
    QCOMPARE(b->ColumnPositions, (std::array<std::int32_t, 4>{-1, 3, -1, -1}));
    // A path that was never saved gives an empty result, not a record of defaults.
    QVERIFY(!reread.Columns(QStringLiteral("/c.csv")));
  }

  void drop_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("loadEnabled");
    QTest::addColumn<bool>("taken");
    QTest::newRow("one file") << "file" << true << true;
    QTest::newRow("one file during a run") << "file" << false << false;
    // Both addresses are the same valid file, so it is their number alone that gets the drop
    // refused.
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
    // Drag and drop events only refer to the data, so it must outlive Drop() and is deleted by the
    // test.
    auto* mime = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(file);
    if (what == u"file") mime->setUrls({url});
    if (what == u"two files") mime->setUrls({url, url});
    if (what == u"folder") mime->setUrls({QUrl::fromLocalFile(dir_.path())});
    if (what == u"web") mime->setUrls({QUrl(QStringLiteral("http://127.0.0.1/dropped.csv"))});
    // The text is the path of an existing file, yet it is refused because it does not come as a
    // URL.
    if (what == u"text") mime->setText(file);

    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.loadAction->setEnabled(loadEnabled);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool shown = false;
    // The driver is started only when a dialog is expected. Its timer stops only once it finds
    // one, so in a refused row it would linger and seize the dialog of a later row.
    if (taken) {
      uitest::WhenModal<TEditFileForm>([&](TEditFileForm* dialog) {
        shown = true;
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), file);
        QVERIFY(uitest::OkButton(dialog)->isEnabled());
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
