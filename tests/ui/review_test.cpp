// The results list as a review desk: from a finished run to a picked candidate by keyboard
// alone; sorting and filtering never change what is written back; undo and redo of edits,
// picks, checks and exclusions with the unsaved-work flag; "next warning" passes checked
// rows; the filter counts, the search, the log lines that lead to their rows.
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>
#include <fstream>

#include "mergerlist/postal_areas.h"
#include "results/write_back.h"
#include "support.h"
#include "text/fields.h"
#include "text/file_fingerprint.h"
#include "text/sjis.h"
#include "text/source_lines.h"
#include "ui/edit_address_form.h"
#include "ui/main_form.h"
#include "ui/results_desk.h"
#include "ui/results_filter.h"
#include "ui/results_view.h"
#include "ui/work_store.h"

using namespace soranix;

namespace {

std::string Sjis(const char* utf8) { return sjis::Literal(utf8); }

// The work table in memory: the rows of the source file, found by their address holding the
// prefecture and the record's second old name, as the database's search finds them.
class MemoryStore : public ui::WorkStore, public WorkTable {
 public:
  WorkTable& Table() override { return *this; }
  void ClearCustomerRows() override { rows_.clear(); }
  void Connect() override {}
  void Disconnect() override {}
  bool TransactionActive() const override { return false; }
  void Commit() override {}
  void LoadCustomerRows(const ImportSettings& settings) override {
    rows_.clear();
    std::string bytes;
    FileFingerprint fingerprint;
    if (const Status read = ReadFingerprinted(settings.SourceFileName, bytes, fingerprint); !read) {
      throw std::runtime_error(read.error());
    }
    loaded_ = fingerprint;
    const std::vector<std::string_view> lines = SourceLineViews(bytes);
    for (std::size_t i = settings.FirstRowIsHeader ? 1 : 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      const std::vector<std::string> fields = SplitFields(lines[i], settings.Delimiters);
      const auto field = [&](ColumnRole role) {
        const int at = settings.ColumnPositions[static_cast<std::size_t>(role)];
        return at >= 0 && static_cast<std::size_t>(at) < fields.size() ? fields[static_cast<std::size_t>(at)] : std::string();
      };
      rows_.push_back({static_cast<RowKey>(i), field(CustomerName), {field(Address1), field(Address2), field(Address3)}});
    }
  }
  std::optional<FileFingerprint> LoadedSource() const override { return loaded_; }
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override {
    std::vector<RowInput> found;
    for (const RowInput& row : rows_) {
      const std::string joined = row.Address[0] + row.Address[1] + row.Address[2];
      if ((prefecture.empty() || sjis::Contains(joined, prefecture)) && sjis::Contains(joined, oldName2)) found.push_back(row);
    }
    return found;
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override {
    for (RowInput& row : rows_) {
      if (row.LineIndex == lineIndex) row.Address = parts;
    }
  }

 private:
  std::vector<RowInput> rows_;
  std::optional<FileFingerprint> loaded_;
};

// Today's postal areas for these tests: 甲斐市 has 竜王 and 篠原 but no 竜王篠原; 前橋市 has
// 鼻毛石町, not 鼻毛石.
std::shared_ptr<const PostalCheck> TestPostalCheck() {
  std::vector<std::string> lines;
  for (const char* line : {"POSTAL_AREAS,test", "=山梨県", "*甲斐市", "竜王", "篠原", "=群馬県", "*前橋市", "鼻毛石町", "=静岡県",
                           "*湖西市", "新居町", "新居町新居"}) {
    lines.push_back(Sjis(line));
  }
  static const Result<PostalAreas> areas = ParsePostalAreas(lines);
  return std::make_shared<const PostalCheck>(*areas);
}

ConversionDataFile TestMergerList() {
  std::vector<std::string> lines;
  for (const char* line :
       {"CV_DATA,ui-review", "山梨県,中巨摩郡,竜王町,甲斐市,竜王,2004/09/01", "群馬県,勢多郡,宮城村,前橋市,,2004/12/05,#B",
        "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23", "以上,,"}) {
    lines.push_back(Sjis(line));
  }
  return lines;
}

using uitest::Row;

// A key pressed where the keyboard is: the open menu, or the widget with the focus.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = QApplication::focusWidget();
  QVERIFY2(target, "nothing has the keyboard");
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

QString ItemText(QComboBox* box, ResultFilter filter) { return box->itemText(static_cast<int>(filter)); }

// What the view shows: the list rows, top to bottom.
QList<int> ViewOrder(TMainForm& form) {
  QList<int> rows;
  for (int r = 0; r < form.resultsDesk->Proxy()->rowCount(); ++r) rows << form.resultsDesk->Proxy()->SourceRow(r);
  return rows;
}

std::string FileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class ReviewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  void StartForm(TMainForm& form) {
    form.FormCreate({});
    form.SetPostalLoader([check = TestPostalCheck()] { return PostalCheckFile(check); });
    form.resize(1100, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
  }

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  // The check of the review desk: after a run, to the first unchecked ？ row and its
  // candidate, with nothing but keys; the mark goes.
  void keyboardFromAFinishedRunToAPickedCandidate() {
    const QString source = dir_.filePath(QStringLiteral("customers.csv"));
    std::ofstream(source.toStdString(), std::ios::binary | std::ios::trunc) << Sjis(
        "コード,名前,住所1,住所2\r\n1,山田,山梨県中巨摩郡竜王町,篠原100\r\n2,鈴木,群馬県勢多郡宮城村,大字鼻毛石1\r\n"
        "3,佐藤,静岡県浜名郡新居町,新居1234\r\n");
    MemoryStore store;
    TMainForm form(uitest::Dialogs());
    form.SetWorkStore(&store);
    form.SetDataLoader(TestMergerList);
    StartForm(form);
    form.Settings().SourceFileName = source.toStdString();
    form.Settings().FirstRowIsHeader = true;
    form.Settings().ColumnPositions = {1, 2, 3, -1};
    form.Settings().DateFrom = Date{1999, 4, 1};
    form.convertAction->setEnabled(true);
    form.convertAction->trigger();
    QTRY_VERIFY(form.loadAction->isEnabled() && !form.RunActive());

    // The run: 甲斐市竜王篠原 is no address of today, with nothing to offer; 前橋市鼻毛石1
    // offers 鼻毛石町1; 湖西市新居町 is today's.
    const ResultsList& results = form.Results();
    QCOMPARE(results.Count(), std::size_t(3));
    QCOMPARE(results.At(0).Mark, ResultMark::rmNotCurrentAddress);
    QVERIFY(!results.At(0).Alternatives);
    QCOMPARE(results.At(1).Mark, ResultMark::rmNotCurrentAddress);
    QCOMPARE(results.At(1).Alternatives->size(), std::size_t(2));
    QCOMPARE(results.At(2).Mark, ResultMark::rmNone);
    // Line numbers as an editor counts them, in the list and in the log.
    QAbstractItemModel* view = form.resultsView->model();
    QCOMPARE(view->index(1, 0).data().toString(), QStringLiteral("3"));
    QVERIFY(form.logPane->toPlainText().contains(QStringLiteral("※行 3: 新住所の町域が今の郵便番号データにありません")));
    QCOMPARE(form.resultsDesk->CountsPanel()->text(), QStringLiteral("？ 2　▽ 0　！ 0　× 0　編集済み 0　未確認 2"));
    // The columns fit their content.
    const QString oldPart = view->index(0, 2).data().toString();
    QVERIFY(form.resultsView->columnWidth(2) >= form.resultsView->fontMetrics().horizontalAdvance(oldPart));

    // Into the list: Ctrl+F goes to the search box, Escape from an empty one back to the list.
    Press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), form.resultsDesk->SearchEdit());
    Press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.resultsView));

    // F8: the first ？ row offers nothing; the reviewer looks at it and checks it (Space).
    Press(Qt::Key_F8);
    QCOMPARE(form.SelectedRow(), 0);
    Press(Qt::Key_Space);
    QVERIFY(results.At(0).Checked);
    QCOMPARE(view->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(results.At(0).Mark, ResultMark::rmNotCurrentAddress);  // checked, the mark stays

    // F8 passes the checked row: the next unchecked ？ row, with its candidate.
    Press(Qt::Key_F8);
    QCOMPARE(form.SelectedRow(), 1);
    QVERIFY(form.chooseAction->isEnabled());
    Press(Qt::Key_F4);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&1  群馬県前橋市 ／ 鼻毛石1 ／ （空欄）"));
    QVERIFY(menu->actions()[0]->isChecked());            // the address the row has now
    QCOMPARE(menu->activeAction(), menu->actions()[1]);  // ready: the one that changes it
    Press(Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The offscreen platform leaves its window manager's activation with the closed menu; a
    // real one gives it back to the main window, as this does.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.resultsView));  // the keyboard is back in the list

    // Today's address: the mark, its picture, its tint and its reason are gone.
    const ConversionResult& picked = results.At(1);
    QCOMPARE(picked.NewAddress, (AddressParts{Sjis("群馬県前橋市"), Sjis("鼻毛石町1"), ""}));
    QCOMPARE(picked.Mark, ResultMark::rmNone);
    QVERIFY(picked.Checked && picked.Edited);
    QVERIFY(view->index(1, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(view->index(1, 9).data().toString().isEmpty());
    QCOMPARE(CellStyleFor(picked, 1).background, (Rgb{255, 255, 255}));
    QVERIFY(!form.Flags().ResultsSaved);
    QTRY_COMPARE(form.resultsDesk->CountsPanel()->text(), QStringLiteral("？ 1　▽ 0　！ 0　× 0　編集済み 1　未確認 0"));
    // Nothing is left to review: F8 stays where it is.
    Press(Qt::Key_F8);
    QCOMPARE(form.SelectedRow(), 1);

    // Ctrl+Z takes the pick back, then the check; Ctrl+Y does them again.
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(results.At(1).Mark, ResultMark::rmNotCurrentAddress);
    QCOMPARE(results.At(1).NewAddress[1], Sjis("鼻毛石1"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!results.At(0).Checked);
    Press(Qt::Key_Y, Qt::ControlModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(results.At(0).Checked);
    QCOMPARE(results.At(1).Mark, ResultMark::rmNone);
    form.Flags().ResultsSaved = true;  // no close question
  }

  // Writing back goes in the list's order whatever the view shows: two results of one line
  // must be applied in the order the run made them.
  void sortingAndFilteringNeverChangeWhatIsWritten() {
    const QString source = dir_.filePath(QStringLiteral("order.csv"));
    std::ofstream(source.toStdString(), std::ios::binary | std::ios::trunc)
        << Sjis("0,山田,静岡県,新居町,1\r\n1,鈴木,静岡県,舞阪町,1\r\n2,佐藤,静岡県,雄踏町,1\r\n");
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    form.Settings().SourceFileName = source.toStdString();
    form.Settings().ColumnPositions = {1, 2, 3, 4};
    ResultsList& results = form.Results();
    results.Append(Row(0, "新居町", "湖西市新居町", ResultMark::rmNone));
    results.Append(Row(1, "舞阪町", "浜松市舞阪町", ResultMark::rmOldNameMissing));
    results.Append(Row(0, "湖西市新居町", "湖西市新居町浜名", ResultMark::rmNone));  // chained on the first
    results.Append(Row(2, "雄踏町", "浜松市雄踏町", ResultMark::rmNotCurrentAddress));
    results.Source().loaded = FingerprintOf(source.toStdString());
    form.Flags().ResultsSaved = false;
    form.saveAsAction->setEnabled(true);
    const std::string expected =
        Sjis("0,山田,静岡県,湖西市新居町浜名,1\r\n1,鈴木,静岡県,浜松市舞阪町,1\r\n2,佐藤,静岡県,浜松市雄踏町,1\r\n");
    QCOMPARE(RewriteLines(FileBytes(source), form.Settings(), results).bytes, expected);

    // Sorted by the new address, last first: the chained row is shown before the one it follows.
    QHeaderView* header = form.resultsView->horizontalHeader();
    QVERIFY(header->sectionsClickable());
    form.resultsView->sortByColumn(6, Qt::DescendingOrder);
    QCOMPARE(ViewOrder(form), (QList<int>{3, 1, 2, 0}));
    const QString sorted = dir_.filePath(QStringLiteral("sorted.csv"));
    uitest::Dialogs().SetNextFileName(sorted);
    form.saveAsAction->trigger();
    QCOMPARE(FileBytes(sorted), expected);

    // Filtered and searched: the rows out of sight are written too.
    form.resultsDesk->SetFilter(ResultFilter::NotCurrent);
    form.resultsDesk->FocusSearch();
    form.resultsDesk->SearchEdit()->setText(QStringLiteral("雄踏"));
    QTest::keyClick(form.resultsDesk->SearchEdit(), Qt::Key_Return);
    QCOMPARE(ViewOrder(form), (QList<int>{3}));
    const QString filtered = dir_.filePath(QStringLiteral("filtered.csv"));
    uitest::Dialogs().SetNextFileName(filtered);
    form.saveAsAction->trigger();
    QCOMPARE(FileBytes(filtered), expected);
    QCOMPARE(results.At(2).LineIndex, 0L);  // the list itself never moved

    // Editing and excluding in a sorted view change the row the user sees.
    form.resultsDesk->SetFilter(ResultFilter::All);
    form.resultsDesk->FocusSearch();
    form.resultsDesk->SearchEdit()->clear();
    QTest::keyClick(form.resultsDesk->SearchEdit(), Qt::Key_Return);
    QCOMPARE(ViewOrder(form), (QList<int>{3, 1, 2, 0}));
    form.resultsView->selectRow(1);
    QCOMPARE(form.SelectedRow(), 1);
    form.excludeAction->trigger();
    QCOMPARE(results.Count(), std::size_t(3));
    QCOMPARE(results.At(1).LineIndex, 0L);
    // A new list starts in its own order.
    ResetResults(results, form);
    QCOMPARE(header->sortIndicatorSection(), -1);
  }

  void undoAndRedoOfEditsPicksChecksAndExclusions() {
    const QString source = dir_.filePath(QStringLiteral("undo.csv"));
    std::ofstream(source.toStdString(), std::ios::binary | std::ios::trunc)
        << Sjis("0,a,群馬県前橋市,鼻毛石1\r\n1,b,静岡県,新居町,1\r\n2,c,静岡県,舞阪町,1\r\n");
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    form.Settings().SourceFileName = source.toStdString();
    form.Settings().ColumnPositions = {1, 2, 3, -1};
    ResultsList& results = form.Results();
    ConversionResult todays;
    todays.LineIndex = 0;
    todays.OldAddress = {Sjis("群馬県勢多郡宮城村"), Sjis("鼻毛石1"), ""};
    todays.NewAddress = {Sjis("群馬県前橋市"), Sjis("鼻毛石1"), ""};
    todays.MergerDate = "2004/12/05";
    SetAddressCheck(todays, PostalCheckResult::UnknownArea);
    OfferTodaysAddresses(todays, {{Sjis("群馬県前橋市"), Sjis("鼻毛石町1"), ""}});
    results.Append(todays);
    results.Append(Row(1, "新居町", "湖西市新居町", ResultMark::rmNone));
    results.Append(Row(2, "舞阪町", "浜松市舞阪町", ResultMark::rmOldNameMissing));
    results.Source().loaded = FingerprintOf(source.toStdString());
    form.Flags().ResultsSaved = false;  // as a run leaves it
    form.saveAsAction->setEnabled(true);

    std::vector<std::vector<ConversionResult>> states;
    const auto snapshot = [&] {
      std::vector<ConversionResult> rows;
      for (std::size_t i = 0; i < results.Count(); ++i) rows.push_back(results.At(i));
      return rows;
    };
    const auto same = [](const std::vector<ConversionResult>& a, const std::vector<ConversionResult>& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].LineIndex != b[i].LineIndex || a[i].NewAddress != b[i].NewAddress || a[i].Mark != b[i].Mark ||
            a[i].Checked != b[i].Checked || a[i].Edited != b[i].Edited || a[i].Alternatives != b[i].Alternatives ||
            a[i].AddressCheck != b[i].AddressCheck) {
          return false;
        }
      }
      return true;
    };
    states.push_back(snapshot());

    // A pick from the right-click menu.
    form.resultsView->selectRow(0);
    form.resultsMenu->actions()[4]->trigger();
    QCOMPARE(results.At(0).Mark, ResultMark::rmNone);
    states.push_back(snapshot());
    // An edit in the dialog.
    form.resultsView->selectRow(1);
    uitest::WhenModal<TEditAddressForm>([](TEditAddressForm* dialog) {
      uitest::Retype(dialog->findChild<QComboBox*>(QStringLiteral("ComboBox2")), QStringLiteral("湖西市新居町新居"));
      uitest::OkButton(dialog)->click();
    });
    form.editAction->trigger();
    QCOMPARE(results.At(1).NewAddress[1], Sjis("湖西市新居町新居"));
    QVERIFY(results.At(1).Edited);
    states.push_back(snapshot());
    // A check, by a click on the row's check box.
    QAbstractItemModel* view = form.resultsView->model();
    QVERIFY(view->flags(view->index(2, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(view->setData(view->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(results.At(2).Checked);
    states.push_back(snapshot());
    // An exclusion.
    form.resultsView->selectRow(1);
    form.excludeAction->trigger();
    QCOMPARE(results.Count(), std::size_t(2));
    states.push_back(snapshot());
    QCOMPARE(form.undoAction->text(), QStringLiteral("元に戻す(&U): 除外"));
    QVERIFY(!form.redoAction->isEnabled());

    for (std::size_t step = states.size() - 1; step-- > 0;) {
      form.undoAction->trigger();
      QVERIFY2(same(snapshot(), states[step]), qPrintable(QStringLiteral("undo to %1").arg(step)));
      QVERIFY(!form.Flags().ResultsSaved);  // never saved: every state is unsaved work
    }
    QVERIFY(!form.undoAction->isEnabled());
    QCOMPARE(form.redoAction->shortcuts().first(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    for (std::size_t step = 1; step < states.size(); ++step) {
      form.redoAction->trigger();
      QVERIFY2(same(snapshot(), states[step]), qPrintable(QStringLiteral("redo to %1").arg(step)));
    }

    // The unsaved-work flag follows the steps: saved at the step a save wrote, and only there.
    uitest::Dialogs().SetNextFileName(dir_.filePath(QStringLiteral("undo-copy.csv")));
    form.saveAsAction->trigger();
    QVERIFY(form.Flags().ResultsSaved);
    form.undoAction->trigger();
    QVERIFY(!form.Flags().ResultsSaved);
    form.redoAction->trigger();
    QVERIFY(form.Flags().ResultsSaved);
    form.undoAction->trigger();
    form.resultsView->selectRow(0);
    form.checkAction->trigger();  // a new step: the saved one cannot come back
    QVERIFY(!form.redoAction->isEnabled());
    form.undoAction->trigger();
    QVERIFY(!form.Flags().ResultsSaved);
    form.Flags().ResultsSaved = true;
  }

  void nextWarningPassesCheckedRowsInTheViewsOrder() {
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    ResultsList& results = form.Results();
    results.Append(Row(0, "a", "b", ResultMark::rmOldNameMissing));
    ConversionResult checked = Row(1, "a", "b", ResultMark::rmNotCurrentAddress);
    checked.Checked = true;
    results.Append(checked);
    results.Append(Row(2, "a", "b", ResultMark::rmHasAlternatives));
    results.Append(Row(3, "a", "b", ResultMark::rmNone));
    results.Append(Row(4, "a", "b", ResultMark::rmNotCurrentAddress));
    QAction* next = form.findChild<QAction*>(QStringLiteral("NextWarningAction"));
    QAction* previous = form.findChild<QAction*>(QStringLiteral("PreviousWarningAction"));
    QList<int> visited;
    for (int i = 0; i < 4; ++i) {
      next->trigger();
      visited << form.SelectedRow();
    }
    QCOMPARE(visited, (QList<int>{0, 2, 4, 0}));
    previous->trigger();
    QCOMPARE(form.SelectedRow(), 4);

    // By mark: ？ first (the checked one after), then ！, ▽, none. F8 follows the screen.
    form.resultsView->sortByColumn(9, Qt::AscendingOrder);
    QCOMPARE(ViewOrder(form), (QList<int>{4, 1, 0, 2, 3}));
    form.resultsView->clearSelection();
    visited.clear();
    for (int i = 0; i < 3; ++i) {
      next->trigger();
      visited << form.SelectedRow();
    }
    QCOMPARE(visited, (QList<int>{4, 0, 2}));

    // Only what is left to review: checking a row takes it out of sight.
    form.resultsDesk->SetFilter(ResultFilter::Unchecked);
    QCOMPARE(ViewOrder(form), (QList<int>{4, 0, 2}));
    form.resultsView->setFocus();
    form.resultsView->selectRow(0);
    QTest::keyClick(form.resultsView, Qt::Key_Space);
    QVERIFY(results.At(4).Checked);
    QCOMPARE(ViewOrder(form), (QList<int>{0, 2}));
    QTRY_COMPARE(ItemText(form.resultsDesk->FilterBox(), ResultFilter::Unchecked),
                 QStringLiteral("未確認 (印があり確認していない) (2)"));
    // Undone, it is back in the list and selected.
    form.undoAction->trigger();
    QCOMPARE(ViewOrder(form), (QList<int>{4, 0, 2}));
    QCOMPARE(form.SelectedRow(), 4);
    form.Flags().ResultsSaved = true;
  }

  void filterCountsSearchAndToolTips() {
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    ResultsList& results = form.Results();
    results.Append(Row(0, "竜王町", "甲斐市竜王", ResultMark::rmNone));
    results.Append(Row(1, "新居町", "湖西市新居町", ResultMark::rmNotCurrentAddress));
    results.Append(Row(2, "舞阪町", "浜松市舞阪町", ResultMark::rmHasAlternatives));
    results.Append(Row(3, "雄踏町", "浜松市雄踏町", ResultMark::rmOldNameMissing));
    results.Append(Row(4, "細江町", "浜松市細江町", ResultMark::rmTooLong));
    form.resultsDesk->Recount();
    QComboBox* filter = form.resultsDesk->FilterBox();
    QCOMPARE(ItemText(filter, ResultFilter::All), QStringLiteral("すべて (5)"));
    QCOMPARE(ItemText(filter, ResultFilter::NotCurrent), QStringLiteral("？ 今の住所にない (1)"));
    QCOMPARE(ItemText(filter, ResultFilter::LeftUnchanged), QStringLiteral("× 変更できない (1)"));
    QCOMPARE(form.resultsDesk->CountsPanel()->text(), QStringLiteral("？ 1　▽ 1　！ 1　× 1　編集済み 0　未確認 4"));
    QAbstractItemModel* view = form.resultsView->model();
    QCOMPARE(view->index(0, 0).data().toString(), QStringLiteral("1"));  // line 0 of the file is line 1

    filter->setCurrentIndex(static_cast<int>(ResultFilter::Alternatives));
    QCOMPARE(ViewOrder(form), QList<int>{2});
    filter->setCurrentIndex(static_cast<int>(ResultFilter::All));

    // Ctrl+F, a word, Enter: the rows whose old or new address holds it, the first selected.
    form.resultsView->setFocus();
    QTest::keyClick(form.resultsView, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* search = form.resultsDesk->SearchEdit();
    QCOMPARE(QApplication::focusWidget(), search);
    uitest::Type(search, QStringLiteral("浜松市"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(ViewOrder(form), (QList<int>{2, 3, 4}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.resultsView));
    QCOMPARE(form.SelectedRow(), 2);
    QTest::keyClick(form.resultsView, Qt::Key_F, Qt::ControlModifier);
    uitest::Retype(search, QStringLiteral("新居町"));  // an old name as much as a new one
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(ViewOrder(form), QList<int>{1});
    QTest::keyClick(form.resultsView, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Escape);  // clears
    QVERIFY(search->text().isEmpty());
    QCOMPARE(ViewOrder(form).size(), 5);

    // The tip of a cell holds its whole text; of a marked row, why.
    QCOMPARE(view->index(1, 6).data(Qt::ToolTipRole).toString(),
             QStringLiteral("湖西市新居町\n新住所の町域が今の郵便番号データにありません"));
    results.Replace(1, [&] {
      ConversionResult row = results.At(1);
      row.AddressCheck = PostalCheckResult::UnknownArea;
      row.Checked = true;
      return row;
    }());
    QCOMPARE(view->index(1, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("？ 新住所の町域が今の郵便番号データにありません\n確認済み"));
    form.Flags().ResultsSaved = true;
  }

  // A cell cut short shows its whole text as a tip; a cell that shows it all needs none.
  void tipsForCellsCutShort() {
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    form.Results().Append(Row(0, "新居町", "湖西市新居町", ResultMark::rmNone));
    form.resultsView->setColumnWidth(6, 30);
    form.resultsView->setColumnWidth(8, 200);
    QAbstractItemModel* view = form.resultsView->model();
    const auto tipAt = [&](int column) -> QString {
      const QPoint at = form.resultsView->visualRect(view->index(0, column)).center();
      QHelpEvent help(QEvent::ToolTip, at, form.resultsView->viewport()->mapToGlobal(at));
      QApplication::sendEvent(form.resultsView->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(8), QString());
    QCOMPARE(tipAt(6), QStringLiteral("湖西市新居町"));
  }

  void logLinesLeadToTheirRows() {
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    ResultsList& results = form.Results();
    results.Append(Row(1, "a", "b", ResultMark::rmNone));
    results.Append(Row(2, "a", "b", ResultMark::rmNone));
    results.Append(Row(2, "b", "c", ResultMark::rmNotCurrentAddress));  // the line's last result
    form.LogAdd("■データ解析完了");
    form.LogAddAboutLine("※行 3: 新住所の町域が今の郵便番号データにありません", 2);
    form.LogAdd("※郵便番号データにない新住所: 1 件");
    form.resultsDesk->SetFilter(ResultFilter::Alternatives);  // hides the row

    // A click on the line.
    const QTextBlock line = form.logPane->document()->findBlockByNumber(1);
    QCOMPARE(line.text(), QStringLiteral("※行 3: 新住所の町域が今の郵便番号データにありません"));
    QTextCursor cursor(line);
    const QRect at = form.logPane->cursorRect(cursor);
    QTest::mouseClick(form.logPane->viewport(), Qt::LeftButton, {}, at.center() + QPoint(20, 0));
    QCOMPARE(form.SelectedRow(), 2);
    QCOMPARE(form.resultsDesk->FilterBox()->currentIndex(), int(ResultFilter::All));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.resultsView));
    // Other lines lead nowhere.
    form.resultsView->clearSelection();
    QTest::mouseClick(
        form.logPane->viewport(), Qt::LeftButton, {},
        form.logPane->cursorRect(QTextCursor(form.logPane->document()->findBlockByNumber(2))).center() + QPoint(20, 0));
    QCOMPARE(form.SelectedRow(), -1);

    // Enter with the cursor in the line.
    form.logPane->setFocus();
    form.logPane->setTextCursor(cursor);
    QTest::keyClick(form.logPane, Qt::Key_Return);
    QCOMPARE(form.SelectedRow(), 2);

    // A line rewritten in place leads nowhere any more.
    form.LogAddAboutLine("※行 2: x", 1);
    form.LogReplaceLast("■y");
    form.resultsView->clearSelection();
    form.logPane->setFocus();
    form.logPane->setTextCursor(QTextCursor(form.logPane->document()->lastBlock()));
    QTest::keyClick(form.logPane, Qt::Key_Return);
    QCOMPARE(form.SelectedRow(), -1);
  }

  // While a run fills the list it stays in the list's order: the header takes no clicks.
  void aRunKeepsTheListsOrderWhileItFillsIt() {
    TMainForm form(uitest::Dialogs());
    StartForm(form);
    QHeaderView* header = form.resultsView->horizontalHeader();
    form.resultsView->sortByColumn(2, Qt::AscendingOrder);
    form.loadAction->setEnabled(false);  // as the run does while it works
    QVERIFY(!header->sectionsClickable());
    QCOMPARE(header->sortIndicatorSection(), -1);
    for (int i = 0; i < 50; ++i) form.Results().Append(Row(50 - i, "a", "b", ResultMark::rmNone));
    QCOMPARE(ViewOrder(form).first(), 0);
    form.loadAction->setEnabled(true);
    QVERIFY(header->sectionsClickable());
    // The end of the run fits the columns: the line column holds its check box, mark and number.
    QVERIFY(form.resultsView->columnWidth(0) >= form.resultsView->fontMetrics().horizontalAdvance(QStringLiteral("50")));
  }
};

QTEST_MAIN(ReviewTest)
#include "review_test.moc"
