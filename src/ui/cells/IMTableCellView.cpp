#include "ui/cells/IMTableCellView.h"

IMTableCellView::IMTableCellView() = default;

IMTableCellView::~IMTableCellView() = default;

void IMTableCellView::setNeedsDisplay() {
  if (host_) host_->cellNeedsDisplay(this);
}

void IMTableCellView::setDelegate(IMTableCellViewDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->delegateObject() : nullptr;
}

IMTableCellViewDelegate* IMTableCellView::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}
