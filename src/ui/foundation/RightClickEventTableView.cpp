/*
 * Routes right presses to a delegate and leaves the other mouse buttons to QTableView. The
 * delegate is kept as a raw pointer beside a weak pointer to the object that bounds its life, and
 * each press asks rightClickDelegate(), which hands out the raw one only while that object exists.
 */
#include "ui/foundation/RightClickEventTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>

RightClickEventTableView::RightClickEventTableView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("RightClickEventTableView"));
  // The delegate decides what a right click shows.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // With it on, QAbstractItemView would turn Tab into a move between cells; off, Tab can pass the
  // focus to the next widget.
  setTabKeyNavigation(false);
}

RightClickEventTableView::~RightClickEventTableView() = default;

void RightClickEventTableView::setRightClickDelegate(RightClickEventTableViewDelegate* delegate) {
  rightClickDelegate_ = delegate;
  // The interface is no QObject, so QPointer can't track it directly; a delegate whose
  // delegateObject() is null counts as none.
  rightClickDelegateObject_ = delegate ? delegate->delegateObject() : nullptr;
}

RightClickEventTableViewDelegate* RightClickEventTableView::rightClickDelegate() const {
  return rightClickDelegateObject_ ? rightClickDelegate_ : nullptr;
}

void RightClickEventTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  // Accepted even when there is no delegate, so the press doesn't go on to the parent widget.
  event->accept();
  if (RightClickEventTableViewDelegate* delegate = rightClickDelegate()) delegate->tableViewRightClick(event);
}

void RightClickEventTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second right press is another right click, not a double click of the table.
  if (event->button() == Qt::RightButton) {
    mousePressEvent(event);
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void RightClickEventTableView::keyPressEvent(QKeyEvent* event) {
  event->accept();
}
