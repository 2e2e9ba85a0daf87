#include "core/foundation/DictionaryUtil.h"

#include <QLocale>
#include <QMetaType>
#include <limits>

#include "platform/Numbers.h"

namespace foundation {

namespace {

// Both dictionary kinds are read through one variant view of the value, so the rules for
// texts, numbers and truth live in one place.

bool isNullVariant(const QVariant& value) {
  return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isRealVariant(const QVariant& value) {
  return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Texts, numbers and booleans as variants; containers and null are not needed by the typed reads.
QVariant scalarOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::String:
      return value.toVariant();
    default:
      return {};
  }
}

// The 64-bit value of a text's leading integer: blanks, an optional sign, then digits; 0 when
// there are none; saturated at the 64-bit limits.
qlonglong leadingInteger(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
    negative = text.at(i) == u'-';
    ++i;
  }
  // Accumulate towards the negative side, which holds one more value than the positive one.
  constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
  constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
  qlonglong value = 0;
  for (; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9') break;
    const int digit = c - u'0';
    if (value < (kMin + digit) / 10) return negative ? kMin : kMax;
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? kMax : -value;
}

QString stringOf(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) return value.toString();
  if (!platform::isNumber(value)) return {};
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (isRealVariant(value)) return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
    return QString::number(value.toULongLong());
  }
  return QString::number(value.toLongLong());
}

QVariant numberOf(const QVariant& value) {
  if (platform::isNumber(value)) return value;
  if (value.typeId() == QMetaType::QString) return QVariant(leadingInteger(value.toString()));
  return {};
}

bool boolOf(const QVariant& value) {
  if (!platform::isNumber(value)) return false;
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (isRealVariant(value)) return value.toDouble() != 0.0;
  return value.toULongLong() != 0;  // the bit pattern is non-zero exactly when the value is
}

}  // namespace

QJsonValue objectExistForKey(const QJsonObject& dict, const QString& key) {
  const QJsonValue value = dict.value(key);
  return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

QVariant objectExistForKey(const QVariantMap& dict, const QString& key) {
  const QVariant value = dict.value(key);
  return isNullVariant(value) ? QVariant() : value;
}

QString stringOfValue(const QJsonValue& value) {
  // Texts and absent values are read without the variant: every received envelope's fields are.
  if (value.isString()) return value.toString();
  if (value.isUndefined() || value.isNull()) return {};
  return stringOf(scalarOf(value));
}

QVariant numberOfValue(const QJsonValue& value) {
  return numberOf(scalarOf(value));
}

std::optional<qint64> integerOfValue(const QJsonValue& value) {
  // The common cases without the variant, by the same rules: a text's leading integer, a whole
  // number as it is, nothing for an absent value.
  switch (value.type()) {
    case QJsonValue::String:
      return leadingInteger(value.toString());
    case QJsonValue::Double: {
      const qint64 whole = value.toInteger(0);
      if (whole != 0 || value.toInteger(1) == 0) return whole;
      break;  // a fraction or out of range: truncated as a real
    }
    case QJsonValue::Undefined:
    case QJsonValue::Null:
      return std::nullopt;
    default:
      break;
  }
  return platform::checkedInt64(numberOfValue(value));
}

QString stringExistForKey(const QJsonObject& dict, const QString& key) {
  return stringOfValue(dict.value(key));
}

QString stringExistForKey(const QVariantMap& dict, const QString& key) {
  return stringOf(dict.value(key));
}

QVariant numberExistForKey(const QJsonObject& dict, const QString& key) {
  return numberOfValue(dict.value(key));
}

QVariant numberExistForKey(const QVariantMap& dict, const QString& key) {
  return numberOf(dict.value(key));
}

std::optional<qint64> integerExistForKey(const QJsonObject& dict, const QString& key) {
  return platform::checkedInt64(numberExistForKey(dict, key));
}

std::optional<qint64> integerExistForKey(const QVariantMap& dict, const QString& key) {
  return platform::checkedInt64(numberExistForKey(dict, key));
}

bool boolExistForKey(const QJsonObject& dict, const QString& key) {
  return boolOf(scalarOf(dict.value(key)));
}

bool boolExistForKey(const QVariantMap& dict, const QString& key) {
  return boolOf(dict.value(key));
}

std::optional<QJsonObject> dictionaryExistForKey(const QJsonObject& dict, const QString& key) {
  const QJsonValue value = dict.value(key);
  if (!value.isObject()) return std::nullopt;
  return value.toObject();
}

std::optional<QVariantMap> dictionaryExistForKey(const QVariantMap& dict, const QString& key) {
  const QVariant value = dict.value(key);
  switch (value.typeId()) {
    case QMetaType::QVariantMap:
      return value.toMap();
    case QMetaType::QJsonObject:
      return value.toJsonObject().toVariantMap();
    default:
      return std::nullopt;
  }
}

std::optional<QJsonArray> arrayExistForKey(const QJsonObject& dict, const QString& key) {
  const QJsonValue value = dict.value(key);
  if (!value.isArray()) return std::nullopt;
  return value.toArray();
}

std::optional<QVariantList> arrayExistForKey(const QVariantMap& dict, const QString& key) {
  const QVariant value = dict.value(key);
  switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return value.toList();
    case QMetaType::QJsonArray:
      return value.toJsonArray().toVariantList();
    default:
      return std::nullopt;
  }
}

void setObjectIfExist(QJsonObject& dict, const QString& key, const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return;
  dict.insert(key, value);
}

void setObjectIfExist(QJsonObject& dict, const QString& key, const QString& value) {
  if (value.isNull()) return;
  dict.insert(key, value);
}

void setObjectIfExist(QVariantMap& dict, const QString& key, const QVariant& value) {
  if (isNullVariant(value)) return;
  if (value.typeId() == QMetaType::QString && value.toString().isNull()) return;
  dict.insert(key, value);
}

}  // namespace foundation
