#pragma once
// What the updater's run and window tests share: the loopback test server, a temporary
// updater folder and a view that records what a run shows.

#include <QByteArray>
#include <QDialogButtonBox>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "install_journal/updater_paths.h"
#include "update_view.h"

namespace tornel::test {

// update_server.py on 127.0.0.1, started by the test and stopped by its process id.
class TestServer {
 public:
  ~TestServer() { Stop(); }
  // Serves root; extra arguments such as --cert and --key go to the server.
  bool Start(const QString& root, const QStringList& extra = {});
  void Stop();
  QString Base() const;  // "http://127.0.0.1:PORT" or https
  QString Url(const QString& path) const { return Base() + path; }

 private:
  QProcess process_;
  int port_ = 0;
  bool https_ = false;
};

// A temporary folder that plays the updater's folder: tornel.ini names the program
// "ソラニア" in the file "soranix".
class UpdaterFolder {
 public:
  explicit UpdaterFolder(bool withSettings = true);
  UpdaterPaths Paths() const;
  QString Path(const QString& relative) const;
  void Write(const QString& relative, const QByteArray& bytes) const;
  QByteArray Read(const QString& relative) const;
  // Every entry below the folder: files with their content, folders with "<folder>",
  // links with their target. The fetched update information is left out.
  QMap<QString, QByteArray> Snapshot() const;

 private:
  QTemporaryDir dir_;
};

// The update information as served: lines in UTF-8, turned into Shift-JIS with CR LF, and
// the closing line "以上" after them unless closed is false.
QByteArray Information(const QStringList& lines, bool closed = true);
QByteArray RandomBytes(int size, unsigned seed);
QString HexMD5(const QByteArray& bytes);

// The one button of `role` in the button boxes of `window`; stops the test when there is none
// or more than one. The window's Start accepts and its Abort rejects.
QPushButton* ButtonOfRole(QWidget* window, QDialogButtonBox::ButtonRole role);
inline QPushButton* StartButton(QWidget* window) { return ButtonOfRole(window, QDialogButtonBox::AcceptRole); }
inline QPushButton* AbortButton(QWidget* window) { return ButtonOfRole(window, QDialogButtonBox::RejectRole); }

struct ShownMessage {
  MessageIcon icon;
  QString text;
};

class RecordingView : public UpdateView {
 public:
  void LogAdd(const QString& line) override;
  void LogReplaceLast(const QString& line) override;
  void SetStatus(const QString& text) override { status = text; }
  void SetProgress(qint64 received, qint64 total) override;
  void ProcessMessages() override {}
  void ShowMessage(MessageIcon icon, const QString& text) override { messages.append({icon, text}); }

  QStringList log;         // the log as it stands
  QStringList operations;  // every change: "add: ..." and "replace: ..."
  QString status;
  QList<ShownMessage> messages;
  std::function<void(qint64 received, qint64 total)> onProgress;
};

}  // namespace tornel::test
