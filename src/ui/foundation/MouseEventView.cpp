#include "ui/foundation/MouseEventView.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

MouseEventView::MouseEventView(QWidget* parent) : QWidget(parent) {}

MouseEventView::~MouseEventView() = default;

void MouseEventView::awakeFromNib() {
  imageView_ = new QLabel(this);
  imageView_->setGeometry(rect());
  imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the tile takes the clicks
  imageView_->show();
  setCursor(Qt::PointingHandCursor);
  setLayerBackgroundColor(palette::tileRest());
}

void MouseEventView::setLayerBackgroundColor(const QColor& color) {
  layer_.backgroundColor = color;
  update();
}

void MouseEventView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  layer_.drawBackground(painter, rect());
}

void MouseEventView::enterEvent(QEnterEvent*) {
  setLayerBackgroundColor(palette::separatorDark());
}

void MouseEventView::leaveEvent(QEvent*) {
  setLayerBackgroundColor(palette::tileLeft());
}

void MouseEventView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setLayerBackgroundColor(palette::separatorDark());
}

void MouseEventView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (rect().contains(event->position().toPoint())) {
    setLayerBackgroundColor(palette::separatorDark());
    Q_EMIT userClick(this);
  } else {
    setLayerBackgroundColor(palette::tileLeft());
  }
}
