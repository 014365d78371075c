// The main window over the real work database: open a file through the import dialog,
// convert, review (alternative, edit, exclude), save as, overwrite with a backup, abort, and
// close during the load and during the search.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "../core/test_files.h"
#include "../db/db_fixture.h"
#include "db/database_work_table.h"
#include "db/work_database.h"
#include "support.h"
#include "text/sjis.h"
#include "ui/edit_address_form.h"
#include "ui/edit_file_form.h"
#include "ui/login_form.h"
#include "ui/login_prompt.h"
#include "ui/main_form.h"
#include "ui/work_store.h"

using namespace soranix;

namespace {

std::string Sjis(const char* utf8) { return sjis::Literal(utf8); }

// A merger list of two records, the first one with two alternatives.
ConversionDataFile TestMergerList() {
  std::vector<std::string> lines;
  for (const char* line : {"CV_DATA,ui-test", "長野県,北山郡,南川町,東原市,南川町,2005/09/20,#B", "#D,中野,中野町",
                           "#D,中野,南川中野", "静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23", "以上,,"}) {
    lines.push_back(Sjis(line));
  }
  return lines;
}

// Holds the run thread at a point of the run until the test lets it go, so that the window
// can be tried while the run is there. Never holds longer than half a minute.
class Gate {
 public:
  void Hold() { held_ = true; }
  bool Waiting() {
    const std::lock_guard lock(mutex_);
    return waiting_;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  void Pass() {  // on the run thread
    std::unique_lock lock(mutex_);
    if (!held_) return;
    waiting_ = true;
    released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
    waiting_ = false;
    held_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  bool waiting_ = false;
};

// The window's reports of the load, held at its first row by the gate.
class HeldLoad : public WorkProgress {
 public:
  HeldLoad(WorkProgress& window, Gate& gate) : window_(window), gate_(gate) {}
  void LoadStarted() override { window_.LoadStarted(); }
  void RowsRead(long count) override {
    gate_.Pass();
    window_.RowsRead(count);
  }
  void RowsLoaded(LoadEnd how, bool anyAddress) override { window_.RowsLoaded(how, anyAddress); }
  void LoadFinished() override { window_.LoadFinished(); }
  bool StopRequested() override { return window_.StopRequested(); }
  void ClearStarted() override { window_.ClearStarted(); }
  void ClearCommitted() override { window_.ClearCommitted(); }
  void ClearEnded() override { window_.ClearEnded(); }

 private:
  WorkProgress& window_;
  Gate& gate_;
};

// The real database behind the window, with the order of the calls that matter here noted
// (on the run thread, read once the run has ended). The search can be held by its gate.
class RecordingStore : public ui::WorkStore, public WorkTable {
 public:
  explicit RecordingStore(db::WorkDatabase& database) : database_(database), table_(database) {}
  QStringList calls;
  Gate searchGate;

  WorkTable& Table() override { return *this; }
  void ClearCustomerRows() override {
    calls << QStringLiteral("clear");
    database_.ClearCustomerRows();
  }
  void EmptyAfterRun() override {
    calls << QStringLiteral("empty");
    database_.EmptyAfterRun();
  }
  void Connect() override { table_.Connect(); }
  void Disconnect() override {
    calls << QStringLiteral("disconnect");
    table_.Disconnect();
  }
  bool TransactionActive() const override { return table_.TransactionActive(); }
  void Commit() override { table_.Commit(); }
  void LoadCustomerRows(const ImportSettings& settings) override { table_.LoadCustomerRows(settings); }
  std::optional<FileFingerprint> LoadedSource() const override { return table_.LoadedSource(); }
  std::vector<RowInput> FindCandidates(const std::string& prefecture, const std::string& oldName2) override {
    searchGate.Pass();
    return table_.FindCandidates(prefecture, oldName2);
  }
  void StoreNewAddress(RowKey lineIndex, const AddressParts& parts) override { table_.StoreNewAddress(lineIndex, parts); }

 private:
  db::WorkDatabase& database_;
  DatabaseWorkTable table_;
};

QStringList LogLines(TMainForm& form) { return form.logPane->toPlainText().split(QLatin1Char('\n')); }

// Runs `whenDue` once, at the first moment `due` holds while the window processes messages.
void Once(std::function<bool()> due, std::function<void()> whenDue) {
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, [poll, due, whenDue] {
    if (!due()) return;
    poll->stop();
    poll->deleteLater();
    whenDue();
  });
  poll->start();
}

}  // namespace

class MainRunTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<soranix::db::test::TempDatabase> file_;
  std::unique_ptr<db::WorkDatabase> database_;
  std::unique_ptr<RecordingStore> store_;
  std::unique_ptr<HeldLoad> heldLoad_;
  Gate loadGate_;
  std::string source_;

  // Starts the run and waits for its end; the window keeps taking events meanwhile.
  void Convert() {
    form_->convertAction->trigger();
    QVERIFY(form_->RunActive());
    QTRY_VERIFY_WITH_TIMEOUT(!form_->RunActive(), 60000);
  }

  void WriteSource(int fillerLines = 0) {
    std::ostringstream text;
    text << Sjis("コード,名前,住所1,住所2\r\n");
    text << Sjis("1,山田,長野県北山郡南川町,大字中野字上野12\r\n");
    text << Sjis("2,鈴木 花子,静岡県浜名郡新居町,新居1234\r\n");
    text << Sjis("3,佐藤,東京都千代田区,丸の内1\r\n");
    for (int i = 0; i < fillerLines; ++i) text << (4 + i) << Sjis(",某,東京都港区,芝公園") << i << "\r\n";
    source_ = dir_.filePath(QStringLiteral("customers.csv")).toStdString();
    std::ofstream(source_, std::ios::binary | std::ios::trunc) << text.str();
    std::remove((dir_.filePath(QStringLiteral("customers.old"))).toStdString().c_str());
  }

  // Opens the source through the import dialog, giving the roles by the column headers.
  void OpenSource() {
    uitest::WhenModal<TEditFileForm>([this](TEditFileForm* dialog) {
      uitest::Dialogs().SetNextFileName(QString::fromStdString(source_));
      dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
      dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->click();
      auto* header = dialog->findChild<QTableWidget*>(QStringLiteral("ListView1"))->horizontalHeader();
      const std::pair<int, const char*> roles[] = {{1, "N3"}, {2, "N11"}, {3, "N1"}};
      for (const auto& [column, item] : roles) {
        header->sectionClicked(column);
        dialog->findChild<QAction*>(QString::fromLatin1(item))->trigger();
      }
      uitest::OkButton(dialog)->click();
    });
    form_->loadAction->trigger();
    QVERIFY(form_->convertAction->isEnabled());
    QCOMPARE(LogLines(*form_).last(), QStringLiteral("■開始ボタンをクリックしてコンバートを開始してください"));
  }

 private slots:
  void initTestCase() { uitest::Setup(); }

  void init() {
    uitest::Reset();
    form_ = std::make_unique<TMainForm>(uitest::Dialogs());
    const db::DatabaseSettings settings = db::ReadDatabaseSettings(SORANIX_TEST_SETTINGS);
    file_ = std::make_unique<soranix::db::test::TempDatabase>();
    heldLoad_ = std::make_unique<HeldLoad>(form_->Progress(), loadGate_);
    database_ = std::make_unique<db::WorkDatabase>(file_->File(), db::EngineMode::Server, *heldLoad_);
    database_->Login() = settings.Login;
    store_ = std::make_unique<RecordingStore>(*database_);
    form_->SetWorkStore(store_.get());
    form_->SetDataLoader(TestMergerList);
    QVERIFY(form_->FormCreate({}));
    form_->show();
  }

  void cleanup() {
    if (form_->isVisible()) {
      form_->Flags().ResultsSaved = true;
      form_->close();
    }
    form_.reset();
    store_.reset();
    database_.reset();
    heldLoad_.reset();
    file_.reset();
    QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems()));
  }

  void refusedPasswordAsksForALoginAtStart() {
    const db::DatabaseLogin configured = db::ReadDatabaseSettings(SORANIX_TEST_SETTINGS).Login;
    TMainForm form(uitest::Dialogs());
    db::WorkDatabase database(file_->File(), db::EngineMode::Server, form.Progress());
    ui::LoginDialogPrompt prompt(&form, uitest::Dialogs(), QString());
    int asked = 0;
    // A wrong password first, then the configured one.
    std::function<void(TLoginForm*)> answer = [&](TLoginForm* dialog) {
      ++asked;
      QCOMPARE(dialog->UserName(), QString::fromStdString(configured.UserName));
      QVERIFY(dialog->Password().isEmpty());
      uitest::Type(dialog->findChild<QLineEdit*>(QStringLiteral("Edit2")),
                   asked == 1 ? QStringLiteral("still-wrong") : QString::fromStdString(configured.Password));
      if (asked == 1) uitest::WhenModal<TLoginForm>(answer);
      uitest::OkButton(dialog)->click();
    };
    uitest::WhenModal<TLoginForm>(answer);
    QVERIFY(form.FormCreate([&] { return db::CheckServerAtStartup(database, {configured.UserName, "wrong"}, prompt); }));
    QCOMPARE(asked, 2);
    QCOMPARE(database.Login().Password, configured.Password);
    QVERIFY(!database.Connected());
  }

  void convertReviewAndSave() {
    WriteSource();
    OpenSource();
    Convert();
    QCOMPARE(form_->Results().Count(), std::size_t(2));
    QCOMPARE(form_->statusPanel->text(), QStringLiteral("2 件"));
    const QStringList log = LogLines(*form_);
    // The test list's 東原市 is no municipality of today's postal data: the run says so.
    QCOMPARE(
        log.mid(log.size() - 4),
        (QStringList{QStringLiteral("■データ解析完了"), QStringLiteral("※行 2: 新住所の市区町村が今の郵便番号データにありません"),
                     QStringLiteral("※郵便番号データにない新住所: 1 件"), QStringLiteral("■データベース切断完了")}));
    QVERIFY(form_->saveAction->isEnabled() && form_->saveAsAction->isEnabled() && form_->ReportEnabled());
    QVERIFY(!form_->abortAction->isEnabled());
    QVERIFY(!form_->Flags().ResultsSaved);

    const ConversionResult& first = form_->Results().At(0);
    QCOMPARE(first.LineIndex, 1L);
    QCOMPARE(first.Mark, ResultMark::rmHasAlternatives);
    QCOMPARE(form_->Results().At(1).NewAddress[0], Sjis("静岡県湖西市新居町"));
    // Why a row is marked: the last column and the row's tool tip.
    const QAbstractItemModel* model = form_->findChild<QAbstractItemView*>(QStringLiteral("ListView1"))->model();
    const QString why = QStringLiteral("候補が複数あります、新住所の市区町村が今の郵便番号データにありません");
    QCOMPARE(model->headerData(9, Qt::Horizontal).toString(), QStringLiteral("理由"));
    QCOMPARE(model->index(0, 9).data().toString(), why);
    // A cell's tip holds its whole text, and for a marked row why.
    QCOMPARE(model->index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("長野県北山郡南川町\n") + why);
    QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("▽ ") + why);
    QVERIFY(model->index(1, 9).data().toString().isEmpty());
    QCOMPARE(model->index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("静岡県浜名郡新居町"));
    QVERIFY(!model->index(1, 0).data(Qt::ToolTipRole).isValid());

    // The second alternative, from the right-click menu.
    form_->resultsView->selectRow(0);
    const QList<QAction*> entries = form_->resultsMenu->actions();
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[4]->text(), QStringLiteral("長野県東原市南川町 ／ 南川中野上野12 ／ （空欄）"));
    entries[4]->trigger();
    QCOMPARE(form_->Results().At(0).NewAddress[1], Sjis("南川中野上野12"));

    // Edit the second row: a part typed in Japanese.
    form_->resultsView->selectRow(1);
    uitest::WhenModal<TEditAddressForm>([](TEditAddressForm* dialog) {
      uitest::Retype(dialog->findChild<QComboBox*>(QStringLiteral("ComboBox2")), QStringLiteral("新居１２３４"));
      uitest::OkButton(dialog)->click();
    });
    form_->editAction->trigger();
    QCOMPARE(form_->Results().At(1).NewAddress[1], Sjis("新居１２３４"));

    // Save as: a name without extension gets ".csv".
    const QString copy = dir_.filePath(QStringLiteral("converted"));
    uitest::Dialogs().SetNextFileName(copy);
    form_->saveAsAction->trigger();
    QVERIFY(form_->Flags().ResultsSaved);
    const std::string expected = Sjis(
        "コード,名前,住所1,住所2\r\n"
        "1,山田,長野県東原市南川町,南川中野上野12\r\n"
        "2,鈴木 花子,静岡県湖西市新居町,新居１２３４\r\n"
        "3,佐藤,東京都千代田区,丸の内1\r\n");
    QCOMPARE(FileBytes(copy.toStdString() + ".csv"), expected);

    // Exclude the first row, then overwrite: the backup holds the original bytes.
    const std::string original = FileBytes(source_);
    form_->resultsView->selectRow(0);
    form_->excludeAction->trigger();
    uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    form_->saveAction->trigger();
    const std::string backup = dir_.filePath(QStringLiteral("customers.old")).toStdString();
    QCOMPARE(FileBytes(backup), original);
    QCOMPARE(FileBytes(source_), Sjis("コード,名前,住所1,住所2\r\n"
                                      "1,山田,長野県北山郡南川町,大字中野字上野12\r\n"
                                      "2,鈴木 花子,静岡県湖西市新居町,新居１２３４\r\n"
                                      "3,佐藤,東京都千代田区,丸の内1\r\n"));
    QVERIFY(uitest::Dialogs().History().back().text.contains(QString::fromStdString(backup)));

    // Saved: the close asks nothing and empties the work table.
    QVERIFY(form_->close());
    QCOMPARE(store_->calls.last(), QStringLiteral("clear"));
    QCOMPARE(LogLines(*form_).last(), QStringLiteral("■終了処理が完了しました"));
  }

  // Overwrite, overwrite, save as, close: every file holds one conversion, and the backup
  // keeps the original.
  void repeatedSavesWriteOneConversion() {
    WriteSource();
    const std::string original = FileBytes(source_);
    OpenSource();
    Convert();
    QCOMPARE(form_->Results().Count(), std::size_t(2));
    const std::string once = Sjis(
        "コード,名前,住所1,住所2\r\n"
        "1,山田,長野県東原市南川町,中野町上野12\r\n"
        "2,鈴木 花子,静岡県湖西市新居町,新居1234\r\n"
        "3,佐藤,東京都千代田区,丸の内1\r\n");
    const std::string backup = dir_.filePath(QStringLiteral("customers.old")).toStdString();
    for (int save = 0; save < 2; ++save) {
      uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
      uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
      form_->saveAction->trigger();
      QCOMPARE(FileBytes(source_), once);
      QCOMPARE(FileBytes(backup), original);
    }
    const QString copy = dir_.filePath(QStringLiteral("copy.csv"));
    QFile::remove(copy);
    uitest::Dialogs().SetNextFileName(copy);
    form_->saveAsAction->trigger();
    QCOMPARE(FileBytes(copy.toStdString()), once);
    QVERIFY(form_->close());
    QCOMPARE(FileBytes(source_), once);
    QCOMPARE(FileBytes(backup), original);
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(4));  // two questions, two backup notices
  }

  void abortKeepsTheRowsListed() {
    WriteSource();
    OpenSource();
    store_->searchGate.Hold();
    Once([this] { return !form_->Flags().RunStopped && store_->searchGate.Waiting(); },
         [this] {
           // Asked in the search, which keeps the record's rows found so far, and again at the next line.
           uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
           uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
           form_->abortAction->trigger();
           store_->searchGate.Release();
         });
    Convert();
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t(2));
    QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("中断しますか?"));
    QVERIFY(LogLines(*form_).contains(QStringLiteral("■データ解析を中止しました")));
    QVERIFY(form_->loadAction->isEnabled() && form_->convertAction->isEnabled());
    QVERIFY(!form_->abortAction->isEnabled());
  }

  void closeDuringTheLoadIsRefused() {
    WriteSource(3000);
    OpenSource();
    QVERIFY(!form_->abortAction->isEnabled());
    bool abortDuringLoad = false;
    loadGate_.Hold();
    Once([this] { return form_->Flags().Loading && loadGate_.Waiting(); },
         [this, &abortDuringLoad] {
           abortDuringLoad = form_->abortAction->isEnabled();
           uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
           QVERIFY(!form_->close());
           loadGate_.Release();
         });
    Convert();
    QVERIFY(abortDuringLoad);  // the load can be aborted, though not closed
    QCOMPARE(uitest::Dialogs().History().front().text, QStringLiteral("データ取り込み中は終了できません"));
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->Results().Count(), std::size_t(2));  // the load went on and the run ended normally
    QCOMPARE(store_->calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("empty")}));
  }

  void abortDuringTheLoad() {
    WriteSource(3000);
    OpenSource();
    loadGate_.Hold();
    Once([this] { return form_->Flags().Loading && form_->abortAction->isEnabled() && loadGate_.Waiting(); },
         [this] {
           uitest::Dialogs().SetNextAnswer(QMessageBox::Yes);
           form_->abortAction->trigger();
           loadGate_.Release();
         });
    Convert();
    QCOMPARE(uitest::Dialogs().History().back().text, QStringLiteral("中断しますか?"));
    QVERIFY(LogLines(*form_).contains(QStringLiteral("■データ解析を中止しました")));
    QCOMPARE(form_->Results().Count(), std::size_t(0));
    QVERIFY(!form_->Flags().Loading);
    QVERIFY(form_->Flags().RunStopped);
    QVERIFY(form_->loadAction->isEnabled() && form_->convertAction->isEnabled());
    QCOMPARE(store_->calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("empty")}));
  }

  // Failures a user can meet, told in plain Japanese with their cause, and never logged as success.
  void failuresAreToldAndNeverLoggedAsSuccess_data() {
    QTest::addColumn<QByteArray>("replacement");  // the file's bytes once it was opened
    QTest::addColumn<QStringList>("told");
    const std::string overlong = Sjis("5,長い,東京都") + std::string(600, 'x') + ",1\r\n";
    QTest::newRow("a field longer than the work table")
        << QByteArray::fromStdString(Sjis("コード,名前,住所1,住所2\r\n1,山田,長野県北山郡南川町,1\r\n") + overlong)
        << QStringList{QStringLiteral("行 2 (ファイルの 3 行目) の住所欄 1"), QStringLiteral("606 バイト"),
                       QStringLiteral("500 バイト")};
    QTest::newRow("utf-16") << QByteArray(
                                   "\xFF\xFE"
                                   "1\0,\0a\0\r\0\n\0",
                                   12)
                            << QStringList{QStringLiteral("UTF-16")};
    QTest::newRow("binary") << QByteArray("PK\x03\x04\x14\0\x06\0", 8) << QStringList{QStringLiteral("バイナリ")};
  }
  void failuresAreToldAndNeverLoggedAsSuccess() {
    QFETCH(QByteArray, replacement);
    QFETCH(QStringList, told);
    WriteSource();
    OpenSource();
    std::ofstream(source_, std::ios::binary | std::ios::trunc) << replacement.toStdString();
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    Convert();
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Error);
    const QString text = uitest::Dialogs().History().back().text;
    for (const QString& part : told) QVERIFY2(text.contains(part), qPrintable(text));
    const QStringList log = LogLines(*form_);
    QVERIFY2(!log.contains(QStringLiteral("■データ解析完了")), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("■エラーのためデータ解析を中止しました")));
    QVERIFY(!form_->Flags().Loading);
    QVERIFY(form_->loadAction->isEnabled());
  }

  void utf8FileConvertsInTheWindowAndKeepsItsBytes() {
    const std::string original =
        "\xEF\xBB\xBF"
        "コード,名前,住所1,住所2\r\n"
        "1,𠮷田,長野県北山郡南川町,大字中野字上野1−2\r\n"
        "2,\"鈴木, 花子\",静岡県浜名郡新居町,新居1234〜\r\n";
    source_ = dir_.filePath(QStringLiteral("utf8.csv")).toStdString();
    std::ofstream(source_, std::ios::binary | std::ios::trunc) << original;
    OpenSource();
    QCOMPARE(form_->Settings().Encoding, TextEncoding::Utf8);
    Convert();
    QCOMPARE(form_->Results().Count(), std::size_t(2));
    QCOMPARE(form_->Results().At(1).Name, Sjis("鈴木, 花子"));
    const QString copy = dir_.filePath(QStringLiteral("utf8-converted.csv"));
    uitest::Dialogs().SetNextFileName(copy);
    form_->saveAsAction->trigger();
    QCOMPARE(FileBytes(copy.toStdString()), std::string("\xEF\xBB\xBF"
                                                        "コード,名前,住所1,住所2\r\n"
                                                        "1,𠮷田,長野県東原市南川町,中野町上野1−2\r\n"
                                                        "2,\"鈴木, 花子\",静岡県湖西市新居町,新居1234〜\r\n"));
  }

  // The run empties the work table as it ends; the next run loads the file again and finds
  // the same rows, and the window took input all along.
  void theRunLeavesAnEmptyTableForTheNext() {
    WriteSource(2000);
    OpenSource();
    for (int run = 0; run < 2; ++run) {
      // The first run's results are not written back: the second asks, and is told to go on.
      if (run > 0) uitest::Dialogs().SetNextAnswer(QMessageBox::No);
      Convert();
      QCOMPARE(form_->Results().Count(), std::size_t(2));
      QVERIFY(db::test::ReadTable(file_->File()).empty());
      QVERIFY(form_->convertAction->isEnabled() && form_->loadAction->isEnabled());
      QVERIFY(form_->runProgress->isHidden());
    }
    QCOMPARE(store_->calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("empty"), QStringLiteral("disconnect"),
                                         QStringLiteral("empty")}));
  }

  // While the run searches, the window shows its phase and offers the abort command alone;
  // once it has ended, the listed rows can be changed.
  void theWindowFollowsTheRunOnItsThread() {
    WriteSource();
    OpenSource();
    store_->searchGate.Hold();
    QStringList seen;
    Once([this] { return store_->searchGate.Waiting(); },
         [this, &seen] {
           QCoreApplication::sendPostedEvents();  // what the run reported before it was held
           if (!form_->abortAction->isEnabled()) seen << QStringLiteral("no abort");
           if (form_->runProgress->isVisible()) seen << form_->runProgress->format();
           if (form_->loadAction->isEnabled() || form_->convertAction->isEnabled()) seen << QStringLiteral("open or convert");
           store_->searchGate.Release();
         });
    Convert();
    QCOMPARE(seen, QStringList{QStringLiteral("検索 %p%")});
    QVERIFY(form_->runProgress->isHidden());
    form_->resultsView->selectRow(0);
    QVERIFY(form_->editAction->isEnabled() && form_->excludeAction->isEnabled());
  }

  void closeDuringTheSearch_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("yes stops the run and closes after its end") << true;
    QTest::newRow("no lets the run go on") << false;
  }
  void closeDuringTheSearch() {
    QFETCH(bool, stop);
    WriteSource();
    OpenSource();
    store_->searchGate.Hold();
    Once([this] { return !form_->Flags().RunStopped && store_->searchGate.Waiting(); },
         [this, stop] {
           uitest::Dialogs().SetNextAnswer(stop ? QMessageBox::Yes : QMessageBox::No);
           QVERIFY(!form_->close());  // never while the run is still on its way out
           store_->searchGate.Release();
         });
    form_->convertAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->RunActive(), 60000);
    QCOMPARE(uitest::Dialogs().History().front().text, QStringLiteral("中断しますか?"));
    if (stop) {
      // The run's end steps disconnected before the close emptied the table, and no
      // question about unsaved results came in between.
      QTRY_VERIFY(!form_->isVisible());
      QCOMPARE(store_->calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("empty"), QStringLiteral("clear")}));
      QCOMPARE(uitest::Dialogs().History().size(), std::size_t(1));
      QCOMPARE(LogLines(*form_).last(), QStringLiteral("■終了処理が完了しました"));
    } else {
      // A close the run's end allowed would be queued by now: let what is queued run first.
      bool queuedRan = false;
      QTimer::singleShot(0, form_.get(), [&queuedRan] { queuedRan = true; });
      QTRY_VERIFY(queuedRan);
      QVERIFY(form_->isVisible());
      QCOMPARE(form_->Results().Count(), std::size_t(2));
      QVERIFY(LogLines(*form_).contains(QStringLiteral("■データ解析完了")));
      QCOMPARE(store_->calls, (QStringList{QStringLiteral("disconnect"), QStringLiteral("empty")}));
    }
  }
};

QTEST_MAIN(MainRunTest)
#include "main_run_test.moc"
