/*
 * Reads single values out of server JSON and reports a missing key as absent; the number rules sit
 * in integerOf, which the integer, text and list readers share.
 */
#include "core/posts/PostJson.h"

#include <cmath>

namespace posts::json {

namespace {

std::optional<qint64> integerOf(const QJsonValue& value) {
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (!std::isfinite(number)) return std::nullopt;
    // toInteger keeps whole numbers above 2^53 exact, where the double would round
    // 9007199254740993 to 9007199254740992.
    return value.toInteger();
  }
  if (value.isString()) {
    bool ok = false;
    // The whole text must be a number in range: "42" gives 42, while "42a" or a value beyond 64
    // bits gives nothing.
    const qint64 number = value.toString().toLongLong(&ok);
    if (ok) return number;
  }
  return std::nullopt;
}

}  // namespace

std::optional<qint64> integer(const QJsonObject& object, const QString& key) {
  return integerOf(object.value(key));
}

QString text(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    const std::optional<qint64> number = integerOf(value);
    return number ? QString::number(*number) : QString::number(value.toDouble());
  }
  return QString();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isBool()) return value.toBool();
  // Numbers other than 0 are true; a text such as "true" counts as absent.
  if (value.isDouble()) return value.toDouble() != 0;
  return std::nullopt;
}

QList<qint64> integers(const QJsonObject& object, const QString& key) {
  QList<qint64> result;
  const QJsonValue value = object.value(key);
  if (!value.isArray()) return result;
  // The list [5, "6", "x", null] gives 5 and 6, in that order.
  for (const QJsonValue entry : value.toArray())
    if (const std::optional<qint64> number = integerOf(entry)) result.append(*number);
  return result;
}

}  // namespace posts::json
