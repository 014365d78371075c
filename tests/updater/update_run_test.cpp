// Update runs against a real HTTP server on 127.0.0.1, without the window.

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include "test_support.h"
#include "text/sjis.h"
#include "update_run.h"

using namespace tornel;
using namespace tornel::test;

namespace {

// Expected as the last log line both of runs that fail and of runs that are aborted.
const QString kAborted = QStringLiteral("操作を中断しました");

}  // namespace

// Qt Test calls init and cleanup around each test and each data row, so the updater folder, view
// and run are fresh every time. The server and its folder are shared by the whole class, which is
// why the tests serve their files under separate folders such as u1 and u2.
class UpdateRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void updatesSeveralFiles();
  void blankLinesCountAndAnEmptyFileVerifies();
  void headerAndBlankLinesOnlyInstallNothing();
  void informationFetchLog_data();
  void informationFetchLog();
  void followsRedirects();
  void endsWithoutInstalling_data();
  void endsWithoutInstalling();
  void putsBackReplacedFilesWhenACopyFails();
  void replacesARunningProgram();
  void abortsWhileTheBodyArrives_data();
  void abortsWhileTheBodyArrives();
  void checksServerCertificates();
  void namesAreShiftJis();
  void anUnsettledJournalBlocksTheNextInstall();
  void signedInformation_data();
  void signedInformation();

 private:
  // Serves bytes under /files/name.
  void Serve(const QString& name, const QByteArray& bytes);
  // Only builds the address and does not look whether the file is served; the rows that expect a
  // 404 rely on that.
  QString File(const QString& name) const { return server_.Url(QStringLiteral("/files/") + name); }
  RunEnd RunWith(const QByteArray& information);
  void VerifyNothingLeft() const;

  // Declared before server_, so the server process is stopped before the folder it serves is
  // removed.
  QTemporaryDir served_;
  TestServer server_;
  std::unique_ptr<UpdaterFolder> folder_;
  std::unique_ptr<RecordingView> view_;
  std::unique_ptr<UpdateRun> run_;
  // The folder as it was before the run. A test that changes the folder itself has to take this
  // again before it runs the update.
  QMap<QString, QByteArray> installed_;
  int served_count_ = 0;
};

// One server for the whole class: Serve writes into its folder while it is running, so later files
// need no restart.
void UpdateRunTest::initTestCase() { QVERIFY(server_.Start(served_.path())); }

void UpdateRunTest::init() {
  folder_ = std::make_unique<UpdaterFolder>();
  folder_->Write(QStringLiteral("soranix"), "old soranix");
  // The execute bits let a test see whether a replaced program can still be started, and Snapshot
  // would show them lost after an update that was undone.
  QFile::setPermissions(folder_->Path(QStringLiteral("soranix")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  folder_->Write(QStringLiteral("data/CV_data.dat"), "old data");
  installed_ = folder_->Snapshot();
  view_ = std::make_unique<RecordingView>();
  // The name is given in Shift-JIS, as ReadTargetSettings would return it, and appears decoded in
  // the messages.
  run_ = std::make_unique<UpdateRun>(folder_->Paths(), TargetSettings{soranix::sjis::Literal("ソラニア"), "soranix"}, *view_);
  // A short limit, so that the rows with a stalled server end soon as failed fetches.
  run_->SetTimeout(1500);
}

void UpdateRunTest::cleanup() {
  // The run was given a reference to the view, so it has to go first.
  run_.reset();
  view_.reset();
  folder_.reset();
}

// Names may contain folders, such as "u1/soranix", which are created here. A failed check returns
// only from this helper: Qt Test marks the test as failed, but the caller goes on.
void UpdateRunTest::Serve(const QString& name, const QByteArray& bytes) {
  const QString path = served_.filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

RunEnd UpdateRunTest::RunWith(const QByteArray& information) {
  // The counter runs on through the whole class, so no test or data row gets the information of an
  // earlier one.
  const QString name = QStringLiteral("info%1.txt").arg(++served_count_);
  Serve(name, information);
  return run_->Run(File(name));
}

// No numbered temporary file and no copy of an installed file is left behind.
void UpdateRunTest::VerifyNothingLeft() const {
  // toInt accepts only a name that is a number as a whole, so "3" is reported while "CV_data.dat"
  // is not.
  for (const QString& entry : folder_->Snapshot().keys()) {
    QVERIFY2(!entry.contains(QLatin1String(".tornel-")) && !entry.startsWith(QLatin1String("tornel.journal")), qPrintable(entry));
    bool number = false;
    entry.toInt(&number);
    QVERIFY2(!number, qPrintable(entry));
  }
}

void UpdateRunTest::updatesSeveralFiles() {
  const QByteArray program = RandomBytes(300000, 1);
  const QByteArray readme = "new readme\r\n";
  const QByteArray data = RandomBytes(5000, 2);
  Serve(QStringLiteral("u1/soranix"), program);
  Serve(QStringLiteral("u1/readme.txt"), readme);
  Serve(QStringLiteral("u1/CV_data.dat"), data);
  const RunEnd end = RunWith(Information({
      QStringLiteral("soranix,1.1"),
      File(QStringLiteral("u1/soranix")) + QStringLiteral(",soranix,") + HexMD5(program),
      File(QStringLiteral("u1/readme.txt")) + QStringLiteral(",readme.txt,") + HexMD5(readme),
      File(QStringLiteral("u1/CV_data.dat")) + QStringLiteral(",data\\CV_data.dat,") + HexMD5(data),
  }));

  QCOMPARE(end, RunEnd::Succeeded);
  // The log as it stands at the end, where each progress line has been replaced by its final text;
  // "接続中...", for example, is gone. The order matters too: the three files are received and
  // verified before the first installed one is replaced, so a failed download leaves the
  // installation untouched.
  const QStringList expectedLog{
      QStringLiteral("接続完了"),
      QStringLiteral("ホストアドレス: 127.0.0.1"),
      QStringLiteral("アップデート情報受信完了"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/soranix")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイルを検査中... OK"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/readme.txt")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイルを検査中... OK"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/CV_data.dat")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイルを検査中... OK"),
      QStringLiteral("ファイルsoranixを更新中... OK"),
      QStringLiteral("ファイルreadme.txtを更新中... OK"),
      QStringLiteral("ファイルdata\\CV_data.datを更新中... OK"),
      QStringLiteral("更新が終了しました"),
  };
  QCOMPARE(view_->log, expectedLog);
  // readme.txt is the second line after the header, and three file lines and the closing line make
  // 4.
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u1/readme.txt")) +
                                     QStringLiteral("を受信中... (2 / 4)")));  // the closing line counts
  // The status still shows the last file fetched, CV_data.dat with its 5000 bytes.
  QCOMPARE(view_->status, QStringLiteral("5000 / 5000 バイト 受信中..."));
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(view_->messages[0].icon, MessageIcon::Information);
  QCOMPARE(view_->messages[0].text, QStringLiteral("ソラニアを起動します"));

  QCOMPARE(folder_->Read(QStringLiteral("soranix")), program);
  QCOMPARE(folder_->Read(QStringLiteral("readme.txt")), readme);
  QCOMPARE(folder_->Read(QStringLiteral("data/CV_data.dat")), data);
  QVERIFY(QFileInfo(folder_->Path(QStringLiteral("soranix"))).isExecutable());  // the program can still be started
  VerifyNothingLeft();
}

void UpdateRunTest::blankLinesCountAndAnEmptyFileVerifies() {
  Serve(QStringLiteral("u2/empty.dat"), QByteArray());
  Serve(QStringLiteral("u2/two.txt"), "two");
  const RunEnd end = RunWith(Information({
      QStringLiteral("soranix,1.1"),
      QString(),
      File(QStringLiteral("u2/empty.dat")) + QStringLiteral(",empty.dat,d41d8cd98f00b204e9800998ecf8427e"),
      File(QStringLiteral("u2/skipped.txt")) + QStringLiteral(",skipped.txt"),
      File(QStringLiteral("u2/two.txt")) + QStringLiteral(",two.txt,") + HexMD5("two"),
  }));

  QCOMPARE(end, RunEnd::Succeeded);
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u2/empty.dat")) +
                                     QStringLiteral("を受信中... (2 / 5)")));
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u2/two.txt")) +
                                     QStringLiteral("を受信中... (4 / 5)")));
  // Two checks for three file lines: the line of two fields is passed over without a fetch, an
  // error or a log line.
  QCOMPARE(view_->log.count(QStringLiteral("ファイルを検査中... OK")), 2);
  QVERIFY(!view_->operations.join(QLatin1Char('\n')).contains(QLatin1String("skipped")));
  QVERIFY(QFileInfo(folder_->Path(QStringLiteral("empty.dat"))).isFile());
  QCOMPARE(folder_->Read(QStringLiteral("empty.dat")), QByteArray());
  QCOMPARE(folder_->Read(QStringLiteral("two.txt")), QByteArray("two"));
  QVERIFY(!QFile::exists(folder_->Path(QStringLiteral("skipped.txt"))));
  VerifyNothingLeft();
}

void UpdateRunTest::headerAndBlankLinesOnlyInstallNothing() {
  // Information without file lines is a complete update that changes nothing. It ends as a success
  // and still announces the start of the program.
  QCOMPARE(RunWith(Information({QStringLiteral("soranix,1.1"), QString(), QString()})), RunEnd::Succeeded);
  QCOMPARE(view_->log.last(), QStringLiteral("更新が終了しました"));
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(view_->messages[0].text, QStringLiteral("ソラニアを起動します"));
  QCOMPARE(folder_->Snapshot(), installed_);
}

void UpdateRunTest::informationFetchLog_data() {
  QTest::addColumn<QString>("host");
  QTest::addColumn<QStringList>("operations");
  const QStringList numeric{
      QStringLiteral("add: 接続中..."),
      QStringLiteral("replace: 接続完了"),
      QStringLiteral("add: ホストアドレス: 127.0.0.1"),
      QStringLiteral("add: 受信中"),
      QStringLiteral("replace: アップデート情報受信完了"),
  };
  QTest::newRow("numeric address") << QStringLiteral("127.0.0.1") << numeric;
  // The insertion moves the later entries down by one, so the host address line, at index 2 in the
  // numeric list, is at 3 here. A numeric address needs no lookup and so has no "found" line.
  QStringList named = numeric;
  named.insert(1, QStringLiteral("replace: ホストが見つかりました"));
  named[3] = QStringLiteral("add: ホストアドレス: localhost");
  QTest::newRow("host name") << QStringLiteral("localhost") << named;
}

void UpdateRunTest::informationFetchLog() {
  QFETCH(QString, host);
  QFETCH(QStringList, operations);
  Serve(QStringLiteral("log.txt"), Information({QStringLiteral("soranix,1.1"), QString()}));
  QString address = File(QStringLiteral("log.txt"));
  // Only the host is exchanged; port and path stay, so both rows reach the same server.
  address.replace(QLatin1String("127.0.0.1"), host);
  QCOMPARE(run_->Run(address), RunEnd::Succeeded);
  // Compares only the beginning, since the run goes on logging after the information has arrived.
  QCOMPARE(view_->operations.mid(0, operations.size()), operations);
}

void UpdateRunTest::followsRedirects() {
  Serve(QStringLiteral("u3/readme.txt"), "redirected");
  Serve(QStringLiteral("u3/info.txt"),
        Information({
            QStringLiteral("soranix,1.1"),
            server_.Url(QStringLiteral("/redirect/files/u3/readme.txt")) + QStringLiteral(",readme.txt,") + HexMD5("redirected"),
        }));
  // The address of the information has the redirect prefix twice and that of the file once, so
  // both kinds of fetch are covered, one of them with a chain.
  QCOMPARE(run_->Run(server_.Url(QStringLiteral("/redirect/redirect/files/u3/info.txt"))), RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("readme.txt")), QByteArray("redirected"));
}

void UpdateRunTest::endsWithoutInstalling_data() {
  QTest::addColumn<QString>("address");  // "-" for the information given below, "-open" for it without its closing line
  QTest::addColumn<QStringList>("information");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("message");
  // False means that the run must be refused before the first file is requested; true means that
  // it fails during or after a file download.
  QTest::addColumn<bool>("fetchesFiles");

  // Qt Test calls a data function before init, so folder_, view_ and run_ are empty here. Only the
  // server and its folder may be used.
  Serve(QStringLiteral("u4/one.txt"), "one");
  Serve(QStringLiteral("u4/two.txt"), "two");
  Serve(QStringLiteral("u4/big"), RandomBytes(5000, 9));
  const QString one = File(QStringLiteral("u4/one.txt")) + QStringLiteral(",soranix,") + HexMD5("one");
  const QString two = File(QStringLiteral("u4/two.txt")) + QStringLiteral(",data\\CV_data.dat,") + HexMD5("two");
  const QString header = QStringLiteral("soranix,1.1");
  const int error = static_cast<int>(MessageIcon::Error);
  const QString failed = QStringLiteral("ファイルの受信に失敗しました");
  const QString malformed = QStringLiteral("アップデート情報が不正です");

  QTest::newRow("information 404") << File(QStringLiteral("none.txt")) << QStringList() << error << failed << false;
  QTest::newRow("empty address") << QString() << QStringList() << error << failed << false;
  // The file exists, so if the blank were trimmed the fetch would succeed and the message would be
  // the one for malformed information instead.
  QTest::newRow("blank before the address") << QStringLiteral(" ") + File(QStringLiteral("u4/one.txt")) << QStringList() << error
                                            << failed << false;
  QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:1/update.txt") << QStringList() << error << failed
                                      << false;
  QTest::newRow("not http") << QStringLiteral("file:///etc/passwd") << QStringList() << error << failed << false;
  QTest::newRow("redirect loop") << server_.Url(QStringLiteral("/loop/x")) << QStringList() << error << failed << false;
  // Served without the closing line, this is a single line and so malformed. With the closing line
  // the same header would be a valid update without files.
  QTest::newRow("one line only") << QStringLiteral("-open") << QStringList{header} << error << malformed << false;
  QTest::newRow("header of one field") << QStringLiteral("-") << QStringList{QStringLiteral("soranix"), one} << error << malformed
                                       << false;
  QTest::newRow("header naming another program")
      << QStringLiteral("-") << QStringList{QStringLiteral("other.exe,1.1"), one} << static_cast<int>(MessageIcon::Warning)
      << QStringLiteral("アップデート対象が異なります") << false;
  // The first two files arrive and verify before the third fails, yet none of them may be
  // installed.
  QTest::newRow("404 for the third of three files")
      << QStringLiteral("-")
      << QStringList{header, one, two, File(QStringLiteral("u4/none.txt")) + QStringLiteral(",readme.txt,") + HexMD5("x")} << error
      << failed << true;
  // The content is right and only the case of the digest differs: the comparison is exact, and an
  // upper-case digest is refused.
  QTest::newRow("digest in upper case") << QStringLiteral("-")
                                        << QStringList{header, two,
                                                       File(QStringLiteral("u4/one.txt")) + QStringLiteral(",soranix,") +
                                                           HexMD5("one").toUpper()}
                                        << error << QStringLiteral("ファイルのハッシュ値が一致しません") << true;
  // Messages count lines from 1 at the header, so the header is 1, soranix is 2 and this
  // destination is 3.
  QTest::newRow("destination with ..")
      << QStringLiteral("-")
      << QStringList{header, one, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",data\\..\\..\\evil,") + HexMD5("two")}
      << error << QStringLiteral("アップデート情報の3行目の更新先が不正です: data\\..\\..\\evil") << false;
  // Tornel's own files and the copies of an install are no destinations, however written.
  for (const QString& own : {QStringLiteral("torneltmp"), QStringLiteral("torneltmp.sig"), QStringLiteral("3"),
                             QStringLiteral(".\\2"), QStringLiteral("tornel.ini"), QStringLiteral("tornel"),
                             QStringLiteral("tornel.pub"), QStringLiteral("tornel.journal"), QStringLiteral("tornel.journal.lock"),
                             QStringLiteral("soranix.tornel-old"), QStringLiteral("data\\CV_data.dat.tornel-new")}) {
    // ".\2" is the numbered temporary file of this very line. "3" is the number of the blank line
    // added at the end, which has no file to fetch, and is refused all the same.
    QTest::newRow(qPrintable(QStringLiteral("destination ") + own))
        << QStringLiteral("-")
        << QStringList{header, one, File(QStringLiteral("u4/two.txt")) + QLatin1Char(',') + own + QLatin1Char(',') + HexMD5("two"),
                       QString()}
        << error << QStringLiteral("アップデート情報の3行目の更新先が不正です: ") + own << false;
  }
  // Both spellings lead to the same file, so the text of the names is not what is compared. The
  // message quotes the second one as written.
  QTest::newRow("two lines for one destination")
      << QStringLiteral("-")
      << QStringList{header, one, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",./soranix,") + HexMD5("two")} << error
      << QStringLiteral("アップデート情報の3行目の更新先が前の行と重複しています: ./soranix") << false;
  // The quoted empty field is a third field, so the line is not passed over like one with two
  // fields. It would install unverified content and is refused.
  QTest::newRow("file without a digest") << QStringLiteral("-")
                                         << QStringList{header, one,
                                                        File(QStringLiteral("u4/two.txt")) + QStringLiteral(",readme.txt,\"\"")}
                                         << error
                                         << QStringLiteral("アップデート情報の3行目のファイルにハッシュ値がありません: readme.txt")
                                         << false;
  // The file lines are whole and valid here; the missing closing line alone stops the update.
  QTest::newRow("no closing line")
      << QStringLiteral("-open") << QStringList{header, one, two} << error
      << malformed + QStringLiteral("\n終わりの行 (以上) がありません。途中までしか受信できていない可能性があります") << false;
  // The shortened digest is not empty, so the line still has three fields. The missing closing
  // line ends the run before a file is fetched, not a later mismatch of digests.
  QTest::newRow("cut inside a file line")
      << QStringLiteral("-open")
      << QStringList{header, one, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",readme.txt,") + HexMD5("two").left(7)}
      << error << malformed + QStringLiteral("\n終わりの行 (以上) がありません。途中までしか受信できていない可能性があります")
      << false;
  // A server that accepts and then says nothing, before the headers or within the body.
  QTest::newRow("stalled server") << server_.Url(QStringLiteral("/stall/u4/one.txt")) << QStringList() << error << failed << false;
  // The same size and seed as u4/big give the same bytes, so the digest is right and only the
  // stall can make this row fail.
  QTest::newRow("stalled body") << QStringLiteral("-")
                                << QStringList{header, one,
                                               server_.Url(QStringLiteral("/stallbody/u4/big")) + QStringLiteral(",readme.txt,") +
                                                   HexMD5(RandomBytes(5000, 9))}
                                << error << failed << true;
  QTest::newRow("absolute destination")
      << QStringLiteral("-")
      << QStringList{header, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",/tmp/evil,") + HexMD5("two"), one} << error
      << QStringLiteral("アップデート情報の2行目の更新先が不正です: /tmp/evil") << false;
}

void UpdateRunTest::endsWithoutInstalling() {
  QFETCH(QString, address);
  QFETCH(QStringList, information);
  QFETCH(int, icon);
  QFETCH(QString, message);
  QFETCH(bool, fetchesFiles);

  // A leading "-" serves the information of the row, with the closing line only when the address
  // is exactly "-". Anything else is passed to the run as the address itself.
  const RunEnd end =
      address.startsWith(QLatin1Char('-')) ? RunWith(Information(information, address == QLatin1String("-"))) : run_->Run(address);

  QCOMPARE(end, RunEnd::Failed);
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(static_cast<int>(view_->messages[0].icon), icon);
  QCOMPARE(view_->messages[0].text, message);
  QCOMPARE(view_->log.last(), kAborted);
  // Only a file fetch logs this text. The line for the information is just "受信中", so it does not
  // match.
  QCOMPARE(view_->operations.join(QLatin1Char('\n')).contains(QStringLiteral("を受信中...")), fetchesFiles);
  // The fetched information may stay behind, since Snapshot leaves torneltmp out.
  QCOMPARE(folder_->Snapshot(), installed_);
}

void UpdateRunTest::putsBackReplacedFilesWhenACopyFails() {
  // The name stays inside the folder and passes the check of destinations, so the failure comes
  // only when the file is to be put in place, after three others have been replaced.
  QDir().mkpath(folder_->Path(QStringLiteral("help")));  // a folder where a file is to go
  // Taken again, because init's snapshot does not have the help folder.
  installed_ = folder_->Snapshot();
  Serve(QStringLiteral("u5/a"), "new soranix");
  Serve(QStringLiteral("u5/b"), "new readme");
  Serve(QStringLiteral("u5/c"), "new data");
  Serve(QStringLiteral("u5/d"), "new help");
  const RunEnd end = RunWith(Information({
      QStringLiteral("soranix,1.1"),
      File(QStringLiteral("u5/a")) + QStringLiteral(",soranix,") + HexMD5("new soranix"),
      File(QStringLiteral("u5/b")) + QStringLiteral(",readme.txt,") + HexMD5("new readme"),
      File(QStringLiteral("u5/c")) + QStringLiteral(",data\\CV_data.dat,") + HexMD5("new data"),
      File(QStringLiteral("u5/d")) + QStringLiteral(",help,") + HexMD5("new help"),
  }));

  QCOMPARE(end, RunEnd::Failed);
  QCOMPARE(folder_->Snapshot(), installed_);  // contents, modes, the new file gone, no copies left
  // Shows that the third file had really been replaced, so that the equal snapshots above come
  // from putting files back and not from an early refusal.
  QVERIFY(view_->log.contains(QStringLiteral("ファイルdata\\CV_data.datを更新中... OK")));
  // The failed file, the rollback and the end of the run, in that order. The reason after "失敗: "
  // is not fixed by the test, so only the text before it is compared.
  const QStringList tail = view_->log.mid(view_->log.size() - 3);
  QVERIFY2(tail[0].startsWith(QStringLiteral("ファイルhelpを更新中... 失敗: ")), qPrintable(tail[0]));
  QCOMPARE(tail[1], QStringLiteral("インストールされているファイルを更新前に戻しました"));
  QCOMPARE(tail[2], kAborted);
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(view_->messages[0].icon, MessageIcon::Error);
  QVERIFY(view_->messages[0].text.startsWith(QStringLiteral("ファイルhelpの更新に失敗しました: ")));
  QVERIFY(view_->messages[0].text.endsWith(QStringLiteral("\nインストールされているファイルは更新前のままです")));
}

// The program in the folder is running while it is replaced; writing into it in place
// would fail ("text file busy"), renaming a new copy over it does not.
void UpdateRunTest::replacesARunningProgram() {
  const QString program = folder_->Path(QStringLiteral("soranix"));
  // QFile::copy does not overwrite, so the file written by init has to go first.
  QFile::remove(program);
  QVERIFY(QFile::copy(QStringLiteral(STANDIN_EXECUTABLE), program));
  QProcess running;
  running.start(program, {QStringLiteral("--wait")});
  QVERIFY(running.waitForStarted());
  const QByteArray replacement = RandomBytes(2000, 3);
  Serve(QStringLiteral("u6/soranix"), replacement);

  const RunEnd end = RunWith(Information(
      {QStringLiteral("soranix,1.1"), File(QStringLiteral("u6/soranix")) + QStringLiteral(",soranix,") + HexMD5(replacement)}));

  // Stopped before the checks, because a failed QCOMPARE leaves the function at once.
  running.kill();
  running.waitForFinished();
  QCOMPARE(end, RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), replacement);
}

void UpdateRunTest::abortsWhileTheBodyArrives_data() {
  QTest::addColumn<bool>("duringTheInformation");
  QTest::newRow("the information") << true;
  QTest::newRow("a file") << false;
}

void UpdateRunTest::abortsWhileTheBodyArrives() {
  QFETCH(bool, duringTheInformation);
  const QByteArray big = RandomBytes(200000, 4);
  Serve(QStringLiteral("u7/big"), big);
  const QByteArray information = Information(
      {QStringLiteral("soranix,1.1"), server_.Url(QStringLiteral("/slow/u7/big")) + QStringLiteral(",soranix,") + HexMD5(big)});
  // Blank lines after the closing line are allowed, so the padding keeps the information valid
  // while making it long enough to be interrupted partway.
  Serve(QStringLiteral("u7/info.txt"), information + QByteArray(duringTheInformation ? 200000 : 0, '\n'));
  // Progress is reported for the information and for the file alike, and the total tells them
  // apart. For the file it is 200000; for the padded information it is 200000 plus the length of
  // the text.
  const qint64 slowTotal = duringTheInformation ? information.size() + 200000 : big.size();
  // Run returns only when the update has ended, so the abort has to come from a callback within
  // it. Waiting for received above 0 makes sure that the body has begun to arrive.
  view_->onProgress = [this, slowTotal](qint64 received, qint64 total) {
    if (total == slowTotal && received > 0) run_->Abort();
  };
  const QString address =
      server_.Url(duringTheInformation ? QStringLiteral("/slow/u7/info.txt") : QStringLiteral("/files/u7/info.txt"));

  QCOMPARE(run_->Run(address), RunEnd::Aborted);
  QCOMPARE(view_->messages.size(), 1);
  // An abort that was asked for is shown as information, not as an error.
  QCOMPARE(view_->messages[0].icon, MessageIcon::Information);
  QCOMPARE(view_->messages[0].text, QStringLiteral("ファイルの受信を中断しました"));
  QCOMPARE(view_->log.last(), kAborted);
  QCOMPARE(folder_->Snapshot(), installed_);

  // The next run starts afresh.
  view_->onProgress = nullptr;
  Serve(QStringLiteral("u7/quick.txt"),
        Information({QStringLiteral("soranix,1.1"), File(QStringLiteral("u7/big")) + QStringLiteral(",soranix,") + HexMD5(big)}));
  // Uses the same run object, so the earlier abort must not carry over. The hook had to be cleared
  // first: in the row for a file, the same 200000 bytes would have matched its total again.
  QCOMPARE(run_->Run(File(QStringLiteral("u7/quick.txt"))), RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), big);
}

// The peer is checked: a certificate that nobody vouches for ends the fetch; once the
// test's own authority is trusted the same server is accepted.
void UpdateRunTest::checksServerCertificates() {
  QTemporaryDir keys;
  QProcess openssl;
  // Makes a self-signed certificate, so the one file is both what the server presents and the
  // authority that is trusted later. The address is numeric, so the certificate has to name it as
  // an IP in subjectAltName for the host check to pass.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                 QStringLiteral("-keyout"), keys.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                 keys.filePath(QStringLiteral("cert.pem"))});
  // Without the tool the test is skipped on a developer's machine but fails where CI is "true", so
  // the check cannot drop out there unnoticed.
  if (!openssl.waitForStarted()) {
    if (qgetenv("CI") == "true") QFAIL("checksServerCertificates needs openssl, which is not installed");
    QSKIP("openssl is not installed");
  }
  QVERIFY(openssl.waitForFinished(60000));
  QCOMPARE(openssl.exitCode(), 0);
  TestServer https;
  QVERIFY(https.Start(served_.path(), {QStringLiteral("--cert"), keys.filePath(QStringLiteral("cert.pem")), QStringLiteral("--key"),
                                       keys.filePath(QStringLiteral("key.pem"))}));
  Serve(QStringLiteral("u8/info.txt"),
        Information({QStringLiteral("soranix,1.1"),
                     https.Url(QStringLiteral("/files/u8/soranix")) + QStringLiteral(",soranix,") + HexMD5("over https")}));
  Serve(QStringLiteral("u8/soranix"), "over https");

  // The server and its files are in order, so only the certificate can stop this run. It ends with
  // the general message for a failed fetch.
  QCOMPARE(run_->Run(https.Url(QStringLiteral("/files/u8/info.txt"))), RunEnd::Failed);
  QCOMPARE(view_->messages.value(0).text, QStringLiteral("ファイルの受信に失敗しました"));

  // The default configuration applies to the whole process, so it is kept here and put back right
  // after the run, before a failing check could leave the function and let later tests trust this
  // certificate.
  const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = original;
  QVERIFY(trusting.addCaCertificates(keys.filePath(QStringLiteral("cert.pem"))));
  QSslConfiguration::setDefaultConfiguration(trusting);
  // Built after the default has been changed. The old run is still alive while its Target() is
  // read, since the assignment replaces it only afterwards.
  run_ = std::make_unique<UpdateRun>(folder_->Paths(), run_->Target(), *view_);  // a client that has not met the server yet
  const RunEnd end = run_->Run(https.Url(QStringLiteral("/files/u8/info.txt")));
  QSslConfiguration::setDefaultConfiguration(original);
  QCOMPARE(end, RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), QByteArray("over https"));
}

// Destinations are Shift-JIS in the information and the file system's names on disk; text
// that is not Shift-JIS (here UTF-8) refuses the update instead of installing garbled names.
void UpdateRunTest::namesAreShiftJis() {
  Serve(QStringLiteral("u9/a.txt"), "a");
  QVERIFY(QDir().mkpath(folder_->Path(QStringLiteral("データ"))));  // folders are not created
  // ソ and 表 contain the byte 0x5C in Shift-JIS. Only the backslash after データ may split the name.
  QCOMPARE(RunWith(Information({QStringLiteral("soranix,1.1"),
                                File(QStringLiteral("u9/a.txt")) + QStringLiteral(",データ\\ソラニア表.txt,") + HexMD5("a")})),
           RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("データ/ソラニア表.txt")), QByteArray("a"));

  // The second run shares folder and view with the first, so both are brought up to date.
  // Otherwise message 0 would be the one from the successful update.
  installed_ = folder_->Snapshot();
  view_->messages.clear();
  // Information turns its lines into Shift-JIS, so the UTF-8 name can only be put in afterwards,
  // in place of the ASCII word NAME.
  QByteArray utf8 =
      Information({QStringLiteral("soranix,1.1"), File(QStringLiteral("u9/a.txt")) + QStringLiteral(",NAME,") + HexMD5("a")});
  utf8.replace("NAME", QStringLiteral("データ.txt").toUtf8());
  QCOMPARE(RunWith(utf8), RunEnd::Failed);
  // The name is in the first file line. CheckUpdateInformation would count that as 1, and the
  // message, counting from 1 at the header, says 2.
  QCOMPARE(view_->messages.value(0).text,
           QStringLiteral("アップデート情報が不正です\n2行目に Shift-JIS として読めない文字があります"));
  QCOMPARE(folder_->Snapshot(), installed_);
}

// A journal that cannot be settled (here one that names a file outside the folder) keeps
// the only record of what was replaced: no new install may overwrite it.
void UpdateRunTest::anUnsettledJournalBlocksTheNextInstall() {
  // The destination lies outside the folder, so the recovery refuses the journal and leaves it
  // where it is.
  folder_->Write(QStringLiteral("tornel.journal"),
                 R"({"state": "replacing", "files": [{"destination": "../elsewhere", "existed": true}]})");
  installed_ = folder_->Snapshot();
  Serve(QStringLiteral("u10/soranix"), "new soranix");

  QCOMPARE(RunWith(Information({QStringLiteral("soranix,1.1"),
                                File(QStringLiteral("u10/soranix")) + QStringLiteral(",soranix,") + HexMD5("new soranix")})),
           RunEnd::Failed);
  // The first message tells why the recovery failed, and the second that the update is refused for
  // that reason and which journal is in the way.
  QCOMPARE(view_->messages.size(), 2);
  QVERIFY(view_->messages[0].text.startsWith(QStringLiteral("中断された更新を元に戻せませんでした: ")));
  QCOMPARE(view_->messages[1].text, QStringLiteral("中断された更新を元に戻せていないため、アップデートできません: ") +
                                        folder_->Path(QStringLiteral("tornel.journal")));
  QCOMPARE(view_->log.last(), kAborted);
  // The journal is part of the snapshot, so this also shows that it was neither removed nor
  // rewritten.
  QCOMPARE(folder_->Snapshot(), installed_);
}

namespace {

// True only if the tool started, ended by itself within the time limit and returned 0. The exit
// code means nothing after a crash, so the exit status is asked first.
bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

// With tornel.pub beside the updater only information signed by its private key installs.
// Keys and signatures come from the openssl command as well as from signupdate.
void UpdateRunTest::signedInformation_data() {
  QTest::addColumn<QString>("signer");       // "openssl", "signupdate", "other key", "none" or "no key" (tornel.pub unusable)
  QTest::addColumn<QByteArray>("appended");  // bytes added to the information after signing
  QTest::addColumn<int>("signatureBytes");   // how much of the signature is served; -1 for all
  QTest::addColumn<QString>("message");      // empty for a successful update
  const QString refused =
      QStringLiteral("アップデート情報の署名が正しくありません。改ざんされた可能性があるため、アップデートできません");
  QTest::newRow("signed with openssl") << QStringLiteral("openssl") << QByteArray() << -1 << QString();
  QTest::newRow("signed with signupdate") << QStringLiteral("signupdate") << QByteArray() << -1 << QString();
  QTest::newRow("unsigned") << QStringLiteral("none") << QByteArray() << -1
                            << QStringLiteral("アップデート情報に署名がありません。アップデートできません");
  // The signature covers the exact bytes. An added blank line would not change what the
  // information says, but it is refused all the same.
  QTest::newRow("tampered after signing") << QStringLiteral("signupdate") << QByteArray("\r\n") << -1 << refused;
  QTest::newRow("signed with another key") << QStringLiteral("other key") << QByteArray() << -1 << refused;
  // An Ed25519 signature has 64 bytes, so this one lacks just the last.
  QTest::newRow("signature cut short") << QStringLiteral("openssl") << QByteArray() << 63 << refused;
  // The message contains the path of the key file, which is not known before init has made the
  // folder, so the test fills it in.
  QTest::newRow("key file that holds no key") << QStringLiteral("no key") << QByteArray() << -1 << QString();
}

void UpdateRunTest::signedInformation() {
  QFETCH(QString, signer);
  QFETCH(QByteArray, appended);
  QFETCH(int, signatureBytes);
  QFETCH(QString, message);
  const QString openssl = QStringLiteral("openssl");
  QTemporaryDir keys;
  const QString key = keys.filePath(QStringLiteral("key.pem"));
  const QString publicKey = keys.filePath(QStringLiteral("public.pem"));
  const QString otherKey = keys.filePath(QStringLiteral("other.pem"));
  QVERIFY(RunTool(QStringLiteral(SIGNUPDATE_EXECUTABLE), {QStringLiteral("keygen"), key, publicKey}));
  // The second pair gives signatures that are well formed but do not belong to the installed
  // public key.
  QVERIFY(RunTool(QStringLiteral(SIGNUPDATE_EXECUTABLE),
                  {QStringLiteral("keygen"), otherKey, keys.filePath(QStringLiteral("other.pub"))}));
  if (signer == openssl) {  // the openssl command's own pair
    QFile::remove(key);
    QVERIFY(RunTool(openssl, {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                              QStringLiteral("-out"), key}));
    QVERIFY(RunTool(openssl, {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"), QStringLiteral("-out"),
                              publicKey + QStringLiteral(".openssl")}));
    QFile::remove(publicKey);
    QVERIFY(QFile::rename(publicKey + QStringLiteral(".openssl"), publicKey));
  }
  // The presence of this file is what makes a signature necessary: the other tests have none
  // beside the updater and install unsigned information.
  QVERIFY(QFile::copy(publicKey, folder_->Path(QStringLiteral("tornel.pub"))));
  if (signer == QLatin1String("no key")) {
    // The file looks like a PEM key but holds none. A key that cannot be read must stop the update
    // and not count as no key at all.
    folder_->Write(QStringLiteral("tornel.pub"), "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    message = QStringLiteral("公開鍵 %1 を読み込めません。アップデートできません").arg(folder_->Path(QStringLiteral("tornel.pub")));
  }
  // Taken after tornel.pub is in place, so that the key file does not show up as a change.
  installed_ = folder_->Snapshot();

  const QByteArray program = RandomBytes(1000, 10);
  Serve(QStringLiteral("s/soranix"), program);
  const QByteArray information = Information(
      {QStringLiteral("soranix,1.1"), File(QStringLiteral("s/soranix")) + QStringLiteral(",soranix,") + HexMD5(program)});
  // The row "signed with openssl" becomes "s/signed-with-openssl.txt". A name for each row keeps
  // the unsigned one from finding a signature left by another.
  const QString name =
      QStringLiteral("s/%1.txt").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
  Serve(name, information);
  const QString served = served_.filePath(name);
  if (signer == openssl) {
    // Ed25519 signs the message itself and not a digest made beforehand, which is what -rawin asks
    // of the command.
    QVERIFY(
        RunTool(openssl, {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                          key, QStringLiteral("-in"), served, QStringLiteral("-out"), served + QStringLiteral(".sig")}));
  } else if (signer == QLatin1String("signupdate") || signer == QLatin1String("other key")) {
    QVERIFY(RunTool(QStringLiteral(SIGNUPDATE_EXECUTABLE),
                    {QStringLiteral("sign"), signer == QLatin1String("other key") ? otherKey : key, served}));
  }
  // Replaces the served text after the signing, so the signature still belongs to the shorter
  // original.
  if (!appended.isEmpty()) Serve(name, information + appended);
  if (signatureBytes >= 0) {
    // resize cuts the end off the signature that was just written, and the information itself
    // stays as signed.
    QFile signature(served + QStringLiteral(".sig"));
    QVERIFY(signature.resize(signatureBytes));
  }

  const RunEnd end = run_->Run(File(name));

  if (message.isEmpty()) {
    QCOMPARE(end, RunEnd::Succeeded);
    // Without this line the update might have succeeded because the key was ignored.
    QVERIFY(view_->log.contains(QStringLiteral("署名を検査中... OK")));
    QCOMPARE(folder_->Read(QStringLiteral("soranix")), program);
  } else {
    QCOMPARE(end, RunEnd::Failed);
    QCOMPARE(view_->messages.size(), 1);
    QCOMPARE(view_->messages[0].icon, MessageIcon::Error);
    QCOMPARE(view_->messages[0].text, message);
    // The verdict on the signature comes before the first file is requested, so nothing named in
    // refused information is downloaded.
    QVERIFY(!view_->operations.join(QLatin1Char('\n')).contains(QStringLiteral("を受信中...")));
    QCOMPARE(folder_->Snapshot(), installed_);
  }
  // Checked after refused runs as well as after successful ones.
  VerifyNothingLeft();
}

QTEST_GUILESS_MAIN(UpdateRunTest)
#include "update_run_test.moc"
