#pragma once
// Cutting texts to a length limit counted in UTF-16 units, as the service and the inputs count
// them, without splitting a character.
#include <QString>

namespace foundation {

// The longest start of `text` of at most `limit` UTF-16 units that ends on a character boundary,
// so no surrogate pair or combined emoji is split; the text itself when it is short enough.
QString cutAtCharacterBoundary(const QString& text, int limit);

}  // namespace foundation
