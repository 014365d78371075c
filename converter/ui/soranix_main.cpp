// soranix: the converter's window.

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <iostream>

#include "db/work_database.h"
#include "install_journal/installation.h"
#include "install_journal/updater_paths.h"
#include "text/info_options.h"
#include "text/platform.h"
#include "ui/database_store.h"
#include "ui/dialogs.h"
#include "ui/images.h"
#include "ui/login_prompt.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"
#include "ui/stored_settings.h"
#include "ui/termination.h"

namespace {

constexpr const char* kUsage =
    "usage: soranix [FILE]\n"
    "Opens the converter's window; with FILE, the import dialog for that file.\n"
    "  --help     show this text\n"
    "  --version  show the program's version\n"
    "Qt's own options (-platform, -style, ...) are accepted too.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace soranix;
  // Before the QApplication: these need no display.
  if (AnswerInfoOption(platform::Arguments(argc, argv), "soranix", kUsage, std::cout)) return 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("soranix"));
  QApplication::setWindowIcon(ui::ProgramIcon());
  // The standard buttons in Japanese (はい, いいえ, キャンセル).
  QTranslator qtTranslation;
  if (qtTranslation.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslation);
  }

  // An update that was cut off (a crash of tornel) is rolled back before the files are used.
  const auto install = tornel::FinishInterruptedInstall(
      tornel::UpdaterPaths(QCoreApplication::applicationDirPath() + QStringLiteral("/tornel")).JournalFile());
  if (install.outcome == tornel::InterruptedInstall::Outcome::Failed) {
    ui::SystemDialogs().ShowError(
        nullptr, QStringLiteral("中断された更新を元に戻せませんでした。tornel を起動してやり直してください: ") + install.error);
  }

  TMainForm form(ui::SystemDialogs());
  try {
    const db::DatabaseSettings settings = db::ReadDatabaseSettings(db::DatabaseSettingsPath());
    const std::string databaseFile = db::PrepareWorkDatabase(settings);
    db::WorkDatabase database(databaseFile, settings.Mode, form.Progress());
    ui::DatabaseStore store(database, settings.ReferenceSearch);
    form.SetWorkStore(&store);
    ui::LoginDialogPrompt prompt(&form, ui::SystemDialogs(), ui::FromPath(databaseFile), settings.Mode);
    if (!form.FormCreate([&] { return db::CheckServerAtStartup(database, settings.Login, prompt); })) return 1;
    ui::StoredSettings stored;
    form.UseStoredSettings(&stored);
    form.show();
    // soranix FILE (the menu entry's %f, a file manager's "open with"): the import dialog for
    // it once the window is up. Qt has taken its own options out of the arguments by now.
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (!files.isEmpty()) {
      const QString file = QFileInfo(files.first()).absoluteFilePath();
      QTimer::singleShot(0, &form, [&form, file] { form.OpenFileFromCommandLine(file); });
    }
    ui::CloseOnTermination(&form);
    const int status = QApplication::exec();
    form.SetWorkStore(nullptr);
    form.FormDestroy();
    return status;
  } catch (const std::exception& e) {
    ui::SystemDialogs().ShowError(&form, ui::Utf8(e.what()));
    return 1;
  }
}
