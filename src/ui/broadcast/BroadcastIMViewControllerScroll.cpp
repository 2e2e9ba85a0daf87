// Scrolling the broadcast list: whether the end shows, the date tip over the first visible row
// and the go-down button.
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kDateTipTop = 8;
constexpr int kGapAbove = 19;
constexpr int kGapFromScroller = 9;
constexpr int kUpdateDelayMs = 500;

}  // namespace

bool BroadcastIMViewController::currentIsbottom() {
  const QRectF visible = tableView_->visibleRect();
  // Within a pixel: the table's heights are fractional.
  return visible.top() + visible.height() >= tableView_->documentHeight() - 1;
}

void BroadcastIMViewController::tableViewScrollToBottom() {
  tableView_->reloadData();
  tableView_->scrollRowToVisible(static_cast<int>(messages.size()) - 1);
  setGoDownButtonHidden(true);
}

void BroadcastIMViewController::checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
  if (!onlyWhenAtBottom || currentIsbottom()) tableViewScrollToBottom();
}

void BroadcastIMViewController::myBoundsChangeNotificationHandler() {
  // Fully up, the visible rect starts in the room above the first row: the tip is the first row's.
  showDateTipViewByFirstRow(tableView_->topVisibleRow());
  updateGoDownButtonAfterDelay();
}

void BroadcastIMViewController::showDateTipViewByFirstRow(int row) {
  if (row < 0 || row >= messages.size()) return;
  dateTipView_->setText(StyleUtil::normalrizeDateString(messages[row]->date));
  layoutDateTipView();
  dateTipView_->show();
  dateTipView_->raise();
}

void BroadcastIMViewController::layoutDateTipView() {
  const QRect table = tableView_->geometry();
  const int rowsWidth = table.width() - tableView_->verticalScrollBar()->width();
  const QSize size = dateTipView_->sizeHint();
  const int width = std::min(size.width(), std::max(0, rowsWidth));
  dateTipView_->setGeometry(table.x() + (rowsWidth - width) / 2, table.y() + kDateTipTop, width, size.height());
}

void BroadcastIMViewController::initializeGoDownButton() {
  if (goDownButton_) return;
  goDownButton_ = chatbar::makeGoDownButton(this, [this] { onGoDownButton(); });
  updateGoDownButtonPosition();
  setGoDownButtonHidden(true);
  goDownButton_->raise();
}

void BroadcastIMViewController::setGoDownButtonHidden(bool hidden) {
  if (goDownButton_) goDownButton_->setHidden(hidden);
}

void BroadcastIMViewController::updateGoDownButtonHidden() {
  setGoDownButtonHidden(currentIsbottom());
}

void BroadcastIMViewController::updateGoDownButtonPosition() {
  if (!goDownButton_) return;
  const int right = width() - tableView_->verticalScrollBar()->width() - kGapFromScroller;
  // Above the whole input bar (its toolbar sits on top of the text).
  const int barTop = toolbarTopLineView ? toolbarTopLineView->geometry().top() : height();
  goDownButton_->move(right - kGoDownButtonSize, barTop - kGapAbove - kGoDownButtonSize);
  goDownButton_->raise();
}

void BroadcastIMViewController::updateGoDownButton() {
  updateGoDownButtonHidden();
  updateGoDownButtonPosition();
}

void BroadcastIMViewController::updateGoDownButtonAfterDelay() {
  if (!goDownTimer_) {
    goDownTimer_ = new QTimer(this);
    goDownTimer_->setSingleShot(true);
    goDownTimer_->setInterval(kUpdateDelayMs);
    connect(goDownTimer_, &QTimer::timeout, this, [this] { updateGoDownButton(); });
  }
  // Restarting drops the update still pending.
  goDownTimer_->start();
}

void BroadcastIMViewController::onGoDownButton() {
  tableViewScrollToBottom();
}
