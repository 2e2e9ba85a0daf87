#include "ui/stickers/StickerBGView.h"

#include <QMouseEvent>

StickerBGView::StickerBGView(QWidget* parent) : QWidget(parent) {}

void StickerBGView::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void StickerBGView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A press that ends outside the backdrop is no click on it.
  if (rect().contains(event->position().toPoint())) Q_EMIT userClickStickerBGView();
}

void StickerBGView::enterEvent(QEnterEvent* event) {
  event->accept();
}

void StickerBGView::leaveEvent(QEvent* event) {
  event->accept();
}
