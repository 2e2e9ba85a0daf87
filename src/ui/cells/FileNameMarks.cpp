#include "ui/cells/FileNameMarks.h"

namespace cells {

bool isBidiControl(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

QString withVisibleBidiMarks(const QString& name) {
  QString shown;
  shown.reserve(name.size());
  for (const QChar c : name) {
    if (isBidiControl(c)) {
      shown += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace cells
