// A probe of the window's responsiveness during conversion runs: runs the converter's window
// (on the display it is given, e.g. under xvfb-run) over the work database with the batch
// converter's arguments, converts twice, then starts a third run and aborts it once in its
// load and once in its search. A 10 ms timer on the window's thread asks for a repaint of the
// log pane at every turn; the probe prints the longest gap between two turns of the event
// loop and between two repaints, by phase of the run, and the time from each abort to the
// run's end. Nothing is asserted: the figures are for reading (aim: no gap over 0.5 s, an
// abort ends the run within 1 s).
//   window_gaps --source FILE.csv --output /dev/null --header --address1-column 2 ...

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <map>

#include "batch/batch_options.h"
#include "bench_window.h"
#include "ui/main_form.h"
#include "ui/scripted_dialogs.h"

namespace {

using namespace soranix;

// The phase of the window's run at this moment, as the window's flags tell it.
std::string PhaseOf(TMainForm& form) {
  if (!form.RunActive()) return "idle";
  if (form.Flags().Loading) return "load";
  if (!form.Flags().RunStopped) return "search";
  return "start/store/empty";
}

class GapMeter : public QObject {
 public:
  explicit GapMeter(TMainForm& form) : form_(form) {
    form_.logPane->viewport()->installEventFilter(this);
    connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
    tick_.start(10);
    clock_.start();
  }
  void Reset(const std::string& label) {
    label_ = label;
    turnGaps_.clear();
    paintGaps_.clear();
    lastTurn_ = lastPaint_ = clock_.elapsed();
  }
  void Print() const {
    for (const auto& [phase, gap] : turnGaps_) {
      const auto paint = paintGaps_.find(phase);
      std::printf("  %-8s %-18s longest event-loop gap %6lld ms, longest repaint gap %6lld ms\n", label_.c_str(), phase.c_str(),
                  gap, paint == paintGaps_.end() ? -1LL : paint->second);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Note(paintGaps_, lastPaint_);
    return QObject::eventFilter(watched, event);
  }

 private:
  void Tick() {
    Note(turnGaps_, lastTurn_);
    form_.logPane->viewport()->update();
  }
  void Note(std::map<std::string, long long>& gaps, long long& last) {
    const long long now = clock_.elapsed();
    long long& longest = gaps[PhaseOf(form_)];
    longest = std::max(longest, now - last);
    last = now;
  }

  TMainForm& form_;
  QTimer tick_;
  QElapsedTimer clock_;
  std::string label_;
  std::map<std::string, long long> turnGaps_;
  std::map<std::string, long long> paintGaps_;
  long long lastTurn_ = 0;
  long long lastPaint_ = 0;
};

// Starts a run; `whenDue` is called once, at the first turn at which `due` holds.
void RunUntilEnded(TMainForm& form, ui::ScriptedDialogs& dialogs, const std::function<bool()>& due = {},
                   const std::function<void()>& whenDue = {}) {
  QEventLoop ended;
  QObject::connect(&form, &TMainForm::RunFinished, &ended, &QEventLoop::quit);
  QTimer poll;
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done || !due || !due()) return;
    done = true;
    whenDue();
  });
  poll.start(5);
  // The earlier run's results are not written back: the question before a new run is told so.
  if (form.Results().Count() > 0) dialogs.SetNextAnswer(QMessageBox::No);
  form.convertAction->trigger();
  if (form.RunActive()) ended.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string error;
  const auto options = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc), Today(), error);
  if (!options || options->help) {
    std::cerr << "window_gaps: " << error << "\n\nusage: the arguments of soranix-batch\n";
    return 2;
  }
  BenchWindow window(*options);
  TMainForm& form = window.form;
  ui::ScriptedDialogs& dialogs = window.dialogs;  // the stop question is answered by the probe
  if (!window.Show()) return 1;
  form.Settings() = options->settings;
  if (options->detectEncoding) {
    const Result<DetectedEncoding> detected = DetectFileEncoding(options->settings.SourceFileName);
    if (!detected) {
      std::cerr << detected.error() << "\n";
      return 1;
    }
    form.Settings().Encoding = EncodingOf(*detected);
  }
  form.convertAction->setEnabled(true);

  GapMeter meter(form);
  for (const char* label : {"first", "second"}) {
    meter.Reset(label);
    QElapsedTimer run;
    run.start();
    RunUntilEnded(form, dialogs);
    std::printf("%s convert: %zu results in %.2f s\n", label, form.Results().Count(), run.elapsed() / 1000.0);
    meter.Print();
  }

  // Aborts: in the load, once some rows are read; in the search, once it has begun.
  const std::pair<const char*, std::function<bool()>> aborts[] = {
      {"load", [&] { return form.Flags().Loading && form.abortAction->isEnabled(); }},
      {"search", [&] { return !form.Flags().RunStopped; }},
  };
  for (const auto& [where, due] : aborts) {
    meter.Reset(std::string("abort-") + where);
    QElapsedTimer sinceAbort;
    RunUntilEnded(form, dialogs, due, [&] {
      dialogs.SetNextAnswer(QMessageBox::Yes);
      sinceAbort.start();
      form.abortAction->trigger();
    });
    std::printf("abort in the %s: the run ended %lld ms after the abort command (%zu results kept)\n", where,
                sinceAbort.isValid() ? sinceAbort.elapsed() : -1LL, form.Results().Count());
    meter.Print();
  }

  int status = 0;
  for (const ui::ScriptedDialogs::Shown& shown : dialogs.History()) {
    if (shown.kind == ui::MessageKind::Error) {
      std::cerr << "window_gaps: " << shown.text.toStdString() << '\n';
      status = 1;
    }
  }
  form.Flags().ResultsSaved = true;
  form.close();
  form.SetWorkStore(nullptr);
  return status;
}
