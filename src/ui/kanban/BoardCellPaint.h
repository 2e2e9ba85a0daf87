#pragma once
// The rounded panels of the board: a column's background and a card's. Only the rounded ends are
// antialiased paths; the straight middle of an opaque panel is one plain fill, which gives the
// same pixels there at a fraction of the cost. GUI thread only.
#include <QColor>
#include <QRectF>

class QPainter;

namespace boardcellpaint {

// Fills `rect` rounded by `radius`, over `shadow` (unless invalid): the same shape one pixel lower.
void fillRoundedPanel(QPainter* painter, const QRectF& rect, double radius, const QColor& color,
                      const QColor& shadow = QColor());

}  // namespace boardcellpaint
