/*
 * Shows the updater window at fixed pixel positions and passes its clicks to an UpdateRun, which
 * reports back through the window's log, status and message methods. Run does its work inside the
 * click handler, and ProcessMessages lets Abort and close requests in while it is on the stack. A
 * close during a run is therefore only noted in closeAfterRun_ and carried out when Run has
 * returned. The target program is started from the destructor, once launch_ has been set by a
 * successful run.
 */
#include "tornelMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <limits>

#include "message_box.h"
#include "target_settings.h"

using tornel::MessageIcon;

namespace {

// Without a width the widget takes its natural size, and height is ignored. Label1 is placed that
// way.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int x, int y, int width = 0, int height = 0) {
  widget->setObjectName(QLatin1String(name));
  if (width > 0) {
    widget->setGeometry(x, y, width, height);
  } else {
    widget->adjustSize();
    widget->move(x, y);
  }
  return widget;
}

}  // namespace

TForm1::TForm1(tornel::UpdaterPaths paths, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      Label1(Place(new QLabel(QStringLiteral("送られたURLを入力してください。"), this), "Label1", 20, 28)),
      Edit1(Place(new QLineEdit(this), "Edit1", 20, 44, 469, 20)),
      Button1(Place(new QPushButton(QStringLiteral("開始(&S)"), this), "Button1", 280, 72, 101, 25)),
      Button2(Place(new QPushButton(QStringLiteral("中止(&A)"), this), "Button2", 388, 72, 101, 25)),
      Label2(Place(new QLabel(this), "Label2", 28, 96, 457, 16)),
      ProgressBar1(Place(new QProgressBar(this), "ProgressBar1", 28, 112, 457, 17)),
      Memo1(Place(new QPlainTextEdit(this), "Memo1", 24, 148, 461, 129)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("ソラニア・アップデート"));
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(513, 298);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Button2->setEnabled(false);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

  const auto settings = tornel::ReadTargetSettings(paths.SettingsFile());
  if (!settings.error.isEmpty()) ShowMessage(MessageIcon::Error, settings.error);
  // The widgets must exist by now: the recovery can already write to the log and show a message.
  run_ = std::make_unique<tornel::UpdateRun>(std::move(paths), settings.settings, *this);
  run_->RecoverInterruptedInstall();
}

// run_ is still alive here, since members are destroyed after the destructor body.
TForm1::~TForm1() {
  const auto& paths = run_->Paths();
  QFile::remove(paths.InformationFile());
  QFile::remove(paths.SignatureFile());
  if (!launch_) return;
  // Nobody is left to show a message to; the failure goes to the standard error output.
  const QString program = tornel::ProgramPath(paths, run_->Target().programFile);
  if (QString error; !tornel::LaunchProgram(program, &error)) qWarning("tornel: cannot start %s: %s", qPrintable(program), qPrintable(error));
}

void TForm1::SetRunning(bool running) {
  Button1->setEnabled(!running);
  Button2->setEnabled(running);
}

void TForm1::Button1Click() {
  if (run_->Running()) return;
  SetRunning(true);
  const tornel::RunEnd end = run_->Run(Edit1->text());
  SetRunning(false);
  // A close asked for during the run outweighs its success: the program is then not started.
  if (end == tornel::RunEnd::Succeeded && !closeAfterRun_) {
    launch_ = true;
    close();
  }
  QCoreApplication::processEvents();
  if (closeAfterRun_) close();
}

void TForm1::Button2Click() {
  // Start is enabled again before the run has unwound; the Running check in Button1Click turns
  // away a click that comes in between.
  SetRunning(false);
  run_->Abort();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!run_->Running()) {
    event->accept();
    return;
  }
  // The run is a call chain that is still on the stack: abort it and close once it has ended.
  closeAfterRun_ = true;
  Button2Click();
  event->ignore();
}

void TForm1::LogAdd(const QString& line) { Memo1->appendPlainText(line); }

// Selects the text of the last block without its line break, so insertText overwrites that line
// and adds none.
void TForm1::LogReplaceLast(const QString& line) {
  QTextCursor cursor(Memo1->document()->lastBlock());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void TForm1::SetStatus(const QString& text) { Label2->setText(text); }

void TForm1::SetProgress(qint64 received, qint64 total) {
  // The bar counts in int; large transfers are scaled down to fit.
  int shift = 0;
  while ((total >> shift) > std::numeric_limits<int>::max()) ++shift;
  // A total of 5,000,000,000 needs shift 2 and gives a maximum of 1,250,000,000. Both values use
  // the same shift, so the ratio holds, and received is capped at total.
  ProgressBar1->setMaximum(static_cast<int>(total >> shift));
  ProgressBar1->setValue(static_cast<int>(std::min(received, total) >> shift));
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::ShowMessage(MessageIcon icon, const QString& text) { tornel::message_box::Show(this, icon, text); }
