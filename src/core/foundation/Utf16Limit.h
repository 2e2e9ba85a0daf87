#pragma once
// Length limits counted in UTF-16 units, as the service counts them.
#include <QString>

namespace foundation {

// The longest start of `text` of at most `limit` UTF-16 units that does not end between the two
// halves of a surrogate pair; the text itself when it is short enough, empty for a limit below 1.
QString limitUtf16(const QString& text, int limit);

}  // namespace foundation
