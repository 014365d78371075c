// The converter as a desktop installs it: a file named on the command line, and the update
// item in a copy whose folder the user cannot write (the Debian package's).
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "support.h"
#include "ui/edit_file_form.h"
#include "ui/installed_copy.h"
#include "ui/main_form.h"

using namespace soranix;

namespace {

// A stand-in updater that leaves a mark when it is started.
QString WriteStandInUpdater(const QTemporaryDir& folder) {
  // The marker file exists only once the script has run, because its touch creates it. An empty
  // return means the script could not be written, which the caller rules out first.
  const QString marker = folder.filePath(QStringLiteral("started"));
  QFile script(folder.filePath(QStringLiteral("tornel")));
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
  script.close();
  script.setPermissions(script.permissions() | QFile::ExeOwner);
  return marker;
}

const QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

}  // namespace

class InstalledCopyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { uitest::Setup(); }
  void init() { uitest::Reset(); }
  void cleanup() { QVERIFY2(uitest::Problems().isEmpty(), qPrintable(uitest::Problems())); }

  void fileOnTheCommandLineOpensTheImportDialog() {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("顧客.csv"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1,a,b\r\n");
    file.close();

    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    QString shown;
    // Registered before the call below, because the import dialog is modal and holds that call
    // until it is closed. The handler copies the file name into shown, since the dialog is gone
    // when the comparison runs.
    uitest::WhenModal<TEditFileForm>([&shown](TEditFileForm* dialog) {
      shown = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
      uitest::CancelButton(dialog)->click();  // キャンセル
    });
    form.OpenFileFromCommandLine(source);
    QCOMPARE(shown, source);
    QVERIFY(!form.convertAction->isEnabled());  // cancelled: nothing to convert
  }

  void updaterReplacesFilesOnlyInAFolderTheUserCanWrite() {
    QTemporaryDir folder;
    QVERIFY(ui::UpdaterCanReplaceFiles(folder.path() + QLatin1Char('/')));
    QVERIFY(!ui::UpdaterCanReplaceFiles(folder.filePath(QStringLiteral("missing/"))));
  }

  void updateInAReadOnlyCopyPointsToThePackageManager() {
    QTemporaryDir folder;
    const QString marker = WriteStandInUpdater(folder);
    QVERIFY(!marker.isEmpty());
    // The script has to be written first: once the folder's mode lacks the write bits, an ordinary
    // user can create nothing in it.
    QVERIFY(QFile::setPermissions(folder.path(), kReadOnlyFolder));
    // Root may write a folder whatever its mode, but not an immutable one.
    const bool root = ui::UpdaterCanReplaceFiles(folder.path() + QLatin1Char('/'));
    if (root) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder.path()});
    // The guard also runs when a QVERIFY fails or QSKIP returns early. The immutable flag has to
    // go before the permissions can be changed, and QTemporaryDir, destroyed after the guard,
    // needs a writable folder to remove its content.
    const auto restore = qScopeGuard([&] {
      if (root) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder.path()});
      QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Probed again because chattr can fail, for instance on a file system without that flag. On CI
    // this counts as a failure, so the case cannot be skipped there unnoticed; elsewhere it is
    // skipped.
    if (ui::UpdaterCanReplaceFiles(folder.path() + QLatin1Char('/'))) {
      if (qgetenv("CI") == "true") QFAIL("no folder this user cannot write: chattr +i did not take");
      QSKIP("no folder this user cannot write: chattr +i did not take");
    }

    TMainForm form(uitest::Dialogs());
    form.FormCreate({});
    form.SetProgramFolder(folder.path() + QLatin1Char('/'));
    form.show();
    uitest::Dialogs().SetNextAnswer(QMessageBox::Ok);
    form.updateAction->trigger();
    QCOMPARE(uitest::Dialogs().History().size(), std::size_t{1});
    QCOMPARE(uitest::Dialogs().History().back().kind, ui::MessageKind::Information);
    QVERIFY(uitest::Dialogs().History().back().text.contains(QStringLiteral("パッケージ管理")));
    QVERIFY(form.isVisible());  // the converter stays open
    QVERIFY(!form.UpdateRequested());
    // A requested updater is started by FormDestroy, not by the menu command, so the marker is
    // looked for only after this call.
    form.FormDestroy();
    QVERIFY(!QFile::exists(marker));
  }
};

QTEST_MAIN(InstalledCopyTest)
#include "installed_copy_test.moc"
