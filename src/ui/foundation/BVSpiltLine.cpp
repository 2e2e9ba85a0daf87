/*
 * Switches the cursor as the pointer enters and leaves the widget, then passes each event on to
 * QWidget.
 */
#include "ui/foundation/BVSpiltLine.h"

#include <QEnterEvent>

BVSpiltLine::BVSpiltLine(QWidget* parent) : QWidget(parent) {}

BVSpiltLine::~BVSpiltLine() = default;

void BVSpiltLine::enterEvent(QEnterEvent* event) {
  setCursor(Qt::SplitHCursor);
  QWidget::enterEvent(event);
}

void BVSpiltLine::leaveEvent(QEvent* event) {
  setCursor(Qt::ArrowCursor);
  QWidget::leaveEvent(event);
}
