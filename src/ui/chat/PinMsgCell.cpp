#include "ui/chat/PinMsgCell.h"

#include <QResizeEvent>

#include "ui/chat/PinMsgView.h"

PinMsgCell::PinMsgCell(const QRect& frame, double foldedHeight, QWidget* parent) : QWidget(parent) {
  pinMsgView_ = new PinMsgView(QRect(QPoint(0, 0), frame.size()), foldedHeight, this);
  setGeometry(frame);
}

PinMsgCell::~PinMsgCell() = default;

void PinMsgCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar follows the row's width; its form sets its height.
  pinMsgView_->resize(event->size().width(), pinMsgView_->height());
}
