// Scrolling the broadcast list: whether the end shows, and the go-down button's place (the date
// tip, what a move of the table does and the button are shared: ui/chat/ChatScroll.cpp).
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kGapAbove = 19;
constexpr int kGapFromScroller = 9;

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

void BroadcastIMViewController::updateGoDownButtonPosition() {
  if (!goDownButton_) return;
  const int right = width() - tableView_->verticalScrollBar()->width() - kGapFromScroller;
  // Above the whole input bar (its toolbar sits on top of the text).
  const int barTop = toolbarTopLineView ? toolbarTopLineView->geometry().top() : height();
  goDownButton_->move(right - kGoDownButtonSize, barTop - kGapAbove - kGoDownButtonSize);
  goDownButton_->raise();
}
