#pragma once
// Numbers read from outside (service replies, envelopes) through the one checked conversion
// (platform::checkedInt64), so no out-of-range or NaN double is ever cast. The engine adds only
// the choice, per key, of whether a decimal text stands for its number.
#include <QJsonValue>
#include <QVariant>
#include <optional>

namespace engine {

// Whether a text holding a decimal number counts as that number.
enum class TextNumbers { Refuse, Accept };

// The whole number of a value as platform::checkedInt64 reads it (a fraction cut towards zero,
// true and false as 1 and 0; nothing for NaN, infinities and values beyond 64 bits); with
// Refuse, a text (or a JSON text) has none.
std::optional<qint64> checkedInt64(const QVariant& value, TextNumbers texts);
std::optional<qint64> checkedInt64(const QJsonValue& value, TextNumbers texts);
// The same within the 32-bit range.
std::optional<int> checkedInt32(const QJsonValue& value, TextNumbers texts);

// The "status" of a reply object as a number (a text does not count); nullopt when the reply is
// no object or carries no usable status.
std::optional<qint64> replyStatus(const QJsonValue& reply);

}  // namespace engine
