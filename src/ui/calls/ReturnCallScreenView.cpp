/*
 * Passes a left click on the bar to the delegate; the duration and styling hooks do nothing.
 */
#include "ui/calls/ReturnCallScreenView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ReturnCallScreenView::ReturnCallScreenView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  tipLabel_ = new QLabel(this);
  layout->addWidget(tipLabel_);
}

void ReturnCallScreenView::updateTimeLabel(const QString&) {}

void ReturnCallScreenView::customUI() {}

void ReturnCallScreenView::tapView(QObject*) {
  if (delegate_) delegate_->returnViewTap(nullptr);
}

void ReturnCallScreenView::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the bar before release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tapView(this);
  QWidget::mouseReleaseEvent(event);
}
