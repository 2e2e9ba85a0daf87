#pragma once
// Reading the fields of message payloads that other subsystems define (posts, album events,
// kanban events): texts, whole numbers given as numbers or digit texts, and the ids that go into
// download addresses, checked before any address is made from them.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace cells::payloadfields {

// The text under the key; a null text when it is absent or not a text.
QString textOf(const QJsonObject& object, const char* key);
// A whole number given as a JSON number or as a text of at most 18 digits; none otherwise.
std::optional<qint64> integerOf(const QJsonObject& object, const char* key);
// An id as text: a text as given, a whole non-negative number written in decimal.
QString idOf(const QJsonObject& object, const char* key);
// Ids that may go into a download address: digits only (a creator), letters, digits, "_" and
// "-" (an object); the whole text, never empty.
bool isDecimalId(const QString& text);
bool isObjectId(const QString& text);

}  // namespace cells::payloadfields
