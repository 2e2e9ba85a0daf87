/*
 * Rebuilds a name character by character, spelling out direction controls.
 */
#include "ui/cells/FileNameMarks.h"

namespace cells {

QString withVisibleBidiMarks(const QString& name) {
  QString shown;
  shown.reserve(name.size());
  for (const QChar c : name) {
    if (isBidiControl(c)) {
      // Padding to four digits makes 0x61C read "[U+061C]".
      shown += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace cells
