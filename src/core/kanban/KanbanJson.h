#pragma once
// Typed reads of the kanban replies' fields: a missing key, a JSON null or a value of another type
// reads as absent, so a field is either what the service meant or left unset.
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace kanban::json {

// The text under key, or a null QString.
QString text(const QJsonObject& data, const char* key);
// A whole number (as platform::checkedInt64 reads one), or none.
std::optional<qint64> integer(const QJsonObject& data, const char* key);
// A JSON number as it is (positions may be fractional), or none.
std::optional<double> number(const QJsonObject& data, const char* key);
// true, or a non-zero number; anything else is false.
bool flag(const QJsonObject& data, const char* key);
// A whole number of a kanban event's field as the socket hands it over: an integer, or a double
// inside the 64-bit range; anything else (texts included) is none.
std::optional<qint64> integerOf(const QVariant& value);

}  // namespace kanban::json
