#pragma once
// A blocking HTTP GET into a file. The call runs the event loop while it waits, so the
// window repaints and its abort button works. The body goes through QSaveFile: the named
// file appears only when the whole body of a success answer has arrived.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include "install_journal/qt_result.h"

class QEventLoop;
class QNetworkReply;

namespace tornel {

class HttpClient : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    Success,      // a 2xx answer, its body written to the file
    ErrorStatus,  // the server answered with an error status
    Failed,       // lookup, connection, transfer, address or file failure, or an abort
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    int status = 0;  // the HTTP status of the last answer, 0 when there was none
    QString error;   // why it did not succeed
  };

  static constexpr int kMaximumRedirects = 10;
  // A server that sends nothing for this long (to the lookup, the connection or the body)
  // ends the call with Outcome::Failed.
  static constexpr int kDefaultTimeoutMs = 30000;

  explicit HttpClient(QObject* parent = nullptr);

  // Fetches an http or https address (certificates are checked) into bodyFile, following
  // redirects up to kMaximumRedirects and never from https to http.
  Result Get(const QString& address, const QString& bodyFile);

  // Ends the call in progress with Outcome::Failed; harmless when there is none.
  void Abort();

  void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

 signals:
  void HostResolved();                               // after a host-name lookup
  void Connected(const QString& host);               // once per call, with the address's host
  void DataReceived(qint64 received, qint64 total);  // total is 0 without a Content-Length

 private:
  Status LookUpHost(const QString& host);

  QNetworkAccessManager manager_;
  QPointer<QNetworkReply> reply_;
  QPointer<QEventLoop> waiting_;
  bool busy_ = false;
  bool abortRequested_ = false;
  int timeoutMs_ = kDefaultTimeoutMs;
};

}  // namespace tornel
