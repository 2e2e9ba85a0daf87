#pragma once
// Cutting texts to a length limit counted in UTF-16 units, as the service and the inputs count
// them, without splitting a character.
#include <QString>

namespace foundation {

// What a one-line view of a received text keeps of it (a chat row's preview or name, a desktop
// notification's body): far more than any line shows, so the cut is never seen, and little
// enough that laying the line out costs next to nothing whatever was received.
inline constexpr int kPreviewTextLimit = 1000;
// The text itself up to that limit; a longer one as its start and an ellipsis.
QString previewText(const QString& text);

// The longest start of `text` of at most `limit` UTF-16 units that ends on a character boundary,
// so no surrogate pair or combined emoji is split; the text itself when it is short enough.
QString cutAtCharacterBoundary(const QString& text, int limit);

}  // namespace foundation
