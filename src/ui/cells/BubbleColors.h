#pragma once
// The signed-in account's outgoing bubble style, as the cells and items read it: the two gradient
// colours ("LabelColor"), the read colour ("ReadColor") and the text colour ("TextColor") of the
// style the account chose. Read from the account's preferences on each call (GUI thread).
#include <QColor>
#include <QList>

namespace cells {

QList<QColor> outgoingBubbleColors();
QColor outgoingReadColor();
QColor outgoingTextColor();

}  // namespace cells
