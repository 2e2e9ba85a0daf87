/*
 * Both mouse handlers pass through pressed, which lets QTableView act first and then emits the
 * signal for the button used.
 */
#include "ui/foundation/DNMRTableView.h"

#include <QMouseEvent>
#include <QScopedValueRollback>

DNMRTableView::DNMRTableView(QWidget* parent) : QTableView(parent) {}

DNMRTableView::~DNMRTableView() = default;

template <typename Handle>
void DNMRTableView::pressed(QMouseEvent* event, Handle handle) {
  const Qt::MouseButton button = event->button();
  // Taken before the view's handling, which may scroll or change the rows.
  const int row = rowAt(qRound(event->position().y()));
  handle(event);
  // rowAt answers -1 where there is no row.
  if (row == -1) return;
  if (button == Qt::LeftButton)
    Q_EMIT tableViewDidClickedRow(this, row);
  else if (button == Qt::RightButton)
    Q_EMIT tableViewDidRightClickedRow(this, row);
}

void DNMRTableView::mousePressEvent(QMouseEvent* event) {
  // This press was forwarded from within the double-click handling, and the outer pressed call
  // reports it.
  if (inDoubleClick_) {
    QTableView::mousePressEvent(event);
    return;
  }
  pressed(event, [this](QMouseEvent* e) { QTableView::mousePressEvent(e); });
}

void DNMRTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Restores the flag on leaving the function, however that happens.
  const QScopedValueRollback<bool> guard(inDoubleClick_, true);
  pressed(event, [this](QMouseEvent* e) { QTableView::mouseDoubleClickEvent(e); });
}
