#pragma once
// The signed-in account's outgoing bubble style, as the cells and items read it: the two gradient
// colours ("LabelColor"), the read colour ("ReadColor") and the text colour ("TextColor") of the
// style the account chose. The style is read from the account's preferences once per account and
// kept, so painting never reads preferences; it is read again after the account's bubble colour
// preference changes. Safe from any thread.
#include <QColor>
#include <QList>
#include <QString>

namespace cells {

QList<QColor> outgoingBubbleColors();
QColor outgoingReadColor();
QColor outgoingTextColor();

// The style of a given account (the forms above use the signed-in one).
struct OutgoingBubbleStyle {
  QList<QColor> labelColors;
  QColor readColor;
  QColor textColor;
};
OutgoingBubbleStyle outgoingBubbleStyle(const QString& accountName);

}  // namespace cells
