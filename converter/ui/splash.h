#pragma once
// The splash window shown while the converter starts: its picture with three labels. It
// closes and frees itself one timer tick after Start(), or at once when any dialog or message
// box is about to be shown: it stays on top, and would cover it.

#include <QTimer>
#include <QWidget>

namespace soranix {

class TSplashForm : public QWidget {
  Q_OBJECT

 public:
  TSplashForm();
  // Arms the one-second timer (at the main window's first activation).
  void Start() { closeTimer->start(); }
  QTimer* closeTimer = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseTimerElapsed();
};

}  // namespace soranix
