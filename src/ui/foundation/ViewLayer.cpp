/*
 * Paints a control's background and border with the caller's painter and restores its state
 * afterwards; both methods cap the corner radius at half the shorter side, so their corners agree.
 */
#include "ui/foundation/ViewLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace foundation {

void ViewLayer::drawBackground(QPainter& painter, const QRectF& bounds) const {
  if (!backgroundColor.isValid() || backgroundColor.alpha() == 0 || bounds.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, cornerRadius > 0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(backgroundColor);
  // On a 100 x 20 control a radius of 16 is cut to 10, which gives fully round ends.
  const qreal radius = std::min(cornerRadius, std::min(bounds.width(), bounds.height()) / 2);
  if (radius > 0)
    painter.drawRoundedRect(bounds, radius, radius);
  else
    painter.drawRect(bounds);
  painter.restore();
}

void ViewLayer::drawBorder(QPainter& painter, const QRectF& bounds) const {
  if (borderWidth <= 0 || !borderColor.isValid() || bounds.isEmpty()) return;
  // Stroke along a path inset by half the width so the whole border lies inside the bounds.
  const qreal half = borderWidth / 2;
  const QRectF inner = bounds.adjusted(half, half, -half, -half);
  // The path runs half a border inside the edge, so its radius shrinks equally: radius 12 with a
  // border of 2 strokes at 11, and the outer edge keeps 12.
  const qreal radius = std::max<qreal>(0, std::min(cornerRadius, std::min(bounds.width(), bounds.height()) / 2) - half);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, radius > 0);
  QPen pen(borderColor, borderWidth);
  // Keeps square corners sharp; QPen's default bevel join would cut them off.
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (radius > 0)
    painter.drawRoundedRect(inner, radius, radius);
  else
    painter.drawRect(inner);
  painter.restore();
}

}  // namespace foundation
