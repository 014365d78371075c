// Renders the converter's windows to PNG files for the README and the help pages:
//   soranix_screenshots <output folder>
// The main window shows a real conversion of a small customer file against the work
// database (the Firebird server must be running and data/DAT.FDB must exist).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "text/sjis.h"
#include "ui/about_info_form.h"
#include "ui/edit_address_form.h"
#include "ui/edit_file_form.h"
#include "ui/main_form.h"
#include "ui/scripted_dialogs.h"
#include "ui/splash.h"
#ifdef SORANIX_SCREENSHOTS_WITH_DB
#include "db/work_database.h"
#include "ui/database_store.h"
#endif

namespace {

using namespace soranix;

bool Save(QWidget* widget, const QDir& out, const char* name) {
  widget->show();
  QApplication::processEvents();
  const QString path = out.filePath(QString::fromLatin1(name));
  if (!widget->grab().save(path, "PNG", 0)) {  // 0: the strongest compression
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// A small customer file whose addresses the shipped merger list changes.
std::string WriteCustomers(const QTemporaryDir& dir) {
  const std::string path = dir.filePath(QStringLiteral("customers.csv")).toStdString();
  std::ofstream(path, std::ios::binary) << sjis::Literal(
      "コード,名前,住所1,住所2,住所3\r\n"
      "1001,山田 太郎,静岡県,浜名郡新居町,新居1234\r\n"
      "1002,鈴木 花子,静岡県,富士郡芝川町,長貫567\r\n"
      "1003,佐藤 一郎,北海道,網走郡東藻琴村,東藻琴89\r\n"
      "1004,高橋 次郎,長野県,木曽郡山口村,山口1500\r\n"
      "1005,田中 三郎,長野県,北佐久郡望月町,望月22\r\n"
      "1006,伊藤 四郎,東京都,千代田区,丸の内1-1\r\n");
  return path;
}

void GiveRole(TEditFileForm& form, int column, const char* item) {
  form.findChild<QTableWidget*>(QStringLiteral("ListView1"))->horizontalHeader()->sectionClicked(column);
  form.findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  ui::ScriptedDialogs dialogs;  // nobody answers: nothing may wait for a click
  QTemporaryDir dir;
  const std::string customers = WriteCustomers(dir);
  bool ok = true;

  {
    TSplashForm splash;
    ok &= Save(&splash, out, "splash.png");
  }

  TMainForm form(dialogs);
  form.FormCreate({});
  {
    TEditFileForm dialog(&form, form.Settings(), dialogs);
    dialogs.SetNextFileName(QString::fromStdString(customers));
    dialog.findChild<QPushButton*>(QStringLiteral("Button4"))->click();
    dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->click();
    GiveRole(dialog, 1, "N3");
    GiveRole(dialog, 2, "N11");
    GiveRole(dialog, 3, "N1");
    GiveRole(dialog, 4, "N2");
    ok &= Save(&dialog, out, "import-settings.png");
    dialog.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  }

#ifdef SORANIX_SCREENSHOTS_WITH_DB
  const db::DatabaseSettings settings = db::ReadDatabaseSettings(db::DatabaseSettingsPath());
  db::WorkDatabase database(db::PrepareWorkDatabase(settings), settings.Mode, form.Progress());
  database.Login() = settings.Login;
  ui::DatabaseStore store(database, settings.ReferenceSearch);
  form.SetWorkStore(&store);
  form.resize(1060, 420);
  form.show();
  form.LogAdd("■開始ボタンをクリックしてコンバートを開始してください");
  form.convertAction->setEnabled(true);
  {
    // The run goes on its own thread; the window's events go on until it has ended.
    QEventLoop ended;
    QObject::connect(&form, &TMainForm::RunFinished, &ended, &QEventLoop::quit);
    form.convertAction->trigger();
    if (form.RunActive()) ended.exec();
  }
  if (dialogs.UnansweredBoxes() > 0 || form.Results().Count() == 0) {
    std::fprintf(stderr, "the conversion did not list any row (is the Firebird server running?)\n");
    return 1;
  }
  form.resultsView->selectRow(0);
  ok &= Save(&form, out, "main-window.png");

  {
    const ConversionResult& row = form.Results().At(0);
    TEditAddressForm edit(&form, dialogs);
    edit.SetChoices(AlternativeChoices(row));
    edit.SetTexts(row.NewAddress);
    ok &= Save(&edit, out, "edit-address.png");
  }
  store.ClearCustomerRows();
  form.SetWorkStore(nullptr);
#endif

  {
    TAboutInfoForm about(&form, QString(), dialogs);
    ok &= Save(&about, out, "about.png");
  }
  form.close();
  return ok ? 0 : 1;
}
