/*
 * Applies the caller's choice about texts, then hands the value to the platform's checked
 * conversion; the 32-bit reader and the reply status both go through the same 64-bit step.
 */
#include "core/engine/EngineNumbers.h"

#include <QJsonObject>
#include <QMetaType>

#include "platform/Numbers.h"

namespace engine {

namespace {

// A QVariant may carry text directly or wrapped in a QJsonValue; both must count here, or Refuse
// would pass a JSON text on to the conversion.
bool isText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return true;
    case QMetaType::QJsonValue:
      return value.value<QJsonValue>().isString();
    default:
      return false;
  }
}

}  // namespace

std::optional<qint64> checkedInt64(const QVariant& value, TextNumbers texts) {
  if (texts == TextNumbers::Refuse && isText(value)) return std::nullopt;
  return platform::checkedInt64(value);
}

std::optional<qint64> checkedInt64(const QJsonValue& value, TextNumbers texts) {
  if (texts == TextNumbers::Refuse && value.isString()) return std::nullopt;
  return platform::checkedInt64(value);
}

std::optional<int> checkedInt32(const QJsonValue& value, TextNumbers texts) {
  return platform::checkedInt32(checkedInt64(value, texts));
}

std::optional<qint64> replyStatus(const QJsonValue& reply) {
  if (!reply.isObject()) return std::nullopt;
  return checkedInt64(reply.toObject().value(QStringLiteral("status")), TextNumbers::Refuse);
}

}  // namespace engine
