/*
 * Shows the forbidden cursor and fills its whole area through a ViewLayer, whose background colour
 * can be changed at run time.
 */
#include "ui/foundation/DisableMaskView.h"

#include <QPainter>

DisableMaskView::DisableMaskView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::ForbiddenCursor);
}

DisableMaskView::~DisableMaskView() = default;

void DisableMaskView::setLayerBackgroundColor(const QColor& color) {
  layer_.backgroundColor = color;
  // Assigning the colour alone would not repaint the widget.
  update();
}

void DisableMaskView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layer_.drawBackground(painter, rect());
}
