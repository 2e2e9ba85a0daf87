// Scrolling the message table: whether the user is at the bottom, reaching an end (its page is
// read by the shared pages, ui/chat/ChatPager.cpp) and the date tip over the first visible row.
#include <QScrollBar>

#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

namespace {

// Space between the top of the message table and the date tip.
constexpr int kDateTipTop = 8;

}  // namespace

double IMViewController::getLastCellHeight() {
  if (messages.isEmpty()) return 0;
  const int last = static_cast<int>(messages.size()) - 1;
  return getIMCellViewNeedHeight(*messages[last], last);
}

bool IMViewController::currentIsbottom() {
  const QRectF visible = tableView_->visibleRect();
  return visible.top() + visible.height() >= tableView_->documentHeight() - getLastCellHeight();
}

void IMViewController::tableViewScrollToBottom() {
  tableView_->scrollRowToVisible(static_cast<int>(messages.size()) - 1);
  setGoDownButtonHidden(true);
}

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
  if (visible.top() <= 0) {
    if (haveMoreOldMessage && !loadingMore) loadMoreData(kOlderPage);
  } else if (visible.top() + visible.height() >= tableView_->documentHeight()) {
    if (haveMoreNewMessage && !loadingMore) loadMoreData(kNewerPage);
  }
}

void IMViewController::showDateTipViewByFirstRow(int row) {
  if (row < 0 || row >= messages.size()) return;
  dateTipView_->setText(StyleUtil::normalrizeDateString(messages[row]->date));
  layoutDateTipView();
  dateTipView_->show();
  dateTipView_->raise();
}

void IMViewController::layoutDateTipView() {
  const QRect table = tableView_->geometry();
  // Centred over the rows, not over the scroller.
  const int rowsWidth = table.width() - tableView_->verticalScrollBar()->width();
  const QSize size = dateTipView_->sizeHint();
  const int width = std::min(size.width(), std::max(0, rowsWidth));
  dateTipView_->setGeometry(table.x() + (rowsWidth - width) / 2, table.y() + kDateTipTop, width, size.height());
}
