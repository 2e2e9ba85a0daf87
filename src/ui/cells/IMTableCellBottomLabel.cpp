#include "ui/cells/IMTableCellBottomLabel.h"

#include <QApplication>
#include <QMouseEvent>

IMTableCellBottomLabel::IMTableCellBottomLabel(QWidget* parent) : QLabel(parent) {
  // It shows IDs, addresses and numbers: never read as markup.
  setTextFormat(Qt::PlainText);
}

IMTableCellBottomLabel::~IMTableCellBottomLabel() {
  delegate_ = nullptr;
}

void IMTableCellBottomLabel::setClickDelegate(IMTableCellBottomLabelDelegate* delegate, QObject* owner) {
  delegate_ = delegate;
  delegateOwner_ = owner;
}

IMTableCellBottomLabelDelegate* IMTableCellBottomLabel::clickDelegate() const {
  return delegateOwner_ ? delegate_ : nullptr;
}

void IMTableCellBottomLabel::setLabelCursor(std::optional<Qt::CursorShape> cursor) {
  cursor_ = cursor;
  if (cursor_) {
    setCursor(*cursor_);
  } else {
    unsetCursor();
  }
}

void IMTableCellBottomLabel::mousePressEvent(QMouseEvent* event) {
  // The label's own press handling (text selection, links) does not run.
  event->accept();
  auto* delegate = clickDelegate();
  if (!delegate) return;
  if (event->button() == Qt::RightButton) {
    delegate->userRightClickLabel(this);
  } else if (event->button() == Qt::LeftButton) {
    const bool thirdPress =
        sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() <= QApplication::doubleClickInterval();
    sinceDoubleClick_.invalidate();
    if (!thirdPress) delegate->userClickLabel(this);
  }
}

void IMTableCellBottomLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: click count 2, which reports nothing.
  event->accept();
  if (event->button() == Qt::LeftButton) sinceDoubleClick_.start();
  if (event->button() == Qt::RightButton) {
    if (auto* delegate = clickDelegate()) delegate->userRightClickLabel(this);
  }
}
