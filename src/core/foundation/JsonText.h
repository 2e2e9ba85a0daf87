#pragma once
// The one JSON text writer of the program. Texts that are stored or compared must read exactly as
// the other clients write them: compact, "/" written as "\/", non-ASCII characters raw (UTF-8 once
// encoded), control characters as short escapes or "\u00xx". Keys come in Qt's sorted order.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace foundation {

// Compact JSON text of an object or an array; a null QString when it cannot be written
// (a NaN or infinite number anywhere inside).
QString jsonText(const QJsonObject& object);
QString jsonText(const QJsonArray& array);
// Any value, also a bare string, number, boolean or null; a null QString for an undefined value
// or a number that cannot be written.
QString jsonText(const QJsonValue& value);

}  // namespace foundation
