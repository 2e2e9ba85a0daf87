#pragma once
// The backing layer of a layer-backed control: a background colour, rounded corners and a
// border, painted by the control beneath its own drawing.
#include <QColor>
#include <QRectF>

class QPainter;

namespace foundation {

struct ViewLayer {
  QColor backgroundColor;  // invalid or transparent: nothing painted
  qreal cornerRadius = 0;
  qreal borderWidth = 0;
  QColor borderColor = QColor(Qt::black);  // a layer's border is black until set

  // The background, rounded by cornerRadius; the content drawn after it is not clipped.
  void drawBackground(QPainter& painter, const QRectF& bounds) const;
  // The border, inside the bounds, following the same corners.
  void drawBorder(QPainter& painter, const QRectF& bounds) const;
};

}  // namespace foundation
