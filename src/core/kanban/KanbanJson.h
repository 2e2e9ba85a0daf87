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

// The remote-control type and kanban id of a kanban socket event (its "payload" map); none when
// the event, its payload or either field is not what the service sends.
struct RemoteControl {
  qint64 type = 0;
  qint64 kanbanId = 0;
};
std::optional<RemoteControl> remoteControlOf(const QVariant& event);

}  // namespace kanban::json
