/*
 * Splits the comma text first and decodes each part separately, so that empty parts can be
 * replaced before joining.
 */
#include "ui/alternative_text.h"

#include <QStringList>

#include "text/comma_text.h"
#include "ui/qt_text.h"

namespace soranix::ui {

QString ReadableAlternative(std::string_view commaText) {
  QStringList parts;
  for (const std::string& part : SplitCommaText(commaText)) {
    parts << (part.empty() ? QStringLiteral("（空欄）") : FromSjis(part));
  }
  return parts.join(QStringLiteral(" ／ "));
}

}  // namespace soranix::ui
