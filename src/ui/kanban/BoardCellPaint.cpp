/*
 * Fills the board's rounded shapes, using a plain rectangle wherever it matches the antialiased
 * path. A panel is split into two rounded ends and a straight middle when it is opaque, tall
 * enough and cut on whole device pixels; otherwise it is drawn as one path. A band takes separate
 * radii for its top and bottom corners. Both functions leave the painter's settings as they found
 * them.
 */
#include "ui/kanban/BoardCellPaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace boardcellpaint {

namespace {
bool onWholePixels(const QRectF& rect) {
  return rect == QRectF(rect.toRect());
}

// The shadow goes first, so an opaque body hides all of it but the line sticking out below.
void fillShape(QPainter* painter, const QRectF& rect, double radius, const QColor& color, const QColor& shadow) {
  if (shadow.isValid()) {
    QPainterPath below;
    below.addRoundedRect(rect.translated(0, 1), radius, radius);
    painter->fillPath(below, shadow);
  }
  QPainterPath body;
  body.addRoundedRect(rect, radius, radius);
  painter->fillPath(body, color);
}
}  // namespace

void fillRoundedPanel(QPainter* painter, const QRectF& rect, double radius, const QColor& color, const QColor& shadow) {
  if (rect.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Radius 12 gives a band of 13 and end shapes 26 high, which cannot overlap in a panel taller
  // than 52.
  const int band = int(std::ceil(radius)) + 1;
  const QRectF middle(rect.left(), rect.top() + band, rect.width(), rect.height() - 2 * band);
  // Whole logical pixels are not enough: at a scale of 1.5 a cut at 13 lands on 19.5.
  const QTransform& device = painter->deviceTransform();
  // A plain fill matches the path only where its edges fall on whole device pixels.
  const bool split = color.alpha() == 255 && rect.height() > 4 * band && device.type() <= QTransform::TxScale &&
                     onWholePixels(device.mapRect(rect)) && onWholePixels(device.mapRect(middle));
  if (!split) {
    fillShape(painter, rect, radius, color, shadow);
    painter->restore();
    return;
  }
  painter->fillRect(middle, color);
  // Each end: a short rounded shape of the same corners, kept to its band (the bottom one with
  // the shadow's line under it).
  const double endHeight = 2 * band;
  const QRectF ends[] = {QRectF(rect.left(), rect.top(), rect.width(), endHeight),
                         QRectF(rect.left(), rect.bottom() - endHeight, rect.width(), endHeight)};
  // Each end shape is twice its band's height, so its other pair of corners, and the upper one's
  // shadow, fall outside the clip.
  const QRectF bands[] = {QRectF(rect.left(), rect.top(), rect.width(), band),
                          QRectF(rect.left(), rect.bottom() - band, rect.width(), band + 1)};
  for (int i = 0; i < 2; ++i) {
    painter->save();
    painter->setClipRect(bands[i], Qt::IntersectClip);
    fillShape(painter, ends[i], radius, color, shadow);
    painter->restore();
  }
  painter->restore();
}

void fillStyledBand(QPainter* painter, const QRectF& rect, double top, double bottom, const QColor& color) {
  if (rect.isEmpty()) return;
  // Keeps opposite corners from overlapping: a band 20 high cuts a radius of 12 to 10.
  const double limit = std::min(rect.width(), rect.height()) / 2;
  top = std::min(top, limit);
  bottom = std::min(bottom, limit);
  if (top <= 0 && bottom <= 0) {
    painter->fillRect(rect, color);
    return;
  }
  // Clockwise from the top left, each corner an arc of its own radius (none when square).
  QPainterPath path;
  const double left = rect.x(), right = rect.right(), upper = rect.y(), lower = rect.bottom();
  path.moveTo(left + top, upper);
  path.lineTo(right - top, upper);
  // Qt counts angles anticlockwise from three o'clock, so 90 starts at the top and -90 sweeps
  // clockwise.
  if (top > 0) path.arcTo(right - 2 * top, upper, 2 * top, 2 * top, 90, -90);
  path.lineTo(right, lower - bottom);
  if (bottom > 0) path.arcTo(right - 2 * bottom, lower - 2 * bottom, 2 * bottom, 2 * bottom, 0, -90);
  path.lineTo(left + bottom, lower);
  if (bottom > 0) path.arcTo(left, lower - 2 * bottom, 2 * bottom, 2 * bottom, 270, -90);
  path.lineTo(left, upper + top);
  if (top > 0) path.arcTo(left, upper, 2 * top, 2 * top, 180, -90);
  path.closeSubpath();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(path, color);
  painter->restore();
}

}  // namespace boardcellpaint
