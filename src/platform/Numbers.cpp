/*
 * Reduces numbers from variants, JSON values and texts to a checked whole number, or to nothing.
 * Every path ends in one of the 64-bit checks, and the 32-bit overloads only narrow that result.
 * JSON is first turned into a plain variant, so it follows the same rules.
 */
#include "platform/Numbers.h"

#include <QMetaType>
#include <QString>
#include <cmath>
#include <limits>

namespace platform {

namespace {

bool isReal(int typeId) {
  return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

std::optional<qint64> wholeOfText(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  // Integers are tried first because a double holds only 53 bits: "9007199254740993" stays exact
  // here but would end in 2 as a double. "9223372036854775808" fails here, parses as 2^63 and is
  // then refused.
  const qint64 whole = trimmed.toLongLong(&ok);
  if (ok) return whole;
  const double real = trimmed.toDouble(&ok);
  if (ok) return checkedInt64(real);
  return std::nullopt;
}

}  // namespace

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

std::optional<qint64> checkedInt64(double value) {
  // 2^63 is exact as a double; every double below it (and at or above -2^63) fits.
  constexpr double kLimit = 9223372036854775808.0;
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined in C++.
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
  return static_cast<qint64>(value);
}

std::optional<qint64> checkedInt64(const QVariant& value) {
  const int type = value.typeId();
  if (type == QMetaType::QJsonValue) return checkedInt64(value.value<QJsonValue>());
  if (type == QMetaType::QString || type == QMetaType::QByteArray) return wholeOfText(value.toString());
  if (!isNumber(value)) return std::nullopt;
  if (isReal(type)) return checkedInt64(value.toDouble());
  if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
    const qulonglong unsignedValue = value.toULongLong();
    // Anything above 2^63 - 1 would turn negative in the cast below.
    if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(unsignedValue);
  }
  return value.toLongLong();  // integers and booleans: exact
}

std::optional<qint64> checkedInt64(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::String:
      return checkedInt64(value.toVariant());  // whole JSON numbers come as qlonglong, exactly
    default:
      return std::nullopt;
  }
}

std::optional<int> checkedInt32(std::optional<qint64> whole) {
  // The limits themselves pass: 2147483647 is kept, 2147483648 gives none.
  if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*whole);
}

std::optional<int> checkedInt32(const QVariant& value) {
  return checkedInt32(checkedInt64(value));
}

std::optional<int> checkedInt32(const QJsonValue& value) {
  return checkedInt32(checkedInt64(value));
}

}  // namespace platform
