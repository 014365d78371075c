#pragma once
// What an update run shows: the window implements it, the tests record it. Texts are
// Unicode: Shift-JIS from the network is converted before it gets here.

#include <QString>
#include <QtGlobal>

namespace tornel {

enum class MessageIcon {
  Error,
  Warning,
  Information,
};

class UpdateView {
 public:
  virtual ~UpdateView() = default;

  virtual void LogAdd(const QString& line) = 0;
  virtual void LogReplaceLast(const QString& line) = 0;
  virtual void SetStatus(const QString& text) = 0;
  virtual void SetProgress(qint64 received, qint64 total) = 0;
  virtual void ProcessMessages() = 0;
  // A modal message with an OK button; returns when the user has closed it.
  virtual void ShowMessage(MessageIcon icon, const QString& text) = 0;
};

}  // namespace tornel
