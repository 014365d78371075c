// The converter's window doing what soranix-batch does, offscreen, for the benchmark: takes
// the batch converter's arguments, opens the window over the work database, runs the
// conversion with the convert command, writes the report and the converted copy through the
// window's commands, closes it, and prints its time. Exit status 1 when the window showed an
// error.

#include <QApplication>
#include <QEventLoop>
#include <chrono>
#include <iostream>

#include "batch/batch_options.h"
#include "bench_window.h"
#include "results/write_back.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"

int main(int argc, char** argv) {
  using namespace soranix;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string error;
  const auto options = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc), Today(), error);
  if (!options || options->help) {
    std::cerr << "window_run: " << error << "\n\nusage: the arguments of soranix-batch\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  BenchWindow window(*options);
  TMainForm& form = window.form;
  // Nothing may wait for a click: the boxes are answered with OK (and recorded), the save
  // dialogs take the names given here.
  ui::ScriptedDialogs& dialogs = window.dialogs;
  if (!window.Show()) return 1;

  ImportSettings& settings = form.Settings();
  settings = options->settings;
  if (options->detectEncoding) {
    const Result<DetectedEncoding> detected = DetectFileEncoding(settings.SourceFileName);
    if (!detected) {
      std::cerr << detected.error() << "\n";
      return 1;
    }
    settings.Encoding = EncodingOf(*detected);
  }
  form.convertAction->setEnabled(true);
  {
    // The run goes on its own thread; the window's events go on until it has ended.
    QEventLoop ended;
    QObject::connect(&form, &TMainForm::RunFinished, &ended, &QEventLoop::quit);
    form.convertAction->trigger();
    if (form.RunActive()) ended.exec();
  }
  const auto run = std::chrono::steady_clock::now();
  if (!options->reportFile.empty()) {
    dialogs.SetNextFileName(QString::fromStdString(options->reportFile));
    if (const SaveOutcome e = ExportReport(settings, form.Results(), form, form); !e.error.empty()) form.Error(e.error);
  }
  dialogs.SetNextFileName(QString::fromStdString(options->outputFile));
  dialogs.SetNextAnswer(QMessageBox::Yes);  // replace the output file if it exists
  form.saveAsAction->trigger();
  form.Flags().ResultsSaved = true;
  form.close();
  const auto end = std::chrono::steady_clock::now();
  form.SetWorkStore(nullptr);

  int status = 0;
  for (const ui::ScriptedDialogs::Shown& shown : dialogs.History()) {
    if (shown.kind == ui::MessageKind::Error) {
      std::cerr << "window_run: " << shown.text.toStdString() << '\n';
      status = 1;
    }
  }
  std::cerr << RowCountText(form.Results().Count()) << '\n'
            << "window: run " << std::chrono::duration<double>(run - start).count() << " s, write-back and close "
            << std::chrono::duration<double>(end - run).count() << " s\n";
  return status;
}
