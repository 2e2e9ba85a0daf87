#include "ui/foundation/LayerView.h"

#include <QPainter>

namespace foundation {

LayerView::LayerView(QWidget* parent) : QWidget(parent) {}

LayerView::~LayerView() = default;

void LayerView::setLayerBackgroundColor(const QColor& color) {
  layer_.backgroundColor = color;
  update();
}

void LayerView::setLayerCornerRadius(qreal radius) {
  layer_.cornerRadius = radius;
  update();
}

void LayerView::setLayerBorderWidth(qreal width) {
  layer_.borderWidth = width;
  update();
}

void LayerView::setLayerBorderColor(const QColor& color) {
  layer_.borderColor = color;
  update();
}

void LayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layer_.drawBackground(painter, rect());
  layer_.drawBorder(painter, rect());
}

}  // namespace foundation
