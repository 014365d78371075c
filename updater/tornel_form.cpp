#include "tornel_form.h"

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
      addressLabel(Place(new QLabel(QStringLiteral("送られたURLを入力してください。"), this), "Label1", 20, 28)),
      addressEdit(Place(new QLineEdit(this), "Edit1", 20, 44, 469, 20)),
      startButton(Place(new QPushButton(QStringLiteral("開始(&S)"), this), "Button1", 280, 72, 101, 25)),
      abortButton(Place(new QPushButton(QStringLiteral("中止(&A)"), this), "Button2", 388, 72, 101, 25)),
      transferStatusLabel(Place(new QLabel(this), "Label2", 28, 96, 457, 16)),
      transferProgressBar(Place(new QProgressBar(this), "ProgressBar1", 28, 112, 457, 17)),
      logPane(Place(new QPlainTextEdit(this), "Memo1", 24, 148, 461, 129)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("ソラニア・アップデート"));
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(513, 298);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  transferProgressBar->setRange(0, 100);
  transferProgressBar->setValue(0);
  transferProgressBar->setTextVisible(false);
  logPane->setReadOnly(true);
  logPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  abortButton->setEnabled(false);
  connect(startButton, &QPushButton::clicked, this, &TForm1::StartClicked);
  connect(abortButton, &QPushButton::clicked, this, &TForm1::AbortClicked);

  const auto settings = tornel::ReadTargetSettings(paths.SettingsFile());
  if (!settings) ShowMessage(MessageIcon::Error, settings.error());
  run_ = std::make_unique<tornel::UpdateRun>(std::move(paths), settings ? *settings : tornel::TargetSettings{}, *this);
  run_->RecoverInterruptedInstall();
}

TForm1::~TForm1() {
  const auto& paths = run_->Paths();
  QFile::remove(paths.InformationFile());
  QFile::remove(paths.SignatureFile());
  if (!launch_) return;
  // Nobody is left to show a message to; the failure goes to the standard error output.
  const QString program = tornel::ProgramPath(paths, run_->Target().programFile);
  if (const tornel::Status launched = tornel::LaunchProgram(program); !launched)
    qWarning("tornel: cannot start %s: %s", qPrintable(program), qPrintable(launched.error()));
}

void TForm1::SetRunning(bool running) {
  startButton->setEnabled(!running);
  abortButton->setEnabled(running);
}

void TForm1::StartClicked() {
  if (run_->Running()) return;
  SetRunning(true);
  const tornel::RunEnd end = run_->Run(addressEdit->text());
  SetRunning(false);
  if (end == tornel::RunEnd::Succeeded && !closeAfterRun_) {
    launch_ = true;
    close();
  }
  QCoreApplication::processEvents();
  if (closeAfterRun_) close();
}

void TForm1::AbortClicked() {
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
  AbortClicked();
  event->ignore();
}

void TForm1::LogAdd(const QString& line) { logPane->appendPlainText(line); }

void TForm1::LogReplaceLast(const QString& line) {
  QTextCursor cursor(logPane->document()->lastBlock());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void TForm1::SetStatus(const QString& text) { transferStatusLabel->setText(text); }

void TForm1::SetProgress(qint64 received, qint64 total) {
  // The bar counts in int; large transfers are scaled down to fit.
  int shift = 0;
  while ((total >> shift) > std::numeric_limits<int>::max()) ++shift;
  transferProgressBar->setMaximum(static_cast<int>(total >> shift));
  transferProgressBar->setValue(static_cast<int>(std::min(received, total) >> shift));
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::ShowMessage(MessageIcon icon, const QString& text) { tornel::message_box::Show(this, icon, text); }
