// Scrolling the message table: whether the user is at the bottom, the older and newer pages read
// while scrolling, the unread mark and the date tip over the first visible row.
#include <QScrollBar>

#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowWindow.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

namespace {

// Space between the top of the message table and the date tip.
constexpr int kDateTipTop = 8;

// The day a row counts for: its record's server time, else the row's date.
double dayKey(const IMMessageUIModel& row) {
  if (row.tag && row.tag->server_time) return *row.tag->server_time;
  return row.date.value_or(0);
}

bool isUnread(const IMMessageUIModel& row) {
  if (!row.tag) return false;
  if (row.msgType == Chat::kTypeAlbum) {
    if (const auto* album = dynamic_cast<const Chat*>(row.tag.get())) {
      for (const auto& photo : album->medias)
        if (photo && photo->readCount == 0) return true;
    }
    return false;
  }
  return row.tag->readCount == 0;
}

// Steps shared by both directions: the direction's flag and new anchor are set from the page,
// and the old anchor leaves it. False when no record is left (the flag is then off).
bool takePage(QList<ChatPtr>& chats, const Chat& anchor, bool older, bool& haveMore, ChatPtr& newAnchor) {
  haveMore = chats.size() >= IMViewController::kPageSize;
  if (chats.isEmpty()) return false;
  newAnchor = older ? chats.first() : chats.last();
  for (qsizetype i = 0; i < chats.size(); ++i) {
    if (chats[i] && chats[i]->chatId() == anchor.chatId()) {
      chats.removeAt(i);
      break;
    }
  }
  if (chats.isEmpty()) haveMore = false;
  return !chats.isEmpty();
}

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

void IMViewController::loadMoreData(int direction) {
  const bool older = direction == kOlderPage;
  const ChatPtr anchorChat = older ? firstNormalChat : lastNormalChat;
  if (!anchorChat || !roomInfo) {
    loadingMore = false;
    return;
  }
  // The read may fill in the anchor's server time: it reads a copy.
  auto anchor = std::make_shared<Chat>(*anchorChat);
  readRecordsOffThread(
      [anchor, older](const ChatRoom& room, const QString& account) {
        PageRecords page;
        const qint64 upper = older ? kPageSize : 0;
        const qint64 lower = older ? 0 : kPageSize;
        QList<ChatPtr> chats = room.loadChatsWithSender(account, anchor, upper, lower).value_or(QList<ChatPtr>());
        page.requested = chats.size();
        (older ? page.older : page.newer) = std::move(chats);
        // Pending and failed own messages show below the newest page.
        if (!older && page.requested > 0 && page.requested < kPageSize)
          page.pending = room.loadInprogressMessages(account) + room.loadExpiredMessages(account);
        return page;
      },
      [anchor, older](IMViewController& vc, PageRecords& page) {
        if (older) {
          vc.applyOlderPage(anchor, page);
        } else {
          vc.applyNewerPage(anchor, page);
        }
        vc.loadingMore = false;
      });
  // Starting the read dropped any earlier one; this one runs until its answer is applied.
  loadingMore = true;
}

void IMViewController::applyOlderPage(const ChatPtr& anchor, PageRecords& page) {
  QList<ChatPtr>& chats = page.older;
  if (!takePage(chats, *anchor, true, haveMoreOldMessage, firstNormalChat)) return;
  const QList<IMMessageUIModelPtr> rows = chatModelsToIMMessageUIModel(chats);
  if (rows.isEmpty()) return;
  const int added = static_cast<int>(rows.size());
  const bool hadRows = !messages.isEmpty();
  if (hadRows) {
    IMMessageUIModel& previousFirst = *messages.first();
    if (!previousFirst.tag || !previousFirst.tag->checkIsSending())
      previousFirst.showDateLabel = MiscUtil::daysBetweenDate(dayKey(*rows.last()), dayKey(previousFirst)) > 0;
  }
  messages = rows + messages;
  // Inserted above the rows on screen, the new rows leave the visible content where it is: the
  // previous first row stays where the user had it.
  std::vector<int> inserted(added);
  for (int i = 0; i < added; ++i) inserted[i] = i;
  if (tableView_->dataSource() != this || tableView_->numberOfRows() + added != messages.size()) {
    reloadMessageTable();
    tableView_->scrollRowToVisible(added);
    return;
  }
  tableView_->insertRowsAtIndexes(inserted);
  if (hadRows) {
    tableView_->noteHeightOfRowsWithIndexesChanged({added});
    tableView_->reloadDataForRowIndexes({added});
  }
  letGoOfFarRows(true);
}

void IMViewController::applyNewerPage(const ChatPtr& anchor, PageRecords& page) {
  QList<ChatPtr>& chats = page.newer;
  if (!takePage(chats, *anchor, false, haveMoreNewMessage, lastNormalChat)) return;
  if (!haveMoreNewMessage) chats += page.pending;
  const QList<IMMessageUIModelPtr> rows = chatModelsToIMMessageUIModel(chats);
  if (rows.isEmpty()) return;
  const int first = static_cast<int>(messages.size());
  // The page's first row shows its date when a day lies between it and the row it follows.
  chatrows::checkNewAndDownMessageNeedShowDateLabel(messages, *rows.first(), first);
  messages += rows;
  if (tableView_->dataSource() != this || tableView_->numberOfRows() != first) {
    reloadMessageTable();
    return;
  }
  std::vector<int> appended(rows.size());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) appended[i] = first + i;
  tableView_->insertRowsAtIndexes(appended);
  letGoOfFarRows(false);
}

void IMViewController::letGoOfFarRows(bool olderCame) {
  // Selected rows stay with their selection.
  if (messageSelecting() || tableView_->dataSource() != this) return;
  chatrows::letGoOfFarRows(
      messages, *tableView_, olderCame,
      [](const MessageProtocol& record) { return dynamic_cast<const Chat*>(&record); },
      [this, olderCame](const std::shared_ptr<MessageProtocol>& anchor) {
        (olderCame ? lastNormalChat : firstNormalChat) = std::dynamic_pointer_cast<Chat>(anchor);
        (olderCame ? haveMoreNewMessage : haveMoreOldMessage) = true;
      });
}

std::optional<int> IMViewController::setShowUnreadLabel() {
  for (qsizetype row = 0; row < messages.size(); ++row) {
    IMMessageUIModel& model = *messages[row];
    model.showUnreadLabel = false;
    if (isUnread(model)) {
      model.showUnreadLabel = true;
      return static_cast<int>(row);
    }
  }
  return std::nullopt;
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
