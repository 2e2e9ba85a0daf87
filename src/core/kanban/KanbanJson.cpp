#include "core/kanban/KanbanJson.h"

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

}  // namespace kanban::json
