// The main window without a conversion: layout and commands, the results view and its
// right-click menu, editing, alternatives, excluding, the close query, help, about and the
// update launch.
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <fstream>

#include <csignal>
#include "support.h"
#include "text/sjis.h"
#include "ui/about_info_form.h"
#include "ui/alternative_text.h"
#include "ui/edit_address_form.h"
#include "ui/edit_file_form.h"
#include "ui/login_form.h"
#include "ui/login_prompt.h"
#include "ui/main_form.h"
#include "ui/splash.h"
#include "ui/termination.h"
#include "ui/version_info.h"
#include "ui/warning_navigation.h"
#include "ui/work_store.h"

using namespace soranix;

namespace {

std::string Sjis(const char* utf8) { return sjis::Literal(utf8); }

using uitest::Row;

QStringList LogLines(TMainForm& form) { return form.logPane->toPlainText().split(QLatin1Char('\n')); }

// Selects through the selection model, which replaces an earlier selection by the whole row but
// leaves the view's current index alone. Tests that depend on the current cell use setCurrentIndex
// instead.
void Select(TMainForm& form, int row) {
  form.resultsView->selectionModel()->select(form.resultsView->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Opens `source` through "開く(&O)...": its column 2 gets the first address part by keyboard,
// and the dialog is accepted.
void OpenThroughDialog(TMainForm& form, const QString& source) {
  // File name and dialog handler are both prepared before the trigger at the end, which returns
  // only after the modal dialog has closed. Button4 then asks for a file and gets this name.
  uitest::Dialogs().SetNextFileName(source);
  uitest::WhenModal<QDialog>([](QDialog* dialog) {
    dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
    auto* preview = dialog->findChild<QTableView*>(QStringLiteral("ListView1"));
    // The cell in column 2 has to be current before Space is sent, because the key carries no
    // position of its own; the role picked next goes to that column.
    preview->setCurrentIndex(preview->model()->index(0, 2));
    QTest::keyClick(preview, Qt::Key_Space);
    dialog->findChild<QAction*>(QStringLiteral("N11"))->trigger();
    uitest::OkButton(dialog)->click();
  });
  form.loadAction->trigger();
}

// A work database that cannot be reached: a run that starts counts its connection and stops there.
class UnreachableStore : public ui::WorkStore, public WorkTable {
 public:
  // Counted before Connect throws, so a failed connection still shows that a run got this far. A
  // value of 0 means no run reached the database, and 2 would mean that a second one did.
  int connects = 0;
  // The store is its own table, so the run's table calls land in the overrides below and the test
  // needs just one object.
  WorkTable& Table() override { return *this; }
  void ClearCustomerRows() override {}
  void Connect() override {
    ++connects;
    throw std::runtime_error("no work database in this test");
  }
  void Disconnect() override {}
  bool TransactionActive() const override { return false; }
  void Commit() override {}
  void LoadCustomerRows(const ImportSettings&) override {}
  std::optional<FileFingerprint> LoadedSource() const override { return std::nullopt; }
  std::vector<RowInput> FindCandidates(const std::string&, const std::string&) override { return {}; }
  void StoreNewAddress(RowKey, const AddressParts&) override {}
};

// The menu starts with three fixed entries, at indices 0 to 2, and the alternatives follow. With
// three alternatives it holds six actions, and the captions of indices 3, 4 and 5 are returned;
// with none the list is empty.
QStringList AlternativeEntries(TMainForm& form) {
  QStringList captions;
  const QList<QAction*> entries = form.resultsMenu->actions();
  for (qsizetype i = 3; i < entries.size(); ++i) captions << entries[i]->text();
  return captions;
}

}  // namespace

// Tests the window with rows appended by hand in place of a conversion. Questions, file names and
// opened pages go through uitest::Dialogs(), which is given its answers before the command that
// asks and is read through History() afterwards. Modal forms are served by WhenModal handlers,
// likewise registered beforehand. Each test builds a form of its own and calls FormCreate before
// using it.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // One folder for the whole class, so files written by one test or data row are still there in
  // the next. Tests therefore use file names of their own, and those with several rows truncate
  // the source and remove its backup first.
  QTemporaryDir dir_;

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  // Runs after each test function and data row, so a problem noted during one of them fails that
  // one and not a later one.
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  void startShowsTheWindowAndItsCommands() {
    TMainForm form(uitest::Dialogs());
    bool checked = false;
    // The assignment in the lambda does two jobs: it records that the check was called and, being
    // true, lets the start go on.
    QVERIFY(form.FormCreate([&] { return checked = true; }));
    QVERIFY(checked);
    QCOMPARE(form.windowTitle(), QStringLiteral("ソラニア"));
    QVERIFY(form.loadAction->isEnabled());
    for (QAction* off :
         {form.convertAction, form.abortAction, form.saveAction, form.saveAsAction, form.editAction, form.excludeAction}) {
      QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    }
    // The report export is reachable from the file menu; a run enables it.
    QVERIFY(form.reportAction->isVisible());
    QVERIFY(!form.reportAction->isEnabled());
    // The drawn images come from the resource file.
    for (QAction* withImage :
         {form.loadAction, form.convertAction, form.abortAction, form.saveAction, form.editAction, form.excludeAction}) {
      QVERIFY2(!withImage->icon().pixmap(16, 16).isNull(), qPrintable(withImage->objectName()));
    }
    QVERIFY(form.saveAsAction->icon().isNull());
    QCOMPARE(form.loadAction->text(), QStringLiteral("開く(&O)..."));
    QCOMPARE(form.saveAction->toolTip(), QStringLiteral("オリジナルデータの上書き更新"));
    // Tool bar: open | convert abort | edit exclude | save; no button for save as.
    QList<QAction*> tools = form.mainToolBar->actions();
    // Six buttons and three separators make nine entries: open at 0, convert and abort at 2 and 3,
    // edit and exclude at 5 and 6, save at 8, with separators at 1, 4 and 7.
    QCOMPARE(tools.size(), 9);
    QCOMPARE(tools[0], form.loadAction);
    QVERIFY(tools[1]->isSeparator());
    QCOMPARE(tools[2], form.convertAction);
    QCOMPARE(tools[8], form.saveAction);
    QVERIFY(!tools.contains(form.saveAsAction));
    // Columns, captions and widths of the results list.
    const QStringList captions{QStringLiteral("行"),        QStringLiteral("名称"),      QStringLiteral("旧 住所１"),
                               QStringLiteral("旧 住所２"), QStringLiteral("旧 住所３"), QStringLiteral("新 住所１"),
                               QStringLiteral("新 住所２"), QStringLiteral("新 住所３"), QStringLiteral("日付")};
    const int widths[] = {60, 140, 120, 120, 120, 120, 120, 120, 80};
    // Covers columns 0 to 8. The model has a further column 9 for the reason of a mark, which has
    // no entry in these two lists.
    for (int c = 0; c < 9; ++c) {
      QCOMPARE(form.resultsView->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
      QCOMPARE(form.resultsView->columnWidth(c), widths[c]);
    }
    QCOMPARE(form.resultsView->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(form.statusPanel->text().isEmpty());
  }

  void splashClosesOneSecondAfterTheFirstActivation() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // Looks among the application's top-level widgets, which include hidden ones. An empty list
    // therefore means that the splash object is gone, not just out of sight.
    auto splashes = [] {
      QList<TSplashForm*> shown;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<TSplashForm*>(w)) shown << splash;
      }
      return shown;
    };
    QCOMPARE(splashes().size(), 1);
    // Only its timer closes it: not armed before the main window was activated.
    QVERIFY(!splashes().front()->closeTimer->isActive());
    form.show();
    form.activateWindow();
    // Waiting runs the event loop, which delivers the activation that arms the splash's timer.
    // Checked right after show(), the timer could still be idle.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(splashes().size(), 1);
    QVERIFY(splashes().front()->closeTimer->isActive());
    QCOMPARE(splashes().front()->closeTimer->interval(), 1000);
    // The limit of three seconds leaves room around the timer's 1000 ms, so a slow machine does
    // not fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(splashes().size(), 0, 3000);
  }

  // The splash stays on top: it must not hide the login dialog shown during the start.
  void loginDialogIsNotCoveredByTheSplash() {
    TMainForm form(uitest::Dialogs());
    ui::LoginDialogPrompt prompt(&form, uitest::Dialogs(), QString());
    // Starts as true so that the test also fails when the login dialog never appears. The handler
    // clears it and sets it again for a splash it finds visible.
    bool splashVisible = true;
    uitest::WhenModal<TLoginForm>([&splashVisible](TLoginForm* dialog) {
      splashVisible = false;
      for (QWidget* w : QApplication::topLevelWidgets())
        splashVisible |= qobject_cast<TSplashForm*>(w) != nullptr && w->isVisible();
      dialog->reject();
    });
    db::DatabaseLogin login{"SYSDBA", ""};
    // Rejecting the dialog makes AskLogin return false, and FormCreate passes this on as a refused
    // start. The login is asked inside the start check, the moment when the splash could cover it.
    QVERIFY(!form.FormCreate([&] { return prompt.AskLogin(login); }));
    QVERIFY(!splashVisible);
  }

  void logPaneAddsReplacesAndRemovesLines() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.LogAdd("■開始ボタンをクリックしてコンバートを開始してください");
    // Replaces the whole pane, so the line added before is gone. From here the pane holds one
    // line, grows to three with the two adds, drops to two with LogRemoveLast, and the final
    // replace changes the second of these.
    form.LogSetText("□データベースに接続中...");
    form.LogReplaceLast("■データベース接続完了");
    form.LogAdd("□データ解析を開始します...");
    form.LogAdd("□検索中...");
    form.LogReplaceLast("｜検索中...  ( 3 / 9 ) 静岡県 - 浜名郡新居町");
    form.LogRemoveLast();
    form.LogReplaceLast("■データ解析完了");
    QCOMPARE(LogLines(form), (QStringList{QStringLiteral("■データベース接続完了"), QStringLiteral("■データ解析完了")}));
    // Two removals empty the pane. The next add must then give exactly one line: an empty first
    // line left over would show up as an extra element in the comparison.
    form.LogRemoveLast();
    form.LogRemoveLast();
    form.LogAdd("■x");
    QCOMPARE(LogLines(form), QStringList{QStringLiteral("■x")});
  }

  void refusedDatabaseCheckEndsTheStart() {
    TMainForm form(uitest::Dialogs());
    QVERIFY(!form.FormCreate([] { return false; }));
  }

  void viewDrawsMarksColoursAndBlueBold() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // The three rows cover an unmarked row with a changed second part, a row with alternatives
    // whose second part is unchanged, and a row whose old name is missing. The colour and text
    // checks below rely on this order.
    form.Results().Append(Row(1, "新居町", "湖西市新居町", ResultMark::rmNone));
    form.Results().Append(Row(2, "芝川町", "芝川町", ResultMark::rmHasAlternatives, {"静岡県,富士宮市,1"}));
    form.Results().Append(Row(3, "東藻琴村", "大空町東藻琴", ResultMark::rmOldNameMissing));
    QAbstractItemModel* model = form.resultsView->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2"));  // line 1 counted from 0, shown from 1
    QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("湖西市新居町"));
    QVERIFY(model->index(0, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(!model->index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(12, 12).isNull());

    // The delegate paints by the drawing rules: read the rendered cells.
    form.resize(1100, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The picture is taken once and both lambdas read from it, so it must come after the rows are
    // appended and the window is exposed. A change made later would not show in it.
    const QImage shot = form.resultsView->viewport()->grab().toImage();
    auto pixelAt = [&](int row, int column) {
      const QRect cell = form.resultsView->visualRect(model->index(row, column));
      // Samples three pixels in from the right edge at half height, where these short texts do not
      // reach, so the value read is the cell's background and not a glyph.
      return shot.pixelColor(cell.right() - 3, cell.center().y());
    };
    // In the unmarked row the name column is white while the old and the new address columns have
    // tints of their own. Marked rows use other values for the same columns, hence the pairs of
    // row and column.
    QCOMPARE(pixelAt(0, 1), QColor(255, 255, 255));
    QCOMPARE(pixelAt(0, 3), QColor(255, 240, 255));
    QCOMPARE(pixelAt(0, 6), QColor(240, 255, 255));
    QCOMPARE(pixelAt(1, 1), QColor(221, 255, 221));
    QCOMPARE(pixelAt(1, 6), QColor(206, 255, 221));
    QCOMPARE(pixelAt(2, 3), QColor(221, 208, 253));
    QCOMPARE(pixelAt(2, 8), QColor(221, 223, 253));
    // Blue pixels only in the changed new part.
    auto hasBlueText = [&](int row, int column) {
      // Shrinks the cell by a pixel on each side so that grid lines and neighbouring cells are not
      // searched.
      const QRect cell = form.resultsView->visualRect(model->index(row, column)).adjusted(1, 1, -1, -1);
      for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
          const QColor c = shot.pixelColor(x, y);
          // Limits instead of an exact colour, because smoothed glyph edges blend with the
          // background. A tint does not pass for text: (206, 255, 221) has enough blue, but its
          // red and green are far above 100.
          if (c.blue() > 150 && c.red() < 100 && c.green() < 100) return true;
        }
      }
      return false;
    };
    QVERIFY(hasBlueText(0, 6));
    // Column 5 belongs to the same row but holds a part that did not change, so the blue goes by
    // part and not by row.
    QVERIFY(!hasBlueText(0, 5));
    QVERIFY(!hasBlueText(1, 6));  // unchanged part of a row with alternatives
  }

  void selectionOffersTheRowsAlternativesOnly() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // The third alternative contains an ampersand. Menu captions treat a single one as the mark of
    // a shortcut letter, so the entry has to double it: "A&B" is expected as "A&&B".
    form.Results().Append(Row(1, "a", "b", ResultMark::rmHasAlternatives, {"静岡県,x,1", "静岡県,y,1", "A&B,z,1"}));
    form.Results().Append(Row(2, "a", "b", ResultMark::rmHasAlternatives, {"静岡県,p,1", "静岡県,q,1"}));
    form.Results().Append(Row(3, "a", "b", ResultMark::rmNone));
    Select(form, 0);
    QVERIFY(form.editAction->isEnabled() && form.excludeAction->isEnabled());
    QCOMPARE(AlternativeEntries(form), (QStringList{QStringLiteral("静岡県 ／ x ／ 1"), QStringLiteral("静岡県 ／ y ／ 1"),
                                                    QStringLiteral("A&&B ／ z ／ 1")}));
    QCOMPARE(form.resultsMenu->defaultAction(), form.editAction);
    Select(form, 1);
    // Two entries and not five: the first row's three alternatives have to leave the menu when the
    // second row is selected.
    QCOMPARE(AlternativeEntries(form).size(), 2);
    Select(form, 2);
    QVERIFY(AlternativeEntries(form).isEmpty());

    // Picking an alternative sets all three new parts from its comma text.
    Select(form, 1);
    // Index 4 is the second alternative, after three fixed entries and the first one, so the comma
    // text applied is "静岡県,q,1".
    form.resultsMenu->actions()[4]->trigger();
    QCOMPARE(form.Results().At(1).NewAddress, (AddressParts{Sjis("静岡県"), Sjis("q"), Sjis("1")}));
    // Taking an alternative keeps the mark, so the row still offers its other choices.
    QCOMPARE(form.Results().At(1).Mark, ResultMark::rmHasAlternatives);

    // Excluding drops the row, its entries and the selection.
    form.excludeAction->trigger();
    QCOMPARE(form.Results().Count(), std::size_t(2));
    QCOMPARE(form.SelectedRow(), -1);
    QVERIFY(!form.editAction->isEnabled() && !form.excludeAction->isEnabled());
    QVERIFY(AlternativeEntries(form).isEmpty());

    // A reset leaves nothing selected and only the fixed entries.
    Select(form, 0);
    ResetResults(form.Results(), form);
    QVERIFY(AlternativeEntries(form).isEmpty());
    QVERIFY(!form.editAction->isEnabled());
    QVERIFY(!form.saveAction->isEnabled());
  }

  void doubleClickEditsTheSelectedRow() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // The second parts of the three alternatives are x, y and y. The edit dialog's list for that
    // part shows equal values once, which gives the count of 2 checked in the handler.
    form.Results().Append(Row(1, "新居町", "湖西市新居町", ResultMark::rmHasAlternatives, {"A,x,1", "A,y,1", "B,y,2"}));
    form.resize(1100, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect cell = form.resultsView->visualRect(form.resultsView->model()->index(0, 6));
    // Registered before the clicks, because the double click opens a modal dialog that would
    // otherwise wait with nobody to answer it.
    uitest::WhenModal<TEditAddressForm>([](TEditAddressForm* dialog) {
      auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
      QCOMPARE(combo->count(), 2);
      uitest::Retype(combo, QStringLiteral("新居町"));
      uitest::OkButton(dialog)->click();
    });
    // The single click selects the row first, as the first half of a real double click does; the
    // edit command works on the selected row.
    QTest::mouseClick(form.resultsView->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.resultsView->viewport(), Qt::LeftButton, {}, cell.center());
    // Polls with the event loop running until the edited part has reached the list. The text comes
    // back as Shift_JIS bytes, hence the conversion of the expected value.
    QTRY_COMPARE(form.Results().At(0).NewAddress[1], Sjis("新居町"));
    // The edit keeps the mark, and it is work that no save has written.
    QVERIFY(!form.Flags().ResultsSaved);
    QCOMPARE(form.Results().At(0).Mark, ResultMark::rmHasAlternatives);
  }

  void alternativesReadAsAddresses_data() {
    QTest::addColumn<QString>("commaText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three parts") << QStringLiteral("静岡県,富士宮市,芝川町1") << QStringLiteral("静岡県 ／ 富士宮市 ／ 芝川町1");
    QTest::newRow("empty last part") << QStringLiteral("静岡県,富士宮市,") << QStringLiteral("静岡県 ／ 富士宮市 ／ （空欄）");
    // A comma inside quotes belongs to its part, so this text has three parts and not four, and
    // the quotes themselves are not shown.
    QTest::newRow("quoted comma") << QStringLiteral("\"大字a,b\",x,1") << QStringLiteral("大字a,b ／ x ／ 1");
    // 表 ends in the byte 0x5C: the scan must not take it for an escape.
    QTest::newRow("trail byte 0x5C") << QStringLiteral("表,能,1") << QStringLiteral("表 ／ 能 ／ 1");
  }
  void alternativesReadAsAddresses() {
    QFETCH(QString, commaText);
    QFETCH(QString, shown);
    // The function reads Shift_JIS bytes, so the test text is converted first. Passing it as UTF-8
    // would miss the case of a character whose second byte equals a backslash.
    QCOMPARE(ui::ReadableAlternative(Sjis(commaText.toUtf8().constData())), shown);
  }

  void shortcuts_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("inList");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");  // what the command asks: 0 nothing, 1 a dialog, 2 a question, 3 a file name
    QTest::newRow("Ctrl+O opens") << QKeySequence(Qt::CTRL | Qt::Key_O) << false << "LoadAction" << 1;
    QTest::newRow("Ctrl+S overwrites") << QKeySequence(Qt::CTRL | Qt::Key_S) << false << "SaveAction" << 2;
    QTest::newRow("Ctrl+Shift+S saves as") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << false << "SaveAsAction" << 3;
    QTest::newRow("F1 opens the help") << QKeySequence(Qt::Key_F1) << false << "H1" << 0;
    QTest::newRow("F2 edits") << QKeySequence(Qt::Key_F2) << false << "EditAction" << 1;
    QTest::newRow("Enter in the list edits") << QKeySequence(Qt::Key_Return) << true << "EditAction" << 1;
    QTest::newRow("Delete excludes") << QKeySequence(Qt::Key_Delete) << true << "DelAction" << 0;
    // An empty action name says that no command may run. It is the counterpart of the row above:
    // the same key excludes a row only when the list has the focus.
    QTest::newRow("Delete in the log pane keeps the row") << QKeySequence(Qt::Key_Delete) << false << "" << 0;
    QTest::newRow("F8 goes to the next warning") << QKeySequence(Qt::Key_F8) << true << "NextWarningAction" << 0;
    QTest::newRow("Shift+F8 goes back") << QKeySequence(Qt::SHIFT | Qt::Key_F8) << true << "PreviousWarningAction" << 0;
    QTest::newRow("Ctrl+Q quits") << QKeySequence(Qt::CTRL | Qt::Key_Q) << false << "Exit1" << 0;
    QTest::newRow("F5 starts the conversion") << QKeySequence(Qt::Key_F5) << false << "ConvertAction" << 0;
    QTest::newRow("Esc stops it") << QKeySequence(Qt::Key_Escape) << false << "AbortAction" << 0;
    QTest::newRow("Esc in the list stops it too") << QKeySequence(Qt::Key_Escape) << true << "AbortAction" << 0;
  }
  void shortcuts() {
    QFETCH(QKeySequence, key);
    QFETCH(bool, inList);
    QFETCH(QString, action);
    QFETCH(int, answer);
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Settings().SourceFileName = dir_.filePath(QStringLiteral("keys.csv")).toStdString();
    // One row with a mark serves all the keys: edit and exclude have a row to work on, and the
    // warning keys find a marked row, even though it is the current one.
    form.Results().Append(Row(0, "a", "b", ResultMark::rmHasAlternatives, {"静岡県,x,1"}));
    // Enabled by hand, since no file was opened and no run has done it. A disabled action ignores
    // its shortcut, and its rows would fail for the wrong reason.
    for (QAction* command : {form.saveAction, form.saveAsAction, form.convertAction, form.abortAction}) command->setEnabled(true);
    form.show();
    // Shortcuts are matched only in the active window, so keys sent before the activation could be
    // lost.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Select(form, 0);
    QWidget* target = inList ? static_cast<QWidget*>(form.resultsView) : static_cast<QWidget*>(form.logPane);
    target->setFocus();
    // What the command will ask is answered in advance, and in a way that changes nothing: the
    // dialog is rejected, the overwrite is refused, and an empty file name cancels the save.
    if (answer == 1) uitest::WhenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
    if (answer == 2) uitest::Dialogs().SetNextAnswer(QMessageBox::No);
    if (answer == 3) uitest::Dialogs().SetNextFileName(QString());

    // Every command of the menus, and which of them the key ran.
    QList<QAction*> fired;
    // Goes through the entries of each top-level menu, not into submenus. Listening to them all
    // shows a key that runs the wrong command, or two at once, and not just whether the expected
    // one ran.
    for (QAction* menu : form.menuBar()->actions()) {
      for (QAction* each : menu->menu()->actions()) {
        connect(each, &QAction::triggered, &form, [&fired, each] { fired << each; });
      }
    }
    QTest::keySequence(target, key);
    if (action.isEmpty()) {
      // A key of no command's, sent after the one under test: once it has reached the window,
      // so has every command the key under test ran.
      QAction after;
      after.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
      form.addAction(&after);
      bool afterFired = false;
      connect(&after, &QAction::triggered, &form, [&afterFired] { afterFired = true; });
      QTest::keySequence(target, after.shortcut());
      QTRY_VERIFY(afterFired);
      QVERIFY(fired.isEmpty());
      QCOMPARE(form.Results().Count(), std::size_t(1));
      return;
    }
    // Exactly one command: the list would hold two entries if a key were bound twice. Waiting is
    // needed because a command may run only after the key call has returned.
    QTRY_COMPARE(fired.size(), 1);
    QCOMPARE(fired.front()->objectName(), action);
  }

  void nextWarning_data() {
    QTest::addColumn<QString>("marks");  // one letter a row: n none, a alternatives, m old name missing
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("forward from nothing") << "nnan" << -1 << 1 << 2;
    // Going back from no selection starts at the end: row 3 has no mark, and row 2 is the first
    // marked one met.
    QTest::newRow("backward from nothing") << "anmn" << -1 << -1 << 2;
    QTest::newRow("forward skips the current row") << "nana" << 1 << 1 << 3;
    // After row 2 comes row 3, which is unmarked; the search then goes on at the top and stops at
    // row 0.
    QTest::newRow("forward wraps") << "mnan" << 2 << 1 << 0;
    // Back from row 2 come rows 1 and 0, both unmarked; the search then continues from the end and
    // finds row 3.
    QTest::newRow("backward wraps") << "nnam" << 2 << -1 << 3;
    // The current row is looked at last, after a full round, so a single mark is found again
    // instead of giving -1. The value -1 is kept for a list without marks.
    QTest::newRow("the only mark is the current row") << "nan" << 1 << 1 << 1;
    QTest::newRow("no marks") << "nnn" << 0 << 1 << -1;
    QTest::newRow("empty list") << "" << -1 << 1 << -1;
  }
  void nextWarning() {
    QFETCH(QString, marks);
    QFETCH(int, current);
    QFETCH(int, step);
    QFETCH(int, expected);
    ResultsList results;
    // Letters other than a and m give an unmarked row. An empty text appends nothing, which is the
    // empty list case.
    for (QChar mark : marks) {
      results.Append(Row(0, "a", "b",
                         mark == u'a'   ? ResultMark::rmHasAlternatives
                         : mark == u'm' ? ResultMark::rmOldNameMissing
                                        : ResultMark::rmNone));
    }
    QCOMPARE(ui::NextMarkedRow(results, current, step), expected);
  }

  void nextWarningSelectsAndShowsTheRow() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // 200 rows do not fit in a window 300 pixels high, so row 150 starts out of sight. The check
    // at the end passes only if the command has scrolled to it as well as selected it.
    for (int i = 0; i < 200; ++i)
      form.Results().Append(Row(i, "a", "b", i == 150 ? ResultMark::rmOldNameMissing : ResultMark::rmNone));
    form.resize(900, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QAction*>(QStringLiteral("NextWarningAction"))->trigger();
    QCOMPARE(form.SelectedRow(), 150);
    QVERIFY(form.editAction->isEnabled());
    const QRect shown = form.resultsView->visualRect(form.resultsView->model()->index(150, 0));
    // Asks for the whole cell inside the viewport; a row cut off at the edge would not count as
    // shown.
    QVERIFY(form.resultsView->viewport()->rect().contains(shown));
  }

  void titleShowsTheFileAndItsUnsavedState() {
    const QString source = dir_.filePath(QStringLiteral("顧客.csv"));
    std::ofstream(source.toStdString(), std::ios::binary) << "0,a,b\n";
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.show();
    // Reads the title from the native window's object, where the place of the unsaved mark has
    // been turned into an asterisk or nothing. The widget's own windowTitle() returns the text
    // before that step.
    auto shownTitle = [&] { return form.windowHandle()->title(); };
    QCOMPARE(shownTitle(), QStringLiteral("ソラニア"));

    OpenThroughDialog(form, source);
    QCOMPARE(shownTitle(), QStringLiteral("顧客.csv - ソラニア"));

    // A run clears the saved flag and adds rows: the title marks them unsaved.
    form.Flags().ResultsSaved = false;
    form.Results().Append(Row(0, "a", "b", ResultMark::rmNone));
    // Both conditions are needed for the asterisk: the saved flag is off and the list has rows.
    // Excluding the only row removes it again although the flag is unchanged.
    QCOMPARE(shownTitle(), QStringLiteral("顧客.csv* - ソラニア"));
    // Excluding the last row leaves nothing to save.
    Select(form, 0);
    form.excludeAction->trigger();
    QCOMPARE(shownTitle(), QStringLiteral("顧客.csv - ソラニア"));
    // Overwriting saves them.
    form.Results().Append(Row(0, "a", "b", ResultMark::rmNone));
    QCOMPARE(shownTitle(), QStringLiteral("顧客.csv* - ソラニア"));
    form.Results().Source().loaded = FingerprintOf(source.toStdString());  // as the run leaves it
    form.saveAction->setEnabled(true);
    // Answers are used in the order they are queued: the overwrite question first, then the
    // notice. A swapped pair would give the question an answer it does not offer.
    uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);  // the backup notice
    form.saveAction->trigger();
    QVERIFY(form.Flags().ResultsSaved);
    QCOMPARE(shownTitle(), QStringLiteral("顧客.csv - ソラニア"));
  }

  // A run lists its rows one by one. Each time the unsaved mark is set, Qt hands the title to
  // the window system again (three window properties), even when nothing changed: once per
  // row, a run of 60,000 rows kept the window manager so busy that the window stopped taking
  // clicks and its dialogs never appeared. The mark is set when it changes, not per row.
  void titleIsSetWhenItsUnsavedMarkChangesNotPerRow() {
    const QString source = dir_.filePath(QStringLiteral("多数.csv"));
    std::ofstream(source.toStdString(), std::ios::binary) << "0,a,b\n";
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.show();
    OpenThroughDialog(form, source);

    struct MarkSets : QObject {
      int count = 0;
      // Returning false lets the event go on to the form. The filter counts the changes without
      // holding them back, so the title still follows.
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ModifiedChange) ++count;
        return false;
      }
    } markSets;
    // Installed after the file was opened, so changes of the mark caused by the opening are not
    // counted.
    form.installEventFilter(&markSets);
    form.Flags().ResultsSaved = false;  // as a run leaves it
    for (int i = 0; i < 1000; ++i) form.Results().Append(Row(0, "a", "b", ResultMark::rmNone));
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("多数.csv* - ソラニア"));
    // The first of the 1000 appends turns the mark on, and the other 999 find it on already. One
    // set per row would give 1000 here.
    QCOMPARE(markSets.count, 1);
    form.removeEventFilter(&markSets);
  }

  // The list is one stop of Tab, and its right-click menu opens by keyboard at the current row.
  void keysInTheList_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<bool>("menu");
    QTest::newRow("Tab leaves the list") << QKeySequence(Qt::Key_Tab) << true << false;
    // Qt reports Tab pressed with Shift as the separate key Backtab, so a sequence of Shift and
    // Key_Tab would not stand for this key press.
    QTest::newRow("Shift+Tab leaves the list") << QKeySequence(Qt::SHIFT | Qt::Key_Backtab) << true << false;
    QTest::newRow("Shift+F10 opens the menu") << QKeySequence(Qt::SHIFT | Qt::Key_F10) << false << true;
    QTest::newRow("the Menu key opens the menu") << QKeySequence(Qt::Key_Menu) << false << true;
    QTest::newRow("an arrow key stays in the list") << QKeySequence(Qt::Key_Down) << false << false;
  }
  void keysInTheList() {
    QFETCH(QKeySequence, key);
    QFETCH(bool, leaves);
    QFETCH(bool, menu);
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Results().Append(Row(0, "a", "b", ResultMark::rmHasAlternatives, {"静岡県,x,1"}));
    form.Results().Append(Row(1, "c", "d", ResultMark::rmNone));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Unlike Select(), this also sets the current index, the place where the menu has to open. In
    // this view it selects the row too, so the menu has that row's alternative.
    form.resultsView->setCurrentIndex(form.resultsView->model()->index(0, 1));
    form.resultsView->setFocus();
    QTest::keySequence(form.resultsView, key);
    QCOMPARE(QApplication::focusWidget() != form.resultsView, leaves);
    QCOMPARE(form.resultsMenu->isVisible(), menu);
    if (menu) {
      // With the selected row's alternatives, below its row.
      QCOMPARE(AlternativeEntries(form).size(), 1);
      const QRect row = form.resultsView->visualRect(form.resultsView->currentIndex());
      // The row's top is turned into screen coordinates first, because a popup menu is a window of
      // its own and its geometry is given on the screen.
      QVERIFY(form.resultsMenu->geometry().top() >= form.resultsView->viewport()->mapToGlobal(row.topLeft()).y());
      // Closed here because an open popup takes keyboard and mouse input for itself.
      form.resultsMenu->hide();
    }
  }

  // 名前をつけて保存 starts beside the source with a name of its own, never the last report's,
  // names the file it would replace, and No lets the user choose again.
  void saveAsOffersANewNameAndAsksByName_data() {
    QTest::addColumn<QStringList>("existing");  // files beside the source
    QTest::addColumn<QStringList>("chosen");    // what the dialog returns, in turn ("" for Cancel)
    QTest::addColumn<QList<int>>("answers");    // to the replace questions
    QTest::addColumn<QStringList>("offered");   // where each dialog started
    QTest::addColumn<QString>("written");       // the file the copy went to, "" for none
    using B = QMessageBox;
    // The suggested name is the source's with a suffix before the extension: save.csv gives
    // save_変換後.csv. No answer is queued, since copy.csv does not exist and there is nothing to
    // ask.
    QTest::newRow("a new name") << QStringList{} << QStringList{QStringLiteral("copy.csv")} << QList<int>{}
                                << QStringList{QStringLiteral("save_変換後.csv")} << QStringLiteral("copy.csv");
    // When the suggested name is already in use, a number is added, here -2, so accepting the
    // suggestion would not replace a file.
    QTest::newRow("the suggested name is free")
        << QStringList{QStringLiteral("save_変換後.csv")} << QStringList{QStringLiteral("copy.csv")} << QList<int>{}
        << QStringList{QStringLiteral("save_変換後-2.csv")} << QStringLiteral("copy.csv");
    QTest::newRow("replace: yes") << QStringList{QStringLiteral("taken.csv")} << QStringList{QStringLiteral("taken.csv")}
                                  << QList<int>{B::Yes} << QStringList{QStringLiteral("save_変換後.csv")}
                                  << QStringLiteral("taken.csv");
    QTest::newRow("replace: no, then another name")
        << QStringList{QStringLiteral("taken.csv")} << QStringList{QStringLiteral("taken.csv"), QStringLiteral("other.csv")}
        << QList<int>{B::No} << QStringList{QStringLiteral("save_変換後.csv"), QStringLiteral("taken.csv")}
        << QStringLiteral("other.csv");
    // After the refusal the dialog starts again at the refused name, and its cancel ends the
    // command. Nothing is written and the results stay unsaved, which the test derives from the
    // empty last column.
    QTest::newRow("replace: no, then cancel")
        << QStringList{QStringLiteral("taken.csv")} << QStringList{QStringLiteral("taken.csv"), QString()} << QList<int>{B::No}
        << QStringList{QStringLiteral("save_変換後.csv"), QStringLiteral("taken.csv")} << QString();
  }
  void saveAsOffersANewNameAndAsksByName() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, chosen);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, offered);
    QFETCH(QString, written);
    QTemporaryDir folder;
    const QDir at(folder.path());
    const std::string source = at.filePath(QStringLiteral("save.csv")).toStdString();
    std::ofstream(source, std::ios::binary) << Sjis("0,山田,静岡県,新居町,1\n");
    // Gives the files beside the source a content that no save would write, so a replaced
    // taken.csv differs clearly from an untouched one.
    for (const QString& name : existing) std::ofstream(at.filePath(name).toStdString(), std::ios::binary) << "keep";
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Settings().SourceFileName = source;
    // Positions count from 0. In "0,山田,静岡県,新居町,1" position 1 is the name and 2 to 4 are the
    // address parts, so the row's new second part replaces the field at position 3.
    form.Settings().ColumnPositions = {1, 2, 3, 4};
    form.Results().Append(Row(0, "新居町", "湖西市新居町", ResultMark::rmNone));
    form.Results().Source().loaded = FingerprintOf(source);
    form.Flags().ResultsSaved = false;
    form.saveAsAction->setEnabled(true);
    // The empty name is passed on as it is, because it stands for Cancel. Joined with the folder
    // it would become the folder's own path.
    for (const QString& name : chosen) uitest::Dialogs().SetNextFileName(name.isEmpty() ? name : at.filePath(name));
    for (const int answer : answers) uitest::Dialogs().SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
    form.saveAsAction->trigger();

    QStringList expectedOffers;
    for (const QString& name : offered) expectedOffers << at.filePath(name);
    QCOMPARE(uitest::Dialogs().OfferedSaveNames(), expectedOffers);
    // Checks the wording of the questions that were asked. For rows without a clash the history is
    // empty and the loop does nothing; a clash always concerns taken.csv here.
    for (const auto& shown : uitest::Dialogs().History()) {
      QCOMPARE(
          shown.text,
          QStringLiteral("同名ファイル「%1」が既にあります。\n上書きしますか？").arg(at.filePath(QStringLiteral("taken.csv"))));
    }
    QCOMPARE(form.Flags().ResultsSaved, !written.isEmpty());
    if (!written.isEmpty()) {
      std::ifstream in(at.filePath(written).toStdString(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), {});
      // The source line ends in a line feed alone, while the written copy ends in carriage return
      // and line feed.
      QCOMPARE(content, Sjis("0,山田,静岡県,湖西市新居町,1\r\n"));
    }
  }

  void closeQuery_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwriteConfirmed");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes, then yes to the overwrite") << int(QMessageBox::Yes) << true << true << true;
    // Refusing the overwrite takes back the close as well: the results are still unsaved, and
    // closing now would lose them without the user having chosen that.
    QTest::newRow("yes, then no to the overwrite: the window stays") << int(QMessageBox::Yes) << false << false << false;
    QTest::newRow("no") << int(QMessageBox::No) << false << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false << false;
  }
  void closeQuery() {
    QFETCH(int, answer);
    QFETCH(bool, overwriteConfirmed);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    const std::string source = dir_.filePath(QStringLiteral("close.csv")).toStdString();
    std::ofstream(source, std::ios::binary | std::ios::trunc) << Sjis("0,山田,静岡県,新居町,1\n");
    // The last four characters are the extension, so close.csv becomes close.old. A backup left by
    // an earlier data row has to go, so that each row starts without one.
    std::remove((source.substr(0, source.size() - 4) + ".old").c_str());
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Settings().SourceFileName = source;
    form.Settings().ColumnPositions = {1, 2, 3, 4};
    form.Results().Append(Row(0, "新居町", "湖西市新居町", ResultMark::rmNone));
    form.Results().Source().loaded = FingerprintOf(source);
    form.Flags().ResultsSaved = false;
    form.show();

    uitest::Dialogs().SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
    // Yes leads to a second question about the overwrite, and only a confirmed overwrite shows the
    // notice. Exactly the answers that will be used are queued for each row.
    if (answer == QMessageBox::Yes) {
      uitest::Dialogs().SetNextAnswer(overwriteConfirmed ? QMessageBox::Yes : QMessageBox::No);
      if (overwriteConfirmed) uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);  // the backup notice
    }
    QCOMPARE(form.close(), closed);
    QCOMPARE(uitest::Dialogs().History().front().text, QStringLiteral("コンバート結果を元のファイルに反映しますか？"));
    std::ifstream in(source, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    // Compared as a yes or no, so the same line covers both results: the converted content where a
    // save was confirmed, and anything else where it was not.
    QCOMPARE(content == Sjis("0,山田,静岡県,湖西市新居町,1\r\n"), written);
  }

  // Opening another file and starting a run ask first, as the close does; only a written or a
  // discarded list goes.
  void unsavedResultsAreDecidedFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("written");
    using B = QMessageBox;
    // Both commands get the same four decisions. Cancel and a refused overwrite stop the command,
    // while a completed save and a discard let it go on.
    for (const char* command : {"LoadAction", "ConvertAction"}) {
      const QString name = QString::fromLatin1(command);
      QTest::addRow("%s: save", command) << name << QList<int>{B::Yes, B::Yes, B::Ok} << true << true;
      QTest::addRow("%s: save, then no to the overwrite", command) << name << QList<int>{B::Yes, B::No} << false << false;
      QTest::addRow("%s: discard", command) << name << QList<int>{B::No} << true << false;
      QTest::addRow("%s: cancel", command) << name << QList<int>{B::Cancel} << false << false;
    }
  }
  void unsavedResultsAreDecidedFirst() {
    QFETCH(QString, command);
    QFETCH(QList<int>, answers);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);
    const std::string source = dir_.filePath(QStringLiteral("reopen.csv")).toStdString();
    std::ofstream(source, std::ios::binary | std::ios::trunc) << Sjis("0,山田,静岡県,新居町,1\n");
    std::remove((source.substr(0, source.size() - 4) + ".old").c_str());
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    UnreachableStore store;
    form.SetWorkStore(&store);
    form.Settings().SourceFileName = source;
    form.Settings().ColumnPositions = {1, 2, 3, 4};
    form.Results().Append(Row(0, "新居町", "湖西市新居町", ResultMark::rmNone));
    form.Results().Source().loaded = FingerprintOf(source);
    form.Flags().ResultsSaved = false;
    form.convertAction->setEnabled(true);
    form.show();
    for (const int answer : answers) uitest::Dialogs().SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
    bool shown = false;
    // An import dialog that was not expected is closed by the watchdog and fails the test.
    if (goesOn && command == QStringLiteral("LoadAction")) {
      uitest::WhenModal<TEditFileForm>([&shown](TEditFileForm* dialog) {
        shown = true;
        dialog->reject();
      });
    }
    // A run that goes ahead fails at the store's Connect, and the message about it waits for an
    // answer. A stopped command shows no such message, so nothing is queued for it.
    if (goesOn && command == QStringLiteral("ConvertAction")) uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    form.findChild<QAction*>(command)->trigger();
    QCOMPARE(uitest::Dialogs().History().front().text, QStringLiteral("コンバート結果を元のファイルに反映しますか？"));
    if (command == QStringLiteral("LoadAction")) QCOMPARE(shown, goesOn);
    if (command == QStringLiteral("ConvertAction")) {
      // The run goes on a thread of its own: its end is awaited before looking at what it did.
      QTRY_VERIFY(!form.RunActive());
      QCOMPARE(store.connects, goesOn ? 1 : 0);
    }
    // The one row is still listed in every case. Even after a discard, the list is given up only
    // when a file is accepted or a run gets past its connection, and here neither happens.
    QCOMPARE(form.Results().Count(), std::size_t(1));  // neither the dialog nor the run got further
    std::ifstream in(source, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    QCOMPARE(content == Sjis("0,山田,静岡県,湖西市新居町,1\r\n"), written);
    // Discarding does not count as saving: after No the flag stays false, although the command
    // went on.
    QCOMPARE(form.Flags().ResultsSaved, written);
  }

  void excludeCanBeUndoneAndTheCountStaysTrue() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Results().Append(Row(1, "a", "b", ResultMark::rmNone));
    form.Results().Append(Row(2, "c", "d", ResultMark::rmHasAlternatives, {"静岡県,d,1", "静岡県,e,1"}));
    form.Results().Append(Row(3, "e", "f", ResultMark::rmNone));
    // Sets the panel by hand to the text a run would leave. Excluding and undoing then have to
    // rewrite it from the number of rows.
    form.SetStatus("3 件");
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!form.undoAction->isEnabled());
    QCOMPARE(form.undoAction->shortcut(), QKeySequence(QKeySequence::Undo));

    Select(form, 1);
    form.excludeAction->trigger();
    Select(form, 0);
    form.excludeAction->trigger();
    QCOMPARE(form.Results().Count(), std::size_t(1));
    QCOMPARE(form.statusPanel->text(), QStringLiteral("1 件"));
    QVERIFY(!form.Flags().ResultsSaved);

    // Ctrl+Z puts back the last excluded row first, each at its place and selected.
    QTest::keyClick(form.resultsView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Results().At(0).LineIndex, 1L);
    QCOMPARE(form.statusPanel->text(), QStringLiteral("2 件"));
    QTest::keyClick(form.resultsView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Results().Count(), std::size_t(3));
    QCOMPARE(form.Results().At(1).LineIndex, 2L);
    QCOMPARE(form.SelectedRow(), 1);
    // The row comes back complete. Without its alternatives it would return to the right place,
    // but the menu would have nothing to offer for it.
    QCOMPARE(form.Results().At(1).Alternatives,
             (std::optional<std::vector<std::string>>{{Sjis("静岡県,d,1"), Sjis("静岡県,e,1")}}));
    QCOMPARE(AlternativeEntries(form).size(), 2);
    QCOMPARE(form.statusPanel->text(), QStringLiteral("3 件"));
    QVERIFY(!form.undoAction->isEnabled());

    // A new list cannot take back rows of the old one.
    Select(form, 2);
    form.excludeAction->trigger();
    QVERIFY(form.undoAction->isEnabled());
    ResetResults(form.Results(), form);
    QVERIFY(!form.undoAction->isEnabled());
    form.Flags().ResultsSaved = true;
  }

  void closeWithoutQuestion_data() {
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved results") << true << true;
    // The saved flag is off in this row, yet there is nothing to lose, so an empty list alone is
    // enough to close without a question.
    QTest::newRow("no rows") << false << false;
  }
  void closeWithoutQuestion() {
    QFETCH(bool, rows);
    QFETCH(bool, saved);
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    if (rows) form.Results().Append(Row(0, "a", "b", ResultMark::rmNone));
    form.Flags().ResultsSaved = saved;
    form.show();
    QVERIFY(form.close());
    QVERIFY(uitest::Dialogs().History().empty());
  }

  void closeRefusedWhileLoading() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // Set by hand in place of a running load; the close query goes by this flag. The answer queued
    // below is for the notice, which has an OK button and no choice.
    form.Flags().Loading = true;
    form.show();
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    QVERIFY(!form.close());
    QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("データ取り込み中は終了できません"));
    QCOMPARE(uitest::Dialogs().History().back().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    form.Flags().Loading = false;
  }

  void terminationSignalClosesThroughTheCloseQuery() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.Flags().Loading = true;  // the close query refuses: the window stays
    form.show();
    QVERIFY(ui::CloseOnTermination(&form));
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    std::raise(SIGTERM);
    // The close is awaited with the event loop running instead of being expected when raise()
    // returns. One history entry shows that the signal reached the close query.
    QTRY_COMPARE(uitest::Dialogs().History().size(), std::size_t(1));
    QVERIFY(form.isVisible());
    form.Flags().Loading = false;
    // The refused close must not use up the connection to the signal: a second signal, with the
    // load flag cleared, has to close the window. There are no rows, so no question comes up.
    std::raise(SIGTERM);
    QTRY_VERIFY(!form.isVisible());
  }

  void helpAboutAndVersion() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.SetProgramFolder(QStringLiteral("/opt/soranix/"));
    form.helpAction->trigger();
    QCOMPARE(uitest::Dialogs().Opened(), QStringList{QStringLiteral("/opt/soranix/help/index.html")});
    QCOMPARE(ui::ReadVersionString(QStringLiteral("ProductName")), QStringLiteral("ソラニア"));
    QVERIFY(!ui::ReadVersionString(QStringLiteral("FileVersion")).isEmpty());
    QVERIFY(ui::ReadVersionString(QStringLiteral("NoSuchName")).isEmpty());
    uitest::WhenModal<TAboutInfoForm>([](TAboutInfoForm* about) {
      QCOMPARE(about->findChild<QLabel*>(QStringLiteral("TitleLabel3"))->text(), QStringLiteral("ソラニア"));
      QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Label7"))->text(),
               ui::ReadVersionString(QStringLiteral("ProductVersion")));
      // The merger list shipped beside the program names its version in its header line.
      QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Label18"))->text(), ui::ReadConversionDataVersion());
      // The comparison above would also hold if both sides had the text for a version that cannot
      // be read. This line rules that out.
      QVERIFY(ui::ReadConversionDataVersion() != QStringLiteral("情報が取得できません"));
      // Pressed while the box is still open, and then the box is accepted so that the trigger
      // below can return. The page opened from here is sub5.html, not the index.
      uitest::HelpButton(about)->click();
      about->accept();
    });
    form.aboutAction->trigger();
    QCOMPARE(uitest::Dialogs().Opened().last(), QStringLiteral("/opt/soranix/help/sub5.html"));
  }

  // Without a browser the help says where its pages are, from the menu and from the about box.
  void helpWithoutABrowserSaysWhereItIs_data() {
    QTest::addColumn<bool>("fromAbout");
    QTest::addColumn<QString>("page");
    QTest::newRow("ヘルプを開く") << false << QStringLiteral("/opt/soranix/help/index.html");
    QTest::newRow("the about box's ヘルプ") << true << QStringLiteral("/opt/soranix/help/sub5.html");
  }
  void helpWithoutABrowserSaysWhereItIs() {
    QFETCH(bool, fromAbout);
    QFETCH(QString, page);
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.SetProgramFolder(QStringLiteral("/opt/soranix/"));
    // Makes the next attempt to open a page fail. The attempt is still recorded, so the test can
    // check both the page that was tried and the message that followed.
    uitest::Dialogs().SetOpenFails(true);
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    if (fromAbout) {
      uitest::WhenModal<TAboutInfoForm>([](TAboutInfoForm* about) {
        uitest::HelpButton(about)->click();
        about->accept();
      });
      form.aboutAction->trigger();
    } else {
      form.helpAction->trigger();
    }
    QCOMPARE(uitest::Dialogs().Opened(), QStringList{page});
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(1));
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Information);
    // The message has to name the full path of the page, so that the user can open it by hand.
    QVERIFY(uitest::Dialogs().History().back().text.contains(page));
  }

  void updateStartsTheUpdaterAfterTheClose() {
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    QFile script(folder.filePath(QStringLiteral("tornel")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The first command creates the marker with the working folder, and the second appends the
    // number of arguments. Together they show where and how the updater was started, not just that
    // it was.
    script.write(QStringLiteral("#!/bin/sh\npwd > '%1'\necho \"$#\" >> '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.SetProgramFolder(folder.path() + QLatin1Char('/'));
    form.show();
    // The command closes the window and only notes the request. The start itself is left to
    // FormDestroy, which is why the marker is checked both before and after that call.
    form.updateAction->trigger();
    QVERIFY(!form.isVisible());
    QVERIFY(!QFile::exists(marker));  // nothing starts before the window is destroyed
    form.FormDestroy();
    // The script writes its folder, then its argument count.
    auto written = [&] {
      QFile started(marker);
      return started.open(QIODevice::ReadOnly) ? QString::fromUtf8(started.readAll()).split(QLatin1Char('\n')) : QStringList();
    };
    // Two lines, each ended by a line feed, split into three pieces, the last one empty. Waiting
    // for three means that both commands of the script have written, whereas the file alone could
    // exist half filled.
    QTRY_COMPARE(written().size(), 3);
    // Compared with the canonical path, because the temporary folder may be reached through a
    // symbolic link and the working folder reported with the link resolved.
    QCOMPARE(written()[0], QFileInfo(folder.path()).canonicalFilePath());
    QCOMPARE(written()[1], QStringLiteral("0"));
  }

  void updateWithoutTheUpdaterSaysSo() {
    QTemporaryDir folder;
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.SetProgramFolder(folder.path() + QLatin1Char('/'));
    form.updateAction->trigger();
    // Queued only now because the missing updater is noticed in FormDestroy, where the start is
    // tried, and not when the command is triggered.
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    form.FormDestroy();
    QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("アップデート用プログラムが見つかりません"));
  }

  void normalCloseNeverStartsTheUpdater() {
    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    // A folder without an updater: if an ordinary exit tried to start one, the message about the
    // missing program would appear in the history.
    form.SetProgramFolder(QStringLiteral("/nonexistent/"));
    form.exitAction->trigger();
    form.FormDestroy();  // no message about a missing updater either
    QVERIFY(uitest::Dialogs().History().empty());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
