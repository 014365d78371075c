#include "ui/images.h"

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

}  // namespace

QIcon CommandImage(int index) {
  return FromList({"cmd_open.png", "cmd_save.png", "cmd_convert.png", "cmd_abort.png", "cmd_edit.png", "cmd_exclude.png"},
                  index);
}

QIcon MarkImage(int index) { return FromList({"mark_alternatives.png", "mark_old_name_missing.png"}, index); }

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
