/*
 * Reads single fields out of JSON replies and socket events by checking the stored type before
 * taking the value. Failures come back as a null text, an empty optional or false, so callers need
 * no error path. The QJsonObject readers serve replies, while integerOf does the same for QVariant
 * values and remoteControlOf builds on it.
 */
#include "core/kanban/KanbanJson.h"

#include <cmath>

#include <QJsonValue>

#include "platform/Numbers.h"

namespace kanban::json {

QString text(const QJsonObject& data, const char* key) {
  const QJsonValue value = data.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

std::optional<qint64> integer(const QJsonObject& data, const char* key) {
  const QJsonValue value = data.value(QLatin1String(key));
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return platform::checkedInt64(value);
}

std::optional<double> number(const QJsonObject& data, const char* key) {
  const QJsonValue value = data.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

bool flag(const QJsonObject& data, const char* key) {
  const QJsonValue value = data.value(QLatin1String(key));
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0;
  return false;
}

std::optional<qint64> integerOf(const QVariant& value) {
  // The switch is on the stored type because QVariant would otherwise convert a text such as "42"
  // to a number.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toLongLong();
    case QMetaType::Double: {
      const double number = value.toDouble();
      // Outside the 64-bit range (or not a number) it cannot name anything.
      if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
      // The limit above lies just under 2^63 (about 9.22e18), which keeps this cast defined. A
      // fraction is cut off: 7.9 becomes 7.
      return static_cast<qint64>(number);
    }
    default:
      return std::nullopt;
  }
}

std::optional<RemoteControl> remoteControlOf(const QVariant& event) {
  if (event.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant payloadValue = event.toMap().value(QStringLiteral("payload"));
  if (payloadValue.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap payload = payloadValue.toMap();
  const std::optional<qint64> type = integerOf(payload.value(QStringLiteral("remoteControlType")));
  const std::optional<qint64> kanbanId = integerOf(payload.value(QStringLiteral("kanbanId")));
  // Both fields are required, so a caller never gets a type without the kanban it concerns, or the
  // reverse.
  if (!type || !kanbanId) return std::nullopt;
  return RemoteControl{*type, *kanbanId};
}

}  // namespace kanban::json
