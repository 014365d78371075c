/*
 * Builds a frameless window of the picture's size, centres it on the primary screen, and closes it
 * from a one-shot timer or from an event filter on the whole application. The constructor prepares
 * the timer but does not start it; that is left to Start(). Closing also deletes the window, so a
 * pointer to it must not be used after either of them has fired.
 */
#include "ui/splash.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/images.h"
#include "ui/system_font.h"
#include "ui/version_info.h"

namespace soranix {

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TSplashForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  ui::ApplyIconTitleFont(this);
  const QPixmap picture = ui::SplashPicture();
  setFixedSize(picture.size());
  auto* pictureLabel = new QLabel(this);
  pictureLabel->setPixmap(picture);
  pictureLabel->setGeometry(rect());

  // Taken from the widget after its font was set, so the labels share that family.
  QFont labelFont = font();
  labelFont.setPointSize(13);
  labelFont.setBold(true);
  auto makeLabel = [&](const QString& text, const char* name) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    return label;
  };
  makeLabel(QStringLiteral("株式会社 ヨツバネ"), "Label1")->move(10, 10);
  QLabel* version = makeLabel(QStringLiteral("Version ") + ui::ReadVersionString(QStringLiteral("ProductVersion")), "Label2");
  // Right-aligned: the text ends at x = 418 whatever its length, so a label 100 wide starts at
  // 318. This relies on the adjustSize() in makeLabel.
  version->move(418 - version->width(), 292);
  makeLabel(QStringLiteral("起動中です・・・"), "Label3")->move(16, 316);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  closeTimer = new QTimer(this);
  closeTimer->setObjectName(QStringLiteral("Timer1"));
  closeTimer->setInterval(1000);
  closeTimer->setSingleShot(true);
  connect(closeTimer, &QTimer::timeout, this, &TSplashForm::CloseTimerElapsed);
  // On the application object the filter sees the events of every dialog, whoever opens it.
  qApp->installEventFilter(this);
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event) {
  // A dialog's show event comes before its window appears.
  if (event->type() == QEvent::Show && watched != this && qobject_cast<QDialog*>(watched) != nullptr && isVisible()) {
    // Stopped first, so that no timeout follows the close.
    closeTimer->stop();
    close();
  }
  // The event is passed on, so the dialog still appears.
  return QWidget::eventFilter(watched, event);
}

void TSplashForm::CloseTimerElapsed() {
  closeTimer->stop();
  close();  // frees the window (WA_DeleteOnClose)
}

}  // namespace soranix
