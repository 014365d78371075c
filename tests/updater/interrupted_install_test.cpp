// An update killed (SIGKILL) while it fetches or replaces, then the next start of the updater:
// the installed files are back as they were and nothing of the update is left behind.

#include <QProcess>
#include <QtTest>

#include "test_support.h"
#include "text/sjis.h"
#include "update_run.h"

using namespace tornel;
using namespace tornel::test;

// Each data row starts the killed update as a separate process, then recovers the same folder from
// this process, as the next start would. The server and the served files are shared by the rows,
// while the updater folder is made anew for each.
class InterruptedInstallTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void nextStartPutsTheOldFilesBack_data();
  void nextStartPutsTheOldFilesBack();

 private:
  void Serve(const QString& name, const QByteArray& bytes);
  // Usable only after server_.Start, because the port in the address is not known before.
  QString File(const QString& name) const { return server_.Url(QStringLiteral("/files/") + name); }

  // Declared before server_, so it is destroyed after it: the server process is stopped before its
  // folder is removed.
  QTemporaryDir served_;
  TestServer server_;
};

void InterruptedInstallTest::initTestCase() {
  QVERIFY(server_.Start(served_.path()));
  const QByteArray program = RandomBytes(300000, 20);
  Serve(QStringLiteral("soranix"), program);
  Serve(QStringLiteral("readme.txt"), "new readme");
  Serve(QStringLiteral("CV_data.dat"), "new data");
  Serve(QStringLiteral("manual.txt"), "a file that was not installed before");
  Serve(QStringLiteral("update.txt"),
        Information({
            QStringLiteral("soranix,1.1"),
            File(QStringLiteral("soranix")) + QStringLiteral(",soranix,") + HexMD5(program),
            File(QStringLiteral("readme.txt")) + QStringLiteral(",readme.txt,") + HexMD5("new readme"),
            File(QStringLiteral("CV_data.dat")) + QStringLiteral(",data\\CV_data.dat,") + HexMD5("new data"),
            File(QStringLiteral("manual.txt")) + QStringLiteral(",manual.txt,") + HexMD5("a file that was not installed before"),
        }));
}

void InterruptedInstallTest::Serve(const QString& name, const QByteArray& bytes) {
  QFile file(served_.filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

void InterruptedInstallTest::nextStartPutsTheOldFilesBack_data() {
  QTest::addColumn<QString>("killAt");
  // The total of 5 is the four file lines plus the closing line that Information adds, and
  // CV_data.dat is the third of them.
  QTest::newRow("while fetching the third file")
      << QStringLiteral("add: ファイル") + File(QStringLiteral("CV_data.dat")) + QStringLiteral("を受信中... (3 / 5)");
  QTest::newRow("before the first file") << QStringLiteral("add: ファイルsoranixを更新中... ");
  // Files are replaced in the order of their lines, so soranix and readme.txt are new here while
  // CV_data.dat and manual.txt are still to come.
  QTest::newRow("after two of four files") << QStringLiteral("replace: ファイルreadme.txtを更新中... OK");
  // No manual.txt is installed beforehand, so recovery has to delete this one instead of putting a
  // copy back.
  QTest::newRow("after the new file, the last") << QStringLiteral("replace: ファイルmanual.txtを更新中... OK");
}

void InterruptedInstallTest::nextStartPutsTheOldFilesBack() {
  QFETCH(QString, killAt);
  UpdaterFolder folder;
  folder.Write(QStringLiteral("soranix"), "old soranix");
  // Snapshot records modes too, so a program that comes back without its execute bit counts as a
  // difference.
  QFile::setPermissions(folder.Path(QStringLiteral("soranix")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  folder.Write(QStringLiteral("readme.txt"), "old readme");
  folder.Write(QStringLiteral("data/CV_data.dat"), "old data");
  const auto installed = folder.Snapshot();

  QProcess update;
  update.setProcessChannelMode(QProcess::ForwardedChannels);
  update.start(QStringLiteral(INTERRUPTED_INSTALL_EXECUTABLE),
               {folder.Path(QStringLiteral("tornel")), File(QStringLiteral("update.txt")), killAt});
  QVERIFY(update.waitForFinished(60000));
  // QProcess reports CrashExit for a process ended by a signal. A run that never shows killAt
  // exits normally with 1 and fails here, so a row whose text no longer matches the log cannot
  // pass unnoticed.
  QCOMPARE(update.exitStatus(), QProcess::CrashExit);
  // Holds for the row killed while fetching as well: the journal is there before the first
  // installed file is replaced.
  QVERIFY(QFile::exists(folder.Path(QStringLiteral("tornel.journal"))));
  // Makes sure that there is something to undo; otherwise the comparison after the recovery would
  // prove nothing.
  QVERIFY(folder.Snapshot() != installed);

  RecordingView view;
  UpdateRun next(folder.Paths(), {soranix::sjis::Literal("ソラニア"), "soranix"}, view);
  next.RecoverInterruptedInstall();
  QCOMPARE(view.log, QStringList{QStringLiteral("中断された更新を取り消し、ファイルを更新前に戻しました")});
  QVERIFY(view.messages.isEmpty());
  QCOMPARE(folder.Snapshot(), installed);  // contents and modes; no copies, numbered files or journal

  // The first recovery must also have removed the journal, or this later start would report the
  // same update again.
  RecordingView again;
  UpdateRun later(folder.Paths(), {soranix::sjis::Literal("ソラニア"), "soranix"}, again);
  later.RecoverInterruptedInstall();
  QVERIFY(again.log.isEmpty());
}

QTEST_GUILESS_MAIN(InterruptedInstallTest)
#include "interrupted_install_test.moc"
