#include <QApplication>

#include "qt_japanese.h"
#include "tornelMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (!tornel::InstallQtJapanese(application)) qWarning("tornel: Qt's Japanese translations are not installed (qtbase_ja)");
  TForm1 form(tornel::UpdaterPaths::OfRunningProgram());
  form.show();
  return QApplication::exec();
}
