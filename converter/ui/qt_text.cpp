/*
 * Converts between QString and the byte strings used elsewhere, with Shift-JIS going through UTF-8
 * in both directions.
 */
#include "ui/qt_text.h"

#include <QFile>

#include "text/sjis.h"

namespace soranix::ui {

QString FromSjis(std::string_view sjis) { return Utf8(sjis::ToUtf8(sjis)); }

std::optional<std::string> ToSjis(const QString& text) {
  // Named so that its bytes outlive the string_view that points into them.
  const QByteArray utf8 = text.toUtf8();
  return sjis::FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace soranix::ui
