#pragma once
// The updater's only window: the address field, Start and Abort, the transfer status and
// the log. It is thin: the run itself is UpdateRun.

#include <QWidget>
#include <functional>
#include <memory>

#include "install_journal/updater_paths.h"
#include "message_box.h"
#include "update_run.h"
#include "update_view.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TForm1 : public QWidget, public tornel::UpdateView {
  Q_OBJECT

 public:
  // Shows a modal message over the window; returns when it has been closed.
  using MessageShower = std::function<void(QWidget* parent, tornel::MessageIcon icon, const QString& text)>;

  // The run's messages go to `showMessage`: the updater's message boxes unless a test records them.
  explicit TForm1(tornel::UpdaterPaths paths, MessageShower showMessage = tornel::message_box::Show, QWidget* parent = nullptr);
  ~TForm1() override;

  bool LaunchRequested() const { return launch_; }

  void LogAdd(const QString& line) override;
  void LogReplaceLast(const QString& line) override;
  void SetStatus(const QString& text) override;
  void SetProgress(qint64 received, qint64 total) override;
  void ProcessMessages() override;
  void ShowMessage(tornel::MessageIcon icon, const QString& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartClicked();
  void AbortClicked();
  void SetRunning(bool running);

  QLabel* addressLabel;
  QLineEdit* addressEdit;
  QPushButton* startButton;
  QPushButton* abortButton;
  QLabel* transferStatusLabel;
  QProgressBar* transferProgressBar;
  QPlainTextEdit* logPane;

  MessageShower showMessage_;
  std::unique_ptr<tornel::UpdateRun> run_;
  bool launch_ = false;
  bool closeAfterRun_ = false;
};
