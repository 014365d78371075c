/*
 * Lays out the updater window from font metrics and joins it to an UpdateRun, which is given the
 * window as its view. A Start click stays inside Run until the update has ended; events are pumped
 * in between, so Abort and close arrive as nested calls. They set flags that the outer call acts
 * on afterwards. Messages leave through the function passed to the constructor, and a successful
 * run starts the target program when the window is destroyed.
 */
#include "tornel_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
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
#include <QVBoxLayout>
#include <limits>

#include "message_box.h"
#include "target_settings.h"

using tornel::MessageIcon;

namespace {

// The object names differ from the member names: code that looks a widget up by name, such as
// findChild, must use "Edit1", not addressEdit.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// How many characters of an address the field shows without scrolling.
constexpr int kAddressCharacters = 72;

}  // namespace

TForm1::TForm1(tornel::UpdaterPaths paths, MessageShower showMessage, QWidget* parent)
    : QWidget(parent, Qt::Window),
      addressLabel(Named(new QLabel(QStringLiteral("送られたURLを入力してください。"), this), "Label1")),
      addressEdit(Named(new QLineEdit(this), "Edit1")),
      startButton(Named(new QPushButton(QStringLiteral("開始(&S)"), this), "Button1")),
      abortButton(Named(new QPushButton(QStringLiteral("中止(&A)"), this), "Button2")),
      transferStatusLabel(Named(new QLabel(this), "Label2")),
      transferProgressBar(Named(new QProgressBar(this), "ProgressBar1")),
      logPane(Named(new QPlainTextEdit(this), "Memo1")),
      showMessage_(std::move(showMessage)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("ソラニア・アップデート"));

  // Where an x is 7 pixels wide, the field gets at least 7 * 72 = 504 pixels.
  addressEdit->setMinimumWidth(addressEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * kAddressCharacters);
  // Start and Abort are the window's accept and reject: at its right, in the platform's order.
  auto* buttons = new QDialogButtonBox(this);
  // The button box becomes the parent of both buttons and orders them by role; their clicks are
  // connected one by one below, not through the box's own signals.
  buttons->addButton(startButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(abortButton, QDialogButtonBox::RejectRole);
  // The status line reads as the bar's caption: no gap between them.
  auto* transfer = new QVBoxLayout;
  transfer->setSpacing(0);
  transfer->addWidget(transferStatusLabel);
  transfer->addWidget(transferProgressBar);
  // Holds one line of height while the label is still empty, so the bar stays in place when the
  // first status arrives.
  transferStatusLabel->setMinimumHeight(transferStatusLabel->fontMetrics().height());
  transferProgressBar->setMaximumHeight(transferStatusLabel->fontMetrics().height() + 4);
  auto* layout = new QVBoxLayout(this);
  const int line = fontMetrics().height();
  layout->setContentsMargins(line + 6, line + 6, line + 6, line + 6);
  layout->setSpacing(2);
  layout->addWidget(addressLabel);
  layout->addWidget(addressEdit);
  layout->addSpacing(4);
  layout->addWidget(buttons);
  layout->addLayout(transfer);
  layout->addSpacing(line);
  layout->addWidget(logPane, 1);
  setTabOrder(addressEdit, startButton);
  setTabOrder(startButton, abortButton);
  setTabOrder(abortButton, logPane);

  // The size has to be settled first, because centring subtracts the middle of rect().
  adjustSize();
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
  // Unreadable settings leave the window usable with an empty target; information whose header
  // names a program is then refused as meant for another one.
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
  // launch_ is only a request; the start itself waits for the destructor. closeAfterRun_ keeps it
  // from being set when the user has closed the window during the run.
  if (end == tornel::RunEnd::Succeeded && !closeAfterRun_) {
    launch_ = true;
    close();
  }
  QCoreApplication::processEvents();
  if (closeAfterRun_) close();
}

void TForm1::AbortClicked() {
  // The call returns before the run has ended: StartClicked is still waiting in Run further down
  // the stack.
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
  // With received above total the bar stops at full. A total of 3,000,000,000 is halved once to
  // 1,500,000,000, and received is halved with it.
  transferProgressBar->setMaximum(static_cast<int>(total >> shift));
  transferProgressBar->setValue(static_cast<int>(std::min(received, total) >> shift));
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::ShowMessage(MessageIcon icon, const QString& text) { showMessage_(this, icon, text); }
