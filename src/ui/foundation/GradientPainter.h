#pragma once
// Linear gradients of the gradient buttons and views.
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>

class QPainter;

namespace foundation {

// Paints the colours, first to last and spread evenly, along the axis from start to end. Like the
// system's gradient drawing without the extend options, nothing is painted beyond the two lines
// through the ends at right angles to the axis. A single colour fills that band; no colours or a
// zero-length axis paint nothing.
void drawLinearGradient(QPainter& painter, const QList<QColor>& colors, const QPointF& start, const QPointF& end);

// The same colours along the same axis as a brush, for shapes that lie between the two end lines
// (a rectangle whose diagonal is the axis, say): there it paints what drawLinearGradient does.
QLinearGradient linearGradient(const QList<QColor>& colors, const QPointF& start, const QPointF& end);

}  // namespace foundation
