#include "ui/foundation/ClickableTextField.h"

#include <QMouseEvent>

ClickableTextField::ClickableTextField(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
}

ClickableTextField::~ClickableTextField() = default;

void ClickableTextField::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  // The label's own press handling would start text selection; a link only acts.
  event->accept();
  Q_EMIT clicked();
}
