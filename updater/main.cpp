/*
 * Answers an information option on the console, or opens the update window and runs the event
 * loop, whose result becomes the exit code.
 */
#include <QApplication>
#include <iostream>

#include "qt_japanese.h"
#include "text/info_options.h"
#include "text/platform.h"
#include "tornel_form.h"

namespace {

constexpr const char* kUsage =
    "usage: tornel\n"
    "Opens the update window: paste the address of the update information you were sent.\n"
    "A copy installed by the package manager is updated by the package manager instead.\n"
    "  --help     show this text\n"
    "  --version  show the program's version\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Before the QApplication: these need no display.
  if (soranix::AnswerInfoOption(soranix::platform::Arguments(argc, argv), "tornel", kUsage, std::cout)) return 0;
  QApplication application(argc, argv);
  // Missing translations cost only a warning; the window opens all the same.
  if (!tornel::InstallQtJapanese(application)) qWarning("tornel: Qt's Japanese translations are not installed (qtbase_ja)");
  // Declared after the application so that it is destroyed first, as widgets must be.
  TForm1 form(tornel::UpdaterPaths::OfRunningProgram());
  form.show();
  return QApplication::exec();
}
