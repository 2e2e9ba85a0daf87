#pragma once
// A conversation's draft as its row keeps it: the input_text column holds "" for none, else
// {"type":0,"text":<draft>}. The same form for every kind of conversation; no widgets.
#include <QString>

namespace conversation {

// The column's form of an input's text.
QString draftColumnOf(const QString& text);
// The column can be read: empty, or a JSON object with a string "text".
bool draftColumnReadable(const QString& column);
// The draft's text; "" for none and for a column that cannot be read.
QString draftTextOf(const QString& column);
// Whether the input's text is stored over the column: it differs from the draft there, or the
// column cannot be read (it gives way, so it never blocks the conversation's later drafts).
bool draftNeedsStore(const QString& column, const QString& text);

}  // namespace conversation
