#include "ui/foundation/MouseEventView.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/foundation/StyleUtil.h"

namespace {
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}
}  // namespace

MouseEventView::MouseEventView(QWidget* parent) : QWidget(parent) {}

MouseEventView::~MouseEventView() = default;

void MouseEventView::awakeFromNib() {
  imageView_ = new QLabel(this);
  imageView_->setGeometry(rect());
  imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the tile takes the clicks
  imageView_->show();
  setCursor(Qt::PointingHandCursor);
  setLayerBackgroundColor(hex("f1f1f1"));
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
  setLayerBackgroundColor(hex("E5E5E5"));
}

void MouseEventView::leaveEvent(QEvent*) {
  setLayerBackgroundColor(hex("F2F2F2"));
}

void MouseEventView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setLayerBackgroundColor(hex("E5E5E5"));
}

void MouseEventView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (rect().contains(event->position().toPoint())) {
    setLayerBackgroundColor(hex("E5E5E5"));
    Q_EMIT userClick(this);
  } else {
    setLayerBackgroundColor(hex("F2F2F2"));
  }
}
