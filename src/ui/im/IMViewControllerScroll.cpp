// Scrolling the message table: whether the user is at the bottom, and what a move of the table
// does (the date tip, the go-down button and the pages at the ends are shared: ui/chat).
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

void IMViewController::checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
  if (!onlyWhenAtBottom || currentIsbottom()) tableViewScrollToBottom();
}

void IMViewController::myBoundsChangeNotificationHandler() {
  const QRectF visible = tableView_->visibleRect();
  // Fully up, the visible rect starts in the room above the first row (the table's top inset,
  // left for the tip): the tip is the first row's.
  showDateTipViewByFirstRow(tableView_->topVisibleRow());
  if (!configed_) return;
  updateGoDownButtonAfterDelay();
  readPageAtEnd(visible);
}
