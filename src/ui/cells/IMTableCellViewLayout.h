#pragma once
// The pieces the nine kinds' layouts share: the parts every message kind holds, the separator
// band, the sender line and the time and status beside the content.
#include <QRectF>

#include "ui/cells/IMTableCellView.h"

namespace cells::layout {

constexpr double kSideMargin = 20;
constexpr double kAvatarSize = 36;
constexpr double kAvatarGap = 8;
constexpr double kNameLineHeight = 16;
constexpr double kNameToBubble = 4;
constexpr double kDateWidth = 36;
constexpr double kDateHeight = 14;

// Adds the parts of every message kind; incoming kinds also get avatar, alert icon and name.
void addMessageParts(IMTableCellView& cell, bool incoming);

// The separator's band in a kind whose date line is `dateBand` high (20 or 24), and the top of
// what follows it (band plus the gap the binding set).
double bandHeight(const IMTableCellView& cell, double dateBand);
double contentTop(const IMTableCellView& cell, double dateBand);

// Places the separator pill centred at the top.
void placeTopLabel(IMTableCellView& cell);
// Places avatar, alert icon and name from the top of the sender line; answers the content's top.
double placeSenderLine(IMTableCellView& cell, double top);
// The left edge of incoming content.
double incomingContentLeft(const IMTableCellView& cell);
// Places the time and the status line beside the content.
void placeDateAndStatus(IMTableCellView& cell, const QRectF& content, bool outgoing);

}  // namespace cells::layout
