// Update runs against a real HTTP server on 127.0.0.1, without the window.

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include "test_support.h"
#include "settings/sjis.h"
#include "update_run.h"

using namespace tornel;
using namespace tornel::test;

namespace {

const QString kAborted = QStringLiteral("操作を中断しました");

}  // namespace

class UpdateRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void updatesSeveralFilesWithAndWithoutDigests();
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

 private:
  // Serves bytes under /files/name.
  void Serve(const QString& name, const QByteArray& bytes);
  QString File(const QString& name) const { return server_.Url(QStringLiteral("/files/") + name); }
  RunEnd RunWith(const QByteArray& information);
  void VerifyNothingLeft() const;

  QTemporaryDir served_;
  TestServer server_;
  std::unique_ptr<UpdaterFolder> folder_;
  std::unique_ptr<RecordingView> view_;
  std::unique_ptr<UpdateRun> run_;
  QMap<QString, QByteArray> installed_;
  int served_count_ = 0;
};

void UpdateRunTest::initTestCase() { QVERIFY(server_.Start(served_.path())); }

void UpdateRunTest::init() {
  folder_ = std::make_unique<UpdaterFolder>();
  folder_->Write(QStringLiteral("soranix"), "old soranix");
  QFile::setPermissions(folder_->Path(QStringLiteral("soranix")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  folder_->Write(QStringLiteral("data/CV_data.dat"), "old data");
  installed_ = folder_->Snapshot();
  view_ = std::make_unique<RecordingView>();
  run_ = std::make_unique<UpdateRun>(folder_->Paths(), TargetSettings{soranix::sjis::Literal("ソラニア"), "soranix"}, *view_);
}

void UpdateRunTest::cleanup() {
  run_.reset();
  view_.reset();
  folder_.reset();
}

void UpdateRunTest::Serve(const QString& name, const QByteArray& bytes) {
  const QString path = served_.filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

RunEnd UpdateRunTest::RunWith(const QByteArray& information) {
  const QString name = QStringLiteral("info%1.txt").arg(++served_count_);
  Serve(name, information);
  return run_->Run(File(name));
}

// No numbered temporary file and no copy of an installed file is left behind.
void UpdateRunTest::VerifyNothingLeft() const {
  for (const QString& entry : folder_->Snapshot().keys()) {
    QVERIFY2(!entry.contains(QLatin1String("tornel-backup")), qPrintable(entry));
    bool number = false;
    entry.toInt(&number);
    QVERIFY2(!number, qPrintable(entry));
  }
}

void UpdateRunTest::updatesSeveralFilesWithAndWithoutDigests() {
  const QByteArray program = RandomBytes(300000, 1);
  const QByteArray readme = "new readme\r\n";
  const QByteArray data = RandomBytes(5000, 2);
  Serve(QStringLiteral("u1/soranix"), program);
  Serve(QStringLiteral("u1/readme.txt"), readme);
  Serve(QStringLiteral("u1/CV_data.dat"), data);
  const RunEnd end = RunWith(Information({
      QStringLiteral("soranix,1.1"),
      File(QStringLiteral("u1/soranix")) + QStringLiteral(",soranix,") + HexMD5(program),
      File(QStringLiteral("u1/readme.txt")) + QStringLiteral(",readme.txt,\"\""),
      File(QStringLiteral("u1/CV_data.dat")) + QStringLiteral(",data\\CV_data.dat,") + HexMD5(data),
  }));

  QCOMPARE(end, RunEnd::Succeeded);
  const QStringList expectedLog{
      QStringLiteral("接続完了"),
      QStringLiteral("ホストアドレス: 127.0.0.1"),
      QStringLiteral("アップデート情報受信完了"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/soranix")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイルを検査中... OK"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/readme.txt")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイル") + File(QStringLiteral("u1/CV_data.dat")) + QStringLiteral("を受信完了"),
      QStringLiteral("ファイルを検査中... OK"),
      QStringLiteral("ファイルsoranixを更新中... OK"),
      QStringLiteral("ファイルreadme.txtを更新中... OK"),
      QStringLiteral("ファイルdata\\CV_data.datを更新中... OK"),
      QStringLiteral("更新が終了しました"),
  };
  QCOMPARE(view_->log, expectedLog);
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u1/readme.txt")) + QStringLiteral("を受信中... (2 / 3)")));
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
      File(QStringLiteral("u2/two.txt")) + QStringLiteral(",two.txt,\"\""),
  }));

  QCOMPARE(end, RunEnd::Succeeded);
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u2/empty.dat")) + QStringLiteral("を受信中... (2 / 4)")));
  QVERIFY(view_->operations.contains(QStringLiteral("add: ファイル") + File(QStringLiteral("u2/two.txt")) + QStringLiteral("を受信中... (4 / 4)")));
  QVERIFY(view_->log.contains(QStringLiteral("ファイルを検査中... OK")));
  QVERIFY(!view_->operations.join(QLatin1Char('\n')).contains(QLatin1String("skipped")));
  QVERIFY(QFileInfo(folder_->Path(QStringLiteral("empty.dat"))).isFile());
  QCOMPARE(folder_->Read(QStringLiteral("empty.dat")), QByteArray());
  QCOMPARE(folder_->Read(QStringLiteral("two.txt")), QByteArray("two"));
  QVERIFY(!QFile::exists(folder_->Path(QStringLiteral("skipped.txt"))));
  VerifyNothingLeft();
}

void UpdateRunTest::headerAndBlankLinesOnlyInstallNothing() {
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
  address.replace(QLatin1String("127.0.0.1"), host);
  QCOMPARE(run_->Run(address), RunEnd::Succeeded);
  QCOMPARE(view_->operations.mid(0, operations.size()), operations);
}

void UpdateRunTest::followsRedirects() {
  Serve(QStringLiteral("u3/readme.txt"), "redirected");
  Serve(QStringLiteral("u3/info.txt"), Information({
                                           QStringLiteral("soranix,1.1"),
                                           server_.Url(QStringLiteral("/redirect/files/u3/readme.txt")) + QStringLiteral(",readme.txt,") + HexMD5("redirected"),
                                       }));
  QCOMPARE(run_->Run(server_.Url(QStringLiteral("/redirect/redirect/files/u3/info.txt"))), RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("readme.txt")), QByteArray("redirected"));
}

void UpdateRunTest::endsWithoutInstalling_data() {
  QTest::addColumn<QString>("address");  // "-" for the information given below
  QTest::addColumn<QStringList>("information");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("fetchesFiles");

  Serve(QStringLiteral("u4/one.txt"), "one");
  Serve(QStringLiteral("u4/two.txt"), "two");
  const QString one = File(QStringLiteral("u4/one.txt")) + QStringLiteral(",soranix,") + HexMD5("one");
  const QString two = File(QStringLiteral("u4/two.txt")) + QStringLiteral(",data\\CV_data.dat,\"\"");
  const QString header = QStringLiteral("soranix,1.1");
  const int error = static_cast<int>(MessageIcon::Error);
  const QString failed = QStringLiteral("ファイルの受信に失敗しました");
  const QString malformed = QStringLiteral("アップデート情報が不正です");

  QTest::newRow("information 404") << File(QStringLiteral("none.txt")) << QStringList() << error << failed << false;
  QTest::newRow("empty address") << QString() << QStringList() << error << failed << false;
  QTest::newRow("blank before the address") << QStringLiteral(" ") + File(QStringLiteral("u4/one.txt")) << QStringList() << error << failed << false;
  QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:1/update.txt") << QStringList() << error << failed << false;
  QTest::newRow("not http") << QStringLiteral("file:///etc/passwd") << QStringList() << error << failed << false;
  QTest::newRow("redirect loop") << server_.Url(QStringLiteral("/loop/x")) << QStringList() << error << failed << false;
  QTest::newRow("one line only") << QStringLiteral("-") << QStringList{header} << error << malformed << false;
  QTest::newRow("header of one field") << QStringLiteral("-") << QStringList{QStringLiteral("soranix"), one} << error << malformed << false;
  QTest::newRow("header naming another program") << QStringLiteral("-") << QStringList{QStringLiteral("other.exe,1.1"), one} << static_cast<int>(MessageIcon::Warning)
                                                  << QStringLiteral("アップデート対象が異なります") << false;
  QTest::newRow("404 for the third of three files") << QStringLiteral("-") << QStringList{header, one, two, File(QStringLiteral("u4/none.txt")) + QStringLiteral(",readme.txt,\"\"")} << error
                                                    << failed << true;
  QTest::newRow("digest in upper case") << QStringLiteral("-") << QStringList{header, two, File(QStringLiteral("u4/one.txt")) + QStringLiteral(",soranix,") + HexMD5("one").toUpper()}
                                        << error << QStringLiteral("ファイルのハッシュ値が一致しません") << true;
  QTest::newRow("destination with ..") << QStringLiteral("-") << QStringList{header, one, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",data\\..\\..\\evil,\"\"")} << error
                                       << QStringLiteral("アップデート情報の3行目の更新先が不正です: data\\..\\..\\evil") << false;
  QTest::newRow("absolute destination") << QStringLiteral("-") << QStringList{header, File(QStringLiteral("u4/two.txt")) + QStringLiteral(",/tmp/evil,\"\""), one} << error
                                        << QStringLiteral("アップデート情報の2行目の更新先が不正です: /tmp/evil") << false;
}

void UpdateRunTest::endsWithoutInstalling() {
  QFETCH(QString, address);
  QFETCH(QStringList, information);
  QFETCH(int, icon);
  QFETCH(QString, message);
  QFETCH(bool, fetchesFiles);

  const RunEnd end = address == QLatin1String("-") ? RunWith(Information(information)) : run_->Run(address);

  QCOMPARE(end, RunEnd::Failed);
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(static_cast<int>(view_->messages[0].icon), icon);
  QCOMPARE(view_->messages[0].text, message);
  QCOMPARE(view_->log.last(), kAborted);
  QCOMPARE(view_->operations.join(QLatin1Char('\n')).contains(QStringLiteral("を受信中...")), fetchesFiles);
  QCOMPARE(folder_->Snapshot(), installed_);
}

void UpdateRunTest::putsBackReplacedFilesWhenACopyFails() {
  QDir().mkpath(folder_->Path(QStringLiteral("help")));  // a folder where a file is to go
  installed_ = folder_->Snapshot();
  Serve(QStringLiteral("u5/a"), "new soranix");
  Serve(QStringLiteral("u5/b"), "new readme");
  Serve(QStringLiteral("u5/c"), "new data");
  Serve(QStringLiteral("u5/d"), "new help");
  const RunEnd end = RunWith(Information({
      QStringLiteral("soranix,1.1"),
      File(QStringLiteral("u5/a")) + QStringLiteral(",soranix,\"\""),
      File(QStringLiteral("u5/b")) + QStringLiteral(",readme.txt,\"\""),
      File(QStringLiteral("u5/c")) + QStringLiteral(",data\\CV_data.dat,\"\""),
      File(QStringLiteral("u5/d")) + QStringLiteral(",help,\"\""),
  }));

  QCOMPARE(end, RunEnd::Failed);
  QCOMPARE(folder_->Snapshot(), installed_);  // contents, modes, the new file gone, no copies left
  QVERIFY(view_->log.contains(QStringLiteral("ファイルdata\\CV_data.datを更新中... OK")));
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
  QFile::remove(program);
  QVERIFY(QFile::copy(QStringLiteral(STANDIN_EXECUTABLE), program));
  QProcess running;
  running.start(program, {QStringLiteral("--wait")});
  QVERIFY(running.waitForStarted());
  const QByteArray replacement = RandomBytes(2000, 3);
  Serve(QStringLiteral("u6/soranix"), replacement);

  const RunEnd end = RunWith(Information({QStringLiteral("soranix,1.1"), File(QStringLiteral("u6/soranix")) + QStringLiteral(",soranix,") + HexMD5(replacement)}));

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
  const QByteArray information = Information({QStringLiteral("soranix,1.1"), server_.Url(QStringLiteral("/slow/u7/big")) + QStringLiteral(",soranix,\"\"")});
  Serve(QStringLiteral("u7/info.txt"), information + QByteArray(duringTheInformation ? 200000 : 0, '\n'));
  const qint64 slowTotal = duringTheInformation ? information.size() + 200000 : big.size();
  view_->onProgress = [this, slowTotal](qint64 received, qint64 total) {
    if (total == slowTotal && received > 0) run_->Abort();
  };
  const QString address = server_.Url(duringTheInformation ? QStringLiteral("/slow/u7/info.txt") : QStringLiteral("/files/u7/info.txt"));

  QCOMPARE(run_->Run(address), RunEnd::Aborted);
  QCOMPARE(view_->messages.size(), 1);
  QCOMPARE(view_->messages[0].icon, MessageIcon::Information);
  QCOMPARE(view_->messages[0].text, QStringLiteral("ファイルの受信を中断しました"));
  QCOMPARE(view_->log.last(), kAborted);
  QCOMPARE(folder_->Snapshot(), installed_);

  // The next run starts afresh.
  view_->onProgress = nullptr;
  Serve(QStringLiteral("u7/quick.txt"), Information({QStringLiteral("soranix,1.1"), File(QStringLiteral("u7/big")) + QStringLiteral(",soranix,\"\"")}));
  QCOMPARE(run_->Run(File(QStringLiteral("u7/quick.txt"))), RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), big);
}

// The peer is checked: a certificate that nobody vouches for ends the fetch; once the
// test's own authority is trusted the same server is accepted.
void UpdateRunTest::checksServerCertificates() {
  QTemporaryDir keys;
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                           QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keys.filePath(QStringLiteral("key.pem")),
                                           QStringLiteral("-out"), keys.filePath(QStringLiteral("cert.pem"))});
  if (!openssl.waitForStarted()) QSKIP("openssl is not installed");
  QVERIFY(openssl.waitForFinished(60000));
  QCOMPARE(openssl.exitCode(), 0);
  TestServer https;
  QVERIFY(https.Start(served_.path(), {QStringLiteral("--cert"), keys.filePath(QStringLiteral("cert.pem")), QStringLiteral("--key"), keys.filePath(QStringLiteral("key.pem"))}));
  Serve(QStringLiteral("u8/info.txt"), Information({QStringLiteral("soranix,1.1"), https.Url(QStringLiteral("/files/u8/soranix")) + QStringLiteral(",soranix,\"\"")}));
  Serve(QStringLiteral("u8/soranix"), "over https");

  QCOMPARE(run_->Run(https.Url(QStringLiteral("/files/u8/info.txt"))), RunEnd::Failed);
  QCOMPARE(view_->messages.value(0).text, QStringLiteral("ファイルの受信に失敗しました"));

  const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = original;
  QVERIFY(trusting.addCaCertificates(keys.filePath(QStringLiteral("cert.pem"))));
  QSslConfiguration::setDefaultConfiguration(trusting);
  run_ = std::make_unique<UpdateRun>(folder_->Paths(), run_->Target(), *view_);  // a client that has not met the server yet
  const RunEnd end = run_->Run(https.Url(QStringLiteral("/files/u8/info.txt")));
  QSslConfiguration::setDefaultConfiguration(original);
  QCOMPARE(end, RunEnd::Succeeded);
  QCOMPARE(folder_->Read(QStringLiteral("soranix")), QByteArray("over https"));
}

QTEST_GUILESS_MAIN(UpdateRunTest)
#include "update_run_test.moc"
