/*
 * Paints a colour swatch as two concentric circles, whose fills depend on whether the colour is
 * the current cover; each setter repaints.
 */
#include "ui/kanban/ColorCollectionViewItem.h"

#include <QPainter>

ColorCollectionViewItem::ColorCollectionViewItem(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void ColorCollectionViewItem::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ColorCollectionViewItem::setIsCurrentCover(bool current) {
  isCurrentCover_ = current;
  update();
}

void ColorCollectionViewItem::prepareForReuse() {
  isCurrentCover_ = false;
  setColor(Qt::white);
}

void ColorCollectionViewItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  const QRectF outer(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
  // Half the pen lies outside the outline, so the circle shrinks by 1 a side: a side of 40 draws
  // 38 and the ring ends at 40.
  const QRectF large = outer.adjusted(kBorderWidth / 2.0, kBorderWidth / 2.0, -kBorderWidth / 2.0, -kBorderWidth / 2.0);
  painter.setPen(QPen(largeCircleBorder(), kBorderWidth));
  painter.setBrush(largeCircleFill());
  painter.drawEllipse(large);
  // A side of 40 gives a dot of 16, invisible on a plain disc of the same colour.
  const double dot = side * kDotRatio;
  painter.setPen(Qt::NoPen);
  painter.setBrush(smallCircleFill());
  painter.drawEllipse(QRectF(outer.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
}
