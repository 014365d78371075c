#include <QApplication>

#include "tornelMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TForm1 form(tornel::UpdaterPaths::OfRunningProgram());
  form.show();
  return QApplication::exec();
}
