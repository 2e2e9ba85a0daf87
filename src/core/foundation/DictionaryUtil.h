#pragma once
// Null-safe typed reads from parsed JSON objects and variant maps, a setter that leaves missing
// values out, and duplicate-free list appends.
//
// A JSON null counts as missing everywhere. In a QVariantMap, an invalid QVariant and a
// QVariant holding nullptr are its null.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <type_traits>

namespace foundation {

// The value under the key; QJsonValue::Undefined (an invalid QVariant) when missing or null.
QJsonValue objectExistForKey(const QJsonObject& dict, const QString& key);
QVariant objectExistForKey(const QVariantMap& dict, const QString& key);

// A text value unchanged; a number as its decimal text (12 -> "12", 1.5 -> "1.5", a boolean
// -> "1" or "0"); anything else a null QString.
QString stringExistForKey(const QJsonObject& dict, const QString& key);
QString stringExistForKey(const QVariantMap& dict, const QString& key);

// A number value unchanged (platform::isNumber: qlonglong for integers, double, or bool); a text
// as the qlonglong of its leading integer ("42abc" -> 42, "abc" -> 0); anything else an invalid
// QVariant (nil). Read a whole number through integerExistForKey (toLongLong() is undefined for
// reals beyond 64 bits), a real with toDouble(), a truth with toBool().
QVariant numberExistForKey(const QJsonObject& dict, const QString& key);
QVariant numberExistForKey(const QVariantMap& dict, const QString& key);

// numberExistForKey as a whole number under platform::checkedInt64 (a fraction truncated toward
// zero); std::nullopt when nil, not finite or beyond 64 bits.
std::optional<qint64> integerExistForKey(const QJsonObject& dict, const QString& key);
std::optional<qint64> integerExistForKey(const QVariantMap& dict, const QString& key);

// stringExistForKey, numberExistForKey and integerExistForKey of a value already taken out of its
// object (QJsonValue::Undefined when the key is missing).
QString stringOfValue(const QJsonValue& value);
QVariant numberOfValue(const QJsonValue& value);
std::optional<qint64> integerOfValue(const QJsonValue& value);

// The truth of a number (2 -> true; JSON true/false are numbers too); false for anything else,
// a text such as "1" included.
bool boolExistForKey(const QJsonObject& dict, const QString& key);
bool boolExistForKey(const QVariantMap& dict, const QString& key);

// The value when it is an object (a map); std::nullopt otherwise.
std::optional<QJsonObject> dictionaryExistForKey(const QJsonObject& dict, const QString& key);
std::optional<QVariantMap> dictionaryExistForKey(const QVariantMap& dict, const QString& key);

// The value when it is an array (a list); std::nullopt otherwise.
std::optional<QJsonArray> arrayExistForKey(const QJsonObject& dict, const QString& key);
std::optional<QVariantList> arrayExistForKey(const QVariantMap& dict, const QString& key);

// Stores the value only when it exists: undefined and null values, a null QString and an
// empty std::optional leave the dictionary as it was (a value already under the key stays).
void setObjectIfExist(QJsonObject& dict, const QString& key, const QJsonValue& value);
void setObjectIfExist(QJsonObject& dict, const QString& key, const QString& value);
void setObjectIfExist(QVariantMap& dict, const QString& key, const QVariant& value);

template <typename T>
void setObjectIfExist(QJsonObject& dict, const QString& key, const std::optional<T>& value) {
  if (!value) return;
  if constexpr (std::is_convertible_v<const T&, QString>) {
    setObjectIfExist(dict, key, QString(*value));
  } else {
    setObjectIfExist(dict, key, QJsonValue(*value));
  }
}

template <typename T>
void setObjectIfExist(QVariantMap& dict, const QString& key, const std::optional<T>& value) {
  if (value) setObjectIfExist(dict, key, QVariant::fromValue(*value));
}

// Appends the object unless an equal one (operator==) is already in the list.
template <typename T>
void addObjectPreventDuplicate(QList<T>& list, const std::type_identity_t<T>& object) {
  if (!list.contains(object)) list.append(object);
}

// Appends each object in order through addObjectPreventDuplicate, so duplicates inside
// `objects` are skipped as well and the first occurrence wins.
template <typename T>
void addObjectsPreventDuplicate(QList<T>& list, const QList<std::type_identity_t<T>>& objects) {
  const QList<T> items = objects;  // `objects` may be `list` itself
  for (const T& object : items) addObjectPreventDuplicate(list, object);
}

}  // namespace foundation
