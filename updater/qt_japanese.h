#pragma once
// Qt's own texts (the standard buttons and dialogs) in Japanese, from qtbase_ja of Qt's
// translations folder.

class QCoreApplication;

namespace tornel {

// Installs the translation on the application, which keeps it; false when it cannot be loaded.
bool InstallQtJapanese(QCoreApplication& application);

}  // namespace tornel
