#include "ui/kanban/BoardCellPaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace boardcellpaint {

namespace {
bool onWholePixels(const QRectF& rect) {
  return rect == QRectF(rect.toRect());
}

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
  const int band = int(std::ceil(radius)) + 1;
  const QRectF middle(rect.left(), rect.top() + band, rect.width(), rect.height() - 2 * band);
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

}  // namespace boardcellpaint
