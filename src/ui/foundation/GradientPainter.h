#pragma once
// Linear gradients of the gradient buttons and views.
#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

namespace foundation {

// Paints the colours, first to last and spread evenly, along the axis from start to end. Like the
// system's gradient drawing without the extend options, nothing is painted beyond the two lines
// through the ends at right angles to the axis. A single colour fills that band; no colours or a
// zero-length axis paint nothing.
void drawLinearGradient(QPainter& painter, const QList<QColor>& colors, const QPointF& start, const QPointF& end);

}  // namespace foundation
