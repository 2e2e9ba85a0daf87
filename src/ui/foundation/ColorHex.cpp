#include "ui/foundation/ColorHex.h"

namespace foundation {

QColor colorFromHex(const QString& hex, double alpha) {
  QString text = hex.trimmed().toUpper();
  if (text.startsWith(u'#')) {
    text.remove(0, 1);
  }
  if (text.size() != 6) {
    return QColor(Qt::red);
  }
  // Only the leading hex digits count; reading stops at the first other character.
  quint32 v = 0;
  for (const QChar c : text) {
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c.unicode() - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c.unicode() - u'A' + 10;
    } else {
      break;
    }
    v = (v << 4) | static_cast<quint32>(digit);
  }
  QColor color((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  color.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
  return color;
}

}  // namespace foundation
