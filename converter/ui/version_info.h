#pragma once
// The program's version information, written into the executable by the build (a section
// named "soranix_version" that tools can read), and the merger list's data version.

#include <QString>

namespace soranix::ui {

// One value of the version information: "ProductName", "ProductVersion", "FileVersion",
// "FileDescription", "CompanyName", "LegalCopyright"; empty when there is none.
QString ReadVersionString(const QString& name);

// The DataVersion of the merger list beside the program, or "情報が取得できません".
QString ReadConversionDataVersion();

}  // namespace soranix::ui
