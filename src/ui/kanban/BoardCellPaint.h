#pragma once
// The rounded panels of the board: a column's background and a card's. Only the rounded ends are
// antialiased paths; the straight middle of an opaque panel is one plain fill, which gives the
// same pixels there at a fraction of the cost. And the bands of a column's header and footer,
// painted as their style sheets used to draw them. GUI thread only.
#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;

namespace boardcellpaint {

// Fills `rect` rounded by `radius`, over `shadow` (unless invalid): the same shape one pixel lower.
void fillRoundedPanel(QPainter* painter, const QRectF& rect, double radius, const QColor& color,
                      const QColor& shadow = QColor());

// Fills a band whose top corners are rounded by `top` and bottom corners by `bottom`, with the
// path and antialiasing a style sheet's "border-radius" background gets (the same pixels, for
// radii of at most half the band); square corners all round are a plain fill.
void fillStyledBand(QPainter* painter, const QRectF& rect, double top, double bottom, const QColor& color);

}  // namespace boardcellpaint
