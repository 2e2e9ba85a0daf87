/*
 * Paints the layer's background first and its border second, so the fill cannot cover the border.
 */
#include "ui/foundation/LayerView.h"

#include <QPainter>

namespace foundation {

LayerView::LayerView(QWidget* parent) : LayeredWidget(parent) {}

LayerView::~LayerView() = default;

void LayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layer_.drawBackground(painter, rect());
  layer_.drawBorder(painter, rect());
}

}  // namespace foundation
