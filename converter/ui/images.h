#pragma once
// The converter's pictures, from its resource file.

#include <QIcon>
#include <QPixmap>

namespace soranix::ui {

// The command images, 16 x 16, by number: 0 open, 1 save, 2 convert, 3 abort, 4 edit, 5 exclude.
QIcon CommandImage(int index);
// The row marks of the results list, 12 x 12: 0 has alternatives (▽), 1 old name missing (！),
// 2 not today's address (？), 3 left unchanged (×).
QIcon MarkImage(int index);
// The column role markers of the import dialog, 12 x 12, by role 0 to 3.
QIcon RoleImage(int role);
QIcon ProgramIcon();
QPixmap SplashPicture();

}  // namespace soranix::ui
