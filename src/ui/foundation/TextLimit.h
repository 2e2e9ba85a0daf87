#pragma once
// The length limit of message texts in the interface: what the chat input takes, and what a text
// bubble lays out of a received text (the rest opens on request).
#include <QString>

namespace foundation {

// In UTF-16 units.
inline constexpr int kMessageTextLimit = 5000;

// The longest start of `text` of at most `limit` UTF-16 units that ends on a character boundary,
// so no surrogate pair or combined emoji is split.
QString cutAtCharacterBoundary(const QString& text, int limit);

}  // namespace foundation
