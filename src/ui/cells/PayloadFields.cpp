/*
 * Reads single fields of a payload object and answers a null text or none when their form is
 * wrong. integerOf leans on isDecimalId for digit texts; idOf passes texts on unchecked, so its
 * result needs one of the two id checks before it goes into an address.
 */
#include "ui/cells/PayloadFields.h"

#include <QJsonValue>
#include <cmath>

namespace cells::payloadfields {

QString textOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

std::optional<qint64> integerOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isDouble()) {
    const double d = value.toDouble();
    // Below 9e15 a double holds whole numbers exactly and the cast cannot overflow; 3.0 gives 3,
    // 3.5 gives none.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<qint64>(d);
    return std::nullopt;
  }
  if (value.isString()) {
    const QString text = value.toString();
    // Eighteen digits always fit a qint64. A sign is no digit, so the text "-5" gives none while
    // the number -5 is taken.
    if (text.size() > 18 || !isDecimalId(text)) return std::nullopt;
    return text.toLongLong();
  }
  return std::nullopt;
}

QString idOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    const double d = value.toDouble();
    if (std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 9e15) return QString::number(static_cast<qint64>(d));
  }
  return QString();
}

bool isDecimalId(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool isObjectId(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
    if (!ok) return false;
  }
  return true;
}

}  // namespace cells::payloadfields
