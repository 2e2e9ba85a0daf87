// Scrolling the group chat: whether the user is at the bottom, pages read at either end, the
// unread mark, the date tip over the first visible row, jumps to a record and the go-down button.
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include "core/database/DataBaseManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"

namespace {

constexpr int kDateTipTop = 8;
constexpr int kGapAbove = 19;
constexpr int kGapFromScroller = 9;
constexpr int kUpdateDelayMs = 500;

}  // namespace

double GroupIMViewController::getLastCellHeight() {
  if (rows.isEmpty()) return 0;
  const int last = static_cast<int>(rows.size()) - 1;
  return getIMCellViewNeedHeight(*rows[last], last);
}

bool GroupIMViewController::currentIsbottom() {
  const QRectF visible = tableView_->visibleRect();
  return visible.top() + visible.height() >= tableView_->documentHeight() - getLastCellHeight();
}

void GroupIMViewController::tableViewScrollToBottom() {
  tableView_->scrollRowToVisible(static_cast<int>(rows.size()) - 1);
  setGoDownButtonHidden(true);
}

void GroupIMViewController::checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
  if (!onlyWhenAtBottom || currentIsbottom()) tableViewScrollToBottom();
}

void GroupIMViewController::myBoundsChangeNotificationHandler() {
  const QRectF visible = tableView_->visibleRect();
  // Fully up, the visible rect starts in the room above the first row: the tip is the first row's.
  showDateTipViewByFirstRow(tableView_->topVisibleRow());
  // Layout passes before the first showing never start a page.
  if (!configed_) return;
  updateGoDownButtonAfterDelay();
  if (visible.top() <= 0) {
    if (haveMoreOldMessage && !loadingMore) loadMoreData(kOlderPage);
  } else if (visible.top() + visible.height() >= tableView_->documentHeight()) {
    if (haveMoreNewMessage && !loadingMore) loadMoreData(kNewerPage);
  }
}

void GroupIMViewController::showDateTipViewByFirstRow(int row) {
  if (row < 0 || row >= rows.size()) return;
  dateTipView_->setText(StyleUtil::normalrizeDateString(rows[row]->date));
  layoutDateTipView();
  dateTipView_->show();
  dateTipView_->raise();
}

void GroupIMViewController::layoutDateTipView() {
  const QRect table = tableView_->geometry();
  const int rowsWidth = table.width() - tableView_->verticalScrollBar()->width();
  const QSize size = dateTipView_->sizeHint();
  const int width = std::min(size.width(), std::max(0, rowsWidth));
  dateTipView_->setGeometry(table.x() + (rowsWidth - width) / 2, table.y() + kDateTipTop, width, size.height());
}

void GroupIMViewController::scrollToChat(const std::shared_ptr<MessageProtocol>& target, bool animated) {
  if (!target) return;
  const quint64 generation = ++jumpGeneration_;
  if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(target)) {
    // The album's record is read off the GUI thread; only the newest jump goes on.
    const QString albumId = photo->album_id;
    const QString account = LoginManager::instance().loginAccountName();
    QPointer<GroupIMViewController> weakSelf(this);
    platform::DispatchQueue::global()->async([weakSelf, generation, albumId, account, animated] {
      GroupChatPtr album;
      if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
        queue->inDatabase([&](database::Connection& db) { album = GroupChat::readByUniqueID(albumId, 1, db); });
      platform::DispatchQueue::main()->async([weakSelf, generation, album, animated] {
        if (weakSelf && weakSelf->jumpGeneration_ == generation && album) weakSelf->scrollToRecord(album, animated);
      });
    });
    return;
  }
  if (const auto record = std::dynamic_pointer_cast<GroupChat>(target)) scrollToRecord(record, animated);
}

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

void GroupIMViewController::initializeGoDownButton() {
  if (goDownButton_) return;
  goDownButton_ = chatbar::makeGoDownButton(this, [this] { onGoDownButton(); });
  updateGoDownButton();
  setGoDownButtonHidden(true);
  goDownButton_->raise();
}

void GroupIMViewController::setGoDownButtonHidden(bool hidden) {
  if (goDownButton_) goDownButton_->setHidden(hidden);
}

void GroupIMViewController::updateGoDownButtonHidden() {
  setGoDownButtonHidden(currentIsbottom());
}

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

void GroupIMViewController::updateGoDownButton() {
  updateGoDownButtonHidden();
  updateGoDownButtonPosition();
}

void GroupIMViewController::updateGoDownButtonAfterDelay() {
  if (!goDownTimer_) {
    goDownTimer_ = new QTimer(this);
    goDownTimer_->setSingleShot(true);
    goDownTimer_->setInterval(kUpdateDelayMs);
    connect(goDownTimer_, &QTimer::timeout, this, [this] { updateGoDownButton(); });
  }
  // Restarting drops the request still pending.
  goDownTimer_->start();
}

void GroupIMViewController::onGoDownButton() {
  if (haveMoreNewMessage) {
    // The newest page scrolls to its row once it is applied.
    loadData();
  } else {
    tableViewScrollToBottom();
  }
  chatgoback::hideGoBackReplyView(*this);
}
