/*
 * Loads Qt's Japanese texts and installs them on the application.
 */
#include "qt_japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tornel {

bool InstallQtJapanese(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // As the application's child, the unused translator would otherwise stay in memory until the
    // application ends.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace tornel
