// Scrolling the group chat: step two of a jump and the go-down button's place (paging, the jump,
// what a move of the table does, the date tip and the button are shared: ui/chat).
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"

namespace {

constexpr int kGapAbove = 19;
constexpr int kGapFromScroller = 9;

}  // namespace

void GroupIMViewController::scrollToRecord(const GroupChatPtr& target, bool animated) {
  int found = -1;
  if (target->global_id) {
    for (qsizetype row = 0; row < rows.size(); ++row) {
      const auto& tag = rows[row]->tag;
      if (tag && tag->global_id && *tag->global_id == *target->global_id) {
        found = static_cast<int>(row);
        break;
      }
    }
  }
  if (animated) yellowBGChat = target;
  const auto finish = [this] {
    setShowUnreadLabel();
    reloadMessageTable();
    tableView_->scrollRowToVisibleMiddle(automaticallyScrollsToRow);
  };
  if (found >= 0) {
    automaticallyScrollsToRow = found;
    finish();
  } else {
    loadDataFromChat(target, finish);
  }
}

// ---- The go-down button ----

void GroupIMViewController::updateGoDownButtonPosition() {
  if (!goDownButton_) return;
  const int offset = tableView_->verticalScrollBar()->width() + kGapFromScroller;
  // Above the whole input bar: the toolbar sits on top of the text area here.
  int barTop = height();
  for (const QWidget* part : {static_cast<QWidget*>(toolbarTopLineView), static_cast<QWidget*>(textContentView)})
    if (part && !part->isHidden()) barTop = std::min(barTop, part->geometry().top());
  int above = height() - barTop + kGapAbove;
  if (goBackReplyContentView && isAncestorOf(goBackReplyContentView) && !goBackReplyContentView->isHidden())
    above += goBackReplyContentView->height();
  const int right = width() - offset;
  goDownButton_->move(right - kGoDownButtonSize, height() - above - kGoDownButtonSize);
}
