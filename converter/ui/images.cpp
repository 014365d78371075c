#include "ui/images.h"

#include <QImage>
#include <QPainter>
#include <QString>

// The resources live in a static library: nothing would pull them into the program unless
// registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(soranix); }

namespace soranix::ui {

namespace {

QString ImagePath(const char* name) {
  static const bool registered = (RegisterResources(), true);
  Q_UNUSED(registered);
  return QStringLiteral(":/soranix/images/") + QString::fromLatin1(name);
}

QIcon FromList(std::initializer_list<const char*> names, int index) {
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  return QIcon(ImagePath(names.begin()[index]));
}

// The disabled look of a command image: grey and faint, also for the black cross, which
// the style's own greying would leave black.
QIcon WithDisabledLook(const QIcon& icon) {
  QIcon result = icon;
  const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  QImage faint(image.size(), QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int grey = 140 + qGray(c.rgb()) / 3;
      faint.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha() / 2));
    }
  }
  result.addPixmap(QPixmap::fromImage(faint), QIcon::Disabled);
  return result;
}

}  // namespace

QIcon CommandImage(int index) {
  return WithDisabledLook(
      FromList({"cmd_open.png", "cmd_save.png", "cmd_convert.png", "cmd_abort.png", "cmd_edit.png", "cmd_exclude.png"}, index));
}

QIcon MarkImage(int index) {
  return FromList({"mark_alternatives.png", "mark_old_name_missing.png", "mark_not_current.png", "mark_unchanged.png"}, index);
}

QIcon RoleImage(int role) {
  return FromList({"role_name.png", "role_address1.png", "role_address2.png", "role_address3.png"}, role);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 128}) {
    icon.addFile(ImagePath(QStringLiteral("soranix_%1.png").arg(size).toLatin1().constData()), QSize(size, size));
  }
  return icon;
}

QPixmap SplashPicture() { return QPixmap(ImagePath("splash.jpg")); }

}  // namespace soranix::ui
