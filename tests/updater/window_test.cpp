// The window TForm1 over a real HTTP server on 127.0.0.1 (QT_QPA_PLATFORM=offscreen).

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "message_box.h"
#include "qt_japanese.h"
#include "test_support.h"
#include "tornel_form.h"

using namespace tornel;
using namespace tornel::test;

// Drives the window with mouse clicks and reads its controls back by object name, against files
// served from a temporary directory. The server and the shared files are set up once, while each
// test gets a new installation folder and a new window from init(). Messages land in shown_, so no
// box blocks a run. Start() returns only when the run is over, so a test that wants to act in the
// middle registers its action with WhenBytesArrive() first.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void opensIdleWithItsControls();
  void missingSettingsFileIsReportedAndNoTargetMatches();
  void successfulUpdateClosesAndStartsTheProgram();
  void failedFetchReturnsToIdle();
  void abortButtonStopsASlowTransfer();
  void closingDuringARunAbortsItFirst();
  void qtOwnTextsAreJapanese();
  void startSettlesAnInterruptedInstall();

 private:
  // The title is derived from the icon through TitleOf, so checking the title also checks which
  // kind of message was raised.
  struct Shown {
    MessageIcon icon;
    QString title;
    QString text;
  };

  template <typename T>
  T* Control(const char* name) const {
    // Object name and widget type must both match, otherwise findChild gives null, and callers use
    // the result directly.
    return form_->findChild<T*>(QLatin1String(name));
  }
  // An empty log gives a list with one empty string, so last() is valid even then.
  QStringList Log() const { return Control<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n')); }
  void Start(const QString& address);
  // Calls action once the slow file (200000 bytes) has begun to arrive.
  void WhenBytesArrive(std::function<void()> action);
  void Serve(const QString& name, const QByteArray& bytes);
  QString File(const QString& name) const { return server_.Url(QStringLiteral("/files/") + name); }
  // The window, its messages recorded instead of shown.
  std::unique_ptr<TForm1> NewForm() {
    // The callback can run as early as the constructor of TForm1. It writes to shown_, which is
    // declared after form_ and so destroyed before it; cleanup() therefore has to drop the window
    // first.
    return std::make_unique<TForm1>(folder_->Paths(), [this](QWidget*, MessageIcon icon, const QString& text) {
      shown_.append({icon, message_box::TitleOf(icon), text});
    });
  }
  // The messages shown since the last call.
  QList<Shown> TakeShown() { return std::exchange(shown_, {}); }

  // Declared before server_, so the directory outlives the server that reads from it.
  QTemporaryDir served_;
  TestServer server_;
  std::unique_ptr<UpdaterFolder> folder_;
  std::unique_ptr<TForm1> form_;
  QList<Shown> shown_;
};

void WindowTest::initTestCase() {
  QVERIFY(server_.Start(served_.path()));
  Serve(QStringLiteral("soranix.new"), "new soranix");
  // The same two arguments are repeated where tests compute the checksum, and the size is also
  // part of the label text in WhenBytesArrive(). Change them together.
  Serve(QStringLiteral("big"), RandomBytes(200000, 5));
  // The first line is matched against the installation's settings. The second holds the address,
  // the destination name and the MD5 in hex, separated by commas.
  Serve(QStringLiteral("update.txt"),
        Information({QStringLiteral("soranix,1.1"),
                     File(QStringLiteral("soranix.new")) + QStringLiteral(",soranix,") + HexMD5("new soranix")}));
}

void WindowTest::init() {
  folder_ = std::make_unique<UpdaterFolder>();
  QVERIFY(QFile::copy(QStringLiteral(STANDIN_EXECUTABLE), folder_->Path(QStringLiteral("soranix"))));
  form_ = NewForm();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowTest::cleanup() {
  // The window goes before the folder because its destructor still works there: it removes
  // torneltmp and may start the program. Messages are dropped last, so none reach the next test.
  form_.reset();
  folder_.reset();
  TakeShown();
}

void WindowTest::Serve(const QString& name, const QByteArray& bytes) {
  QFile file(served_.filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

void WindowTest::Start(const QString& address) {
  Control<QLineEdit>("Edit1")->setText(address);
  QTest::mouseClick(StartButton(form_.get()), Qt::LeftButton);  // returns when the run has ended
}

// The timer can fire during Start() because the run keeps processing events while it waits. It
// belongs to the window, so it goes away with it if the bytes never come.
void WindowTest::WhenBytesArrive(std::function<void()> action) {
  auto* poll = new QTimer(form_.get());
  connect(poll, &QTimer::timeout, poll, [this, poll, action] {
    // Only the end of the text is compared, since the count of received bytes in front of it
    // varies.
    if (!Control<QLabel>("Label2")->text().endsWith(QStringLiteral(" / 200000 バイト 受信中..."))) return;
    // Stopped before the action, which may process events itself and would otherwise be entered
    // again by the next tick. Deletion is deferred because this lambda belongs to the timer's own
    // connection.
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start(5);
}

void WindowTest::opensIdleWithItsControls() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("ソラニア・アップデート"));
  // Sized by its layout: every control shows in full, top to bottom as the window reads, with
  // Start and Abort side by side on their own line.
  QVERIFY(form_->width() >= form_->minimumSizeHint().width());
  QVERIFY(form_->height() >= form_->minimumSizeHint().height());
  // Maps to window coordinates, so controls with different parents can be compared.
  const auto inWindow = [this](QWidget* control) { return QRect(control->mapTo(form_.get(), QPoint(0, 0)), control->size()); };
  // Abort is left out because it shares a line with Start and would fail the strict top-to-bottom
  // check.
  const QList<QWidget*> lines{Control<QLabel>("Label1"), Control<QLineEdit>("Edit1"),           StartButton(form_.get()),
                              Control<QLabel>("Label2"), Control<QProgressBar>("ProgressBar1"), Control<QPlainTextEdit>("Memo1")};
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QVERIFY2(form_->rect().contains(inWindow(lines[i])), qPrintable(lines[i]->objectName()));
    // QRect::bottom() is top + height - 1: a control at 10 with height 20 ends at 29, so the next
    // may start at 30 but not at 29.
    if (i > 0) QVERIFY2(inWindow(lines[i]).top() > inWindow(lines[i - 1]).bottom(), qPrintable(lines[i]->objectName()));
  }
  const QRect start = inWindow(StartButton(form_.get())), abort = inWindow(AbortButton(form_.get()));
  QVERIFY(form_->rect().contains(abort));
  QCOMPARE(abort.top(), start.top());
  QVERIFY(!abort.intersects(start));
  // Tab goes from the address to Start, Abort and the log.
  const QStringList tabOrder{QStringLiteral("Edit1"), QStringLiteral("Button1"), QStringLiteral("Button2"),
                             QStringLiteral("Memo1")};
  QStringList walked;
  // The focus chain is a ring, so the walk ends on coming back to the window. It also passes
  // through other widgets, hence the filter by name. Abort counts although it is disabled, because
  // only the focus policy is looked at.
  for (QWidget* w = form_->nextInFocusChain(); w != form_.get(); w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && tabOrder.contains(w->objectName())) walked << w->objectName();
  }
  QCOMPARE(walked, tabOrder);
  QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("送られたURLを入力してください。"));
  QCOMPARE(Control<QLineEdit>("Edit1")->text(), QString());
  QCOMPARE(StartButton(form_.get())->text(), QStringLiteral("開始(&S)"));
  QCOMPARE(AbortButton(form_.get())->text(), QStringLiteral("中止(&A)"));
  QVERIFY(StartButton(form_.get())->isEnabled());
  QVERIFY(!AbortButton(form_.get())->isEnabled());
  QCOMPARE(Control<QLabel>("Label2")->text(), QString());
  QCOMPARE(Control<QProgressBar>("ProgressBar1")->maximum(), 100);
  QCOMPARE(Control<QPlainTextEdit>("Memo1")->toPlainText(), QString());
  QVERIFY(TakeShown().isEmpty());
}

void WindowTest::missingSettingsFileIsReportedAndNoTargetMatches() {
  // The settings are read while the window is constructed, so the one from init() has to be
  // replaced after the file is gone.
  form_.reset();
  QFile::remove(folder_->Path(QStringLiteral("tornel.ini")));
  form_ = NewForm();
  auto shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].title, QStringLiteral("エラー"));
  QVERIFY(shown[0].text.contains(folder_->Path(QStringLiteral("tornel.ini"))));

  form_->show();
  Start(File(QStringLiteral("update.txt")));
  shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].title, QStringLiteral("警告"));
  QCOMPARE(shown[0].text, QStringLiteral("アップデート対象が異なります"));
  QCOMPARE(Log().last(), QStringLiteral("操作を中断しました"));
}

void WindowTest::successfulUpdateClosesAndStartsTheProgram() {
  Start(File(QStringLiteral("update.txt")));
  const auto shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].title, QStringLiteral("情報"));
  QCOMPARE(shown[0].text, QStringLiteral("ソラニアを起動します"));
  QVERIFY(Log().contains(QStringLiteral("更新が終了しました")));
  QVERIFY(!form_->isVisible());
  QVERIFY(form_->LaunchRequested());
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), QByteArray("new soranix"));

  // The new "program" is no program; put the stand-in back to see that it is started.
  QFile::remove(folder_->Path(QStringLiteral("soranix")));
  // QFile::copy refuses to overwrite, so the remove above must come first.
  QVERIFY(QFile::copy(QStringLiteral(STANDIN_EXECUTABLE), folder_->Path(QStringLiteral("soranix"))));
  QVERIFY(QFile::exists(folder_->Path(QStringLiteral("torneltmp"))));
  form_.reset();
  QVERIFY(!QFile::exists(folder_->Path(QStringLiteral("torneltmp"))));
  // The started process runs on its own; this polls for the file it leaves and goes on as soon as
  // it appears.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder_->Path(QStringLiteral("standin-ran"))), 10000);
}

void WindowTest::failedFetchReturnsToIdle() {
  Start(File(QStringLiteral("none.txt")));
  const auto shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].title, QStringLiteral("エラー"));
  QCOMPARE(shown[0].text, QStringLiteral("ファイルの受信に失敗しました"));
  QCOMPARE(Log().last(), QStringLiteral("操作を中断しました"));
  QVERIFY(StartButton(form_.get())->isEnabled());
  QVERIFY(!AbortButton(form_.get())->isEnabled());
  QVERIFY(form_->isVisible());
  QVERIFY(!form_->LaunchRequested());
}

void WindowTest::abortButtonStopsASlowTransfer() {
  // The checksum is the right one for the served bytes, so only the abort can end this run early.
  Serve(QStringLiteral("slow.txt"),
        Information({QStringLiteral("soranix,1.1"),
                     server_.Url(QStringLiteral("/slow/big")) + QStringLiteral(",soranix,") + HexMD5(RandomBytes(200000, 5))}));
  bool buttonsDuringTheRun = false;
  WhenBytesArrive([&] {
    buttonsDuringTheRun = !StartButton(form_.get())->isEnabled() && AbortButton(form_.get())->isEnabled();
    QTest::mouseClick(AbortButton(form_.get()), Qt::LeftButton);
  });
  Start(File(QStringLiteral("slow.txt")));

  // Also proves that the action ran, since the flag stays false otherwise.
  QVERIFY(buttonsDuringTheRun);
  const auto shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].title, QStringLiteral("情報"));
  QCOMPARE(shown[0].text, QStringLiteral("ファイルの受信を中断しました"));
  QCOMPARE(Log().last(), QStringLiteral("操作を中断しました"));
  QVERIFY(StartButton(form_.get())->isEnabled());
  QVERIFY(!AbortButton(form_.get())->isEnabled());
  // The download is kept under the name 1 until it is installed; an abort must not leave it
  // behind.
  QVERIFY(!QFile::exists(folder_->Path(QStringLiteral("1"))));

  // A second run in the same window shows that the abort does not carry over.
  Start(File(QStringLiteral("update.txt")));
  QVERIFY(form_->LaunchRequested());
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), QByteArray("new soranix"));
  // The launch is still pending and happens when cleanup() destroys the window, so a real
  // executable has to be back in place.
  QFile::remove(folder_->Path(QStringLiteral("soranix")));
  QVERIFY(QFile::copy(QStringLiteral(STANDIN_EXECUTABLE), folder_->Path(QStringLiteral("soranix"))));
}

void WindowTest::closingDuringARunAbortsItFirst() {
  Serve(QStringLiteral("slow2.txt"),
        Information({QStringLiteral("soranix,1.1"),
                     server_.Url(QStringLiteral("/slow/big")) + QStringLiteral(",soranix,") + HexMD5(RandomBytes(200000, 5))}));
  WhenBytesArrive([this] { form_->close(); });
  Start(File(QStringLiteral("slow2.txt")));

  QVERIFY(!form_->isVisible());
  QVERIFY(!form_->LaunchRequested());
  const auto shown = TakeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].text, QStringLiteral("ファイルの受信を中断しました"));
  // The installed program was neither emptied nor replaced by the partly received file.
  QVERIFY(QFileInfo(folder_->Path(QStringLiteral("soranix"))).size() > 0);
  QVERIFY(folder_->Read(QStringLiteral("soranix")) != RandomBytes(200000, 5));
}

// The standard buttons and dialogs that Qt words itself, as tornel's start sets them up.
void WindowTest::qtOwnTextsAreJapanese() {
  // Installed before the box is built, because the buttons get their texts when they are created.
  QVERIFY(InstallQtJapanese(*QCoreApplication::instance()));
  QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
  QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("はい(&Y)"));
  QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("いいえ(&N)"));
  QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

// Tornel was killed while it made the copies of an install: its next start removes them and
// says so; the installed program is left as it was.
void WindowTest::startSettlesAnInterruptedInstall() {
  form_.reset();
  const QByteArray installed = folder_->Read(QStringLiteral("soranix"));
  // The copy is cut off at 100 bytes, as if the kill came halfway through. Restoring from it would
  // damage the program, which the comparison with installed below would catch.
  folder_->Write(QStringLiteral("soranix.tornel-old"), installed.left(100));
  // The state says that copies were being made but no destination had been replaced yet, so
  // undoing means only deleting the copy, the temporary and the journal.
  folder_->Write(QStringLiteral("tornel.journal"),
                 R"({"state": "prepared", "files": [{"destination": "soranix", "existed": true}], "temporaries": ["1"]})");
  folder_->Write(QStringLiteral("1"), "new soranix");

  form_ = NewForm();
  // The whole log is compared, so this has to be its only line, written during construction.
  QCOMPARE(Log(), QStringList{QStringLiteral("中断された更新を取り消し、ファイルを更新前に戻しました")});
  QVERIFY(TakeShown().isEmpty());
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), installed);
  for (const char* left : {"soranix.tornel-old", "tornel.journal", "1"})
    QVERIFY2(!QFile::exists(folder_->Path(QLatin1String(left))), left);
}

// Runs the private slots in the order of their declaration, with init() and cleanup() around each
// test. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
