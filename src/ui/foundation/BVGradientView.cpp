#include "ui/foundation/BVGradientView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/GradientPainter.h"

BVGradientView::BVGradientView(QWidget* parent) : QWidget(parent), foundation::GradientAxis(0.76) {
  setupView();
}

BVGradientView::~BVGradientView() = default;

void BVGradientView::setupView() {
  layer_.backgroundColor = QColor(Qt::transparent);
  startWidthRatio_ = 0;
  startHeightRatio_ = 1;
  widthRatio_ = 1;
  heightRatio_ = 0.76;
  fillAllColor_ = true;
}

void BVGradientView::redrawView() {
  update();
}

void BVGradientView::setLayerCornerRadius(qreal radius) {
  layer_.cornerRadius = radius;
  update();
}

void BVGradientView::setLayerBackgroundColor(const QColor& color) {
  layer_.backgroundColor = color;
  update();
}

void BVGradientView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layer_.drawBackground(painter, rect());
  if (!colorArray_ || colorArray_->isEmpty()) return;

  // The whole view, also on partial repaints, so every repaint draws the same gradient.
  const qreal w = width();
  const qreal h = height();
  // Rounded corners cut the gradient too.
  if (layer_.cornerRadius > 0) {
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, w, h), layer_.cornerRadius, layer_.cornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(corners);
  }
  if (fillAllColor_) painter.fillRect(QRectF(0, 0, w, h), colorArray_->last());
  // The ratios count up from the bottom edge; drawing coordinates run downwards.
  const QPointF start(startWidthRatio_ * w, h - startHeightRatio_ * h);
  const QPointF end(widthRatio_ * w, h - heightRatio_ * h);
  foundation::drawLinearGradient(painter, *colorArray_, start, end);
}
