/*
 * Runs one HTTP fetch at a time as a blocking call over Qt's asynchronous classes: a local event
 * loop spins first for the host lookup, then for the reply. Get checks the address, has the name
 * looked up, and streams the body into a QSaveFile that is committed after a 2xx answer. Because
 * events go on during both waits, a handler can call Abort, which sets a flag and ends the current
 * wait through reply_ or waiting_.
 */
#include "http_client.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace tornel {

namespace {

// Clears a flag when the scope ends, however it ends.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

HttpClient::Result FetchFailed(const QString& error, int status = 0) { return {HttpClient::Outcome::Failed, status, error}; }

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
  // Connections go straight to the host; an application-wide proxy setting is not consulted.
  manager_.setProxy(QNetworkProxy::NoProxy);
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

Status HttpClient::LookUpHost(const QString& host) {
  QEventLoop loop;
  waiting_ = &loop;
  QHostInfo found;
  bool answered = false;
  const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& info) {
    found = info;
    answered = true;
    loop.quit();
  });
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  timeout.start(timeoutMs_);
  // quit() does nothing to a loop that is not running yet, so an answer or abort that is already
  // in must skip exec, or the call would sit there until the timeout.
  if (!answered && !abortRequested_) loop.exec();
  waiting_ = nullptr;
  if (!answered) {
    QHostInfo::abortHostLookup(id);
    return Failure{abortRequested_ ? QStringLiteral("aborted") : QStringLiteral("no answer to the host lookup")};
  }
  if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) return Failure{found.errorString()};
  return {};
}

HttpClient::Result HttpClient::Get(const QString& address, const QString& bodyFile) {
  // The waits below run the event loop, so a handler may call Get again while the first call is
  // still on the stack; the two would share reply_ and abortRequested_.
  if (busy_) return FetchFailed(QStringLiteral("another fetch is in progress"));
  const BusyScope busy(busy_);
  abortRequested_ = false;

  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    return FetchFailed(QStringLiteral("unusable address: %1").arg(address));
  }
  if (QHostAddress numeric; !numeric.setAddress(url.host())) {
    if (const Status found = LookUpHost(url.host()); !found) return FetchFailed(found.error());
    emit HostResolved();
  }
  // A HostResolved handler may have called Abort at a moment when there was no reply or loop to
  // stop.
  if (abortRequested_) return FetchFailed(QStringLiteral("aborted"));

  // A return before commit() discards what was written and leaves an existing bodyFile untouched.
  QSaveFile body(bodyFile);
  if (!body.open(QIODevice::WriteOnly)) return FetchFailed(body.errorString());

  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(kMaximumRedirects);
  request.setTransferTimeout(timeoutMs_);
  QNetworkReply* reply = manager_.get(request);
  reply_ = reply;
  QEventLoop loop;
  bool connected = false;
  QString writeError;
  auto writeAvailable = [&] {
    if (!reply->isOpen()) return;  // aborted
    const QByteArray data = reply->readAll();
    if (writeError.isEmpty() && !data.isEmpty() && body.write(data) != data.size()) {
      writeError = body.errorString();
      // Aborting makes the reply finish, which ends the loop; writeError keeps the real reason.
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::requestSent, &loop, [&] {
    if (connected) return;
    connected = true;
    emit Connected(url.host());
  });
  connect(reply, &QNetworkReply::readyRead, &loop, writeAvailable);
  connect(reply, &QNetworkReply::downloadProgress, &loop,
          [this](qint64 received, qint64 total) { emit DataReceived(received, total < 0 ? 0 : total); });
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  writeAvailable();
  reply_ = nullptr;
  reply->deleteLater();

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An abort and a failed write both show up in reply->error() as a cancelled operation, so their
  // own reasons are tested first.
  if (abortRequested_) return FetchFailed(QStringLiteral("aborted"), status);
  if (!writeError.isEmpty()) return FetchFailed(writeError, status);
  if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    if (!body.commit()) return FetchFailed(body.errorString(), status);
    return {Outcome::Success, status, {}};
  }
  const QString error =
      reply->error() == QNetworkReply::NoError ? QStringLiteral("HTTP status %1").arg(status) : reply->errorString();
  // A 404 becomes ErrorStatus; a 304 that ends without a reply error becomes Failed with "HTTP
  // status 304".
  if (status >= 400) return {Outcome::ErrorStatus, status, error};
  return FetchFailed(error, status);
}

void HttpClient::Abort() {
  abortRequested_ = busy_;
  if (reply_) reply_->abort();
  if (waiting_) waiting_->quit();
}

}  // namespace tornel
