/*
 * Gives the updater tests a loopback server process, a temporary updater folder, generated content
 * and a view that records what it is shown. A test starts the server, builds update information
 * with Information and HexMD5, lets a run work on the folder and compares a Snapshot from before
 * with one from after. Addresses can be built only after Start has succeeded, since the server
 * reports its port then.
 */
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <random>

#include "text/sjis.h"

namespace tornel::test {

QPushButton* ButtonOfRole(QWidget* window, QDialogButtonBox::ButtonRole role) {
  QList<QPushButton*> found;
  for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == role) {
        if (auto* push = qobject_cast<QPushButton*>(button)) found << push;
      }
    }
  }
  if (found.size() != 1) {
    // qFatal ends the process, so front() below is never called on an empty list.
    qFatal("%s has %d buttons of role %d, not one", qPrintable(window->objectName()), int(found.size()), int(role));
  }
  return found.front();
}

bool TestServer::Start(const QString& root, const QStringList& extra) {
  // The scheme that Base returns follows from this argument alone.
  https_ = extra.contains(QStringLiteral("--cert"));
  process_.setProgram(QStringLiteral(PYTHON3_EXECUTABLE));
  process_.setArguments(QStringList{QStringLiteral(UPDATE_SERVER_SCRIPT), root} + extra);
  // Only the error output is passed on; standard output stays here, where the port line is read
  // from it.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  // Generous: on a loaded machine (every test at once) Python can take many seconds to start.
  if (!process_.waitForStarted(60000)) return false;
  // Waits for a whole line, not just for some bytes. The wait also returns false when the process
  // ends, so a script that fails early does not hang the test.
  while (!process_.canReadLine()) {
    if (!process_.waitForReadyRead(60000)) return false;
  }
  const QByteArray line = process_.readLine().trimmed();
  if (!line.startsWith("port ")) return false;
  // "port 8123" gives 8123. Text that is no number gives 0, which the next line reports as a
  // failed start.
  port_ = line.mid(5).toInt();
  return port_ > 0;
}

void TestServer::Stop() {
  // The destructor calls Stop too, so a server already stopped, or never started, must be left
  // alone.
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();  // by its process id
  process_.waitForFinished(10000);
}

QString TestServer::Base() const {
  return (https_ ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(port_);
}

UpdaterFolder::UpdaterFolder(bool withSettings) {
  if (withSettings)
    Write(QStringLiteral("tornel.ini"), QByteArray::fromStdString(soranix::sjis::Literal("ソラニア\r\nsoranix\r\n")));
}

UpdaterPaths UpdaterFolder::Paths() const { return UpdaterPaths(Path(QStringLiteral("tornel"))); }

QString UpdaterFolder::Path(const QString& relative) const { return dir_.filePath(relative); }

void UpdaterFolder::Write(const QString& relative, const QByteArray& bytes) const {
  QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
  QFile file(Path(relative));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(file.fileName()));
}

QByteArray UpdaterFolder::Read(const QString& relative) const {
  QFile file(Path(relative));
  // An empty file gives an empty array, so the marker keeps an absent file distinct from it.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QMap<QString, QByteArray> UpdaterFolder::Snapshot() const {
  QMap<QString, QByteArray> entries;
  // Hidden includes names that begin with a dot, so leftovers of that kind show up too. Links to
  // folders are listed but not entered.
  QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  const QDir root(dir_.path());
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const QString relative = root.relativeFilePath(path);
    if (relative == QLatin1String("torneltmp")) continue;
    // Must come before isDir, which follows links and would record a link to a folder as a plain
    // folder.
    if (info.isSymLink()) {
      entries[relative] = "<link> " + QFile::encodeName(info.symLinkTarget());
    } else if (info.isDir()) {
      entries[relative] = "<folder>";
    } else {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      // With the mode in the entry, a file restored with the right content but other permissions
      // still makes two snapshots differ.
      entries[relative] = file.readAll() + " <mode " + QByteArray::number(static_cast<int>(info.permissions()), 16) + ">";
    }
  }
  return entries;
}

QByteArray Information(const QStringList& lines, bool closed) {
  // The closing line goes through the same join, so the single line "a" gives "a", CR LF, "以上", CR
  // LF.
  const QStringList all = closed ? lines + QStringList{QStringLiteral("以上")} : lines;
  return QByteArray::fromStdString(soranix::sjis::Literal(all.join(QStringLiteral("\r\n")).toStdString() + "\r\n"));
}

QByteArray RandomBytes(int size, unsigned seed) {
  // Seeded by the caller, so a test can build the same bytes again to compute their digest.
  std::mt19937 generator(seed);
  QByteArray bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

QString HexMD5(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

void RecordingView::LogAdd(const QString& line) {
  log.append(line);
  operations.append(QStringLiteral("add: ") + line);
}

void RecordingView::LogReplaceLast(const QString& line) {
  // last() needs an entry, so a replacement in an empty log creates one. After LogAdd("x") and
  // LogReplaceLast("y") the log holds only "y", while operations keeps "add: x" and "replace: y".
  if (log.isEmpty()) log.append(QString());
  log.last() = line;
  operations.append(QStringLiteral("replace: ") + line);
}

void RecordingView::SetProgress(qint64 received, qint64 total) {
  // The hook is optional. It is called from inside the run, which lets a test abort the run at a
  // chosen point of a download.
  if (onProgress) onProgress(received, total);
}

}  // namespace tornel::test
