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

HttpClient::Result Failure(const QString& error, int status = 0) { return {HttpClient::Outcome::Failed, status, error}; }

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
  manager_.setProxy(QNetworkProxy::NoProxy);
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

bool HttpClient::LookUpHost(const QString& host, QString* error) {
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
  if (!answered && !abortRequested_) loop.exec();
  waiting_ = nullptr;
  if (!answered) {
    QHostInfo::abortHostLookup(id);
    *error = abortRequested_ ? QStringLiteral("aborted") : QStringLiteral("no answer to the host lookup");
    return false;
  }
  if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) {
    *error = found.errorString();
    return false;
  }
  return true;
}

HttpClient::Result HttpClient::Get(const QString& address, const QString& bodyFile) {
  if (busy_) return Failure(QStringLiteral("another fetch is in progress"));
  const BusyScope busy(busy_);
  abortRequested_ = false;

  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    return Failure(QStringLiteral("unusable address: %1").arg(address));
  }
  if (QHostAddress numeric; !numeric.setAddress(url.host())) {
    QString error;
    if (!LookUpHost(url.host(), &error)) return Failure(error);
    emit HostResolved();
  }
  if (abortRequested_) return Failure(QStringLiteral("aborted"));

  QSaveFile body(bodyFile);
  if (!body.open(QIODevice::WriteOnly)) return Failure(body.errorString());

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
  if (abortRequested_) return Failure(QStringLiteral("aborted"), status);
  if (!writeError.isEmpty()) return Failure(writeError, status);
  if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    if (!body.commit()) return Failure(body.errorString(), status);
    return {Outcome::Success, status, {}};
  }
  const QString error =
      reply->error() == QNetworkReply::NoError ? QStringLiteral("HTTP status %1").arg(status) : reply->errorString();
  if (status >= 400) return {Outcome::ErrorStatus, status, error};
  return Failure(error, status);
}

void HttpClient::Abort() {
  abortRequested_ = busy_;
  if (reply_) reply_->abort();
  if (waiting_) waiting_->quit();
}

}  // namespace tornel
