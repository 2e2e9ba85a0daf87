// The group chat view's pages: the newest page (or only the first unread record), the window
// around a record, and the older and newer pages read while scrolling. Reads run off the GUI
// thread on a copy of the group; rows are made and applied on the GUI thread.
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowWindow.h"
#include "ui/chat/IMTableView.h"
#include "ui/group/GroupIMViewController.h"

namespace {

bool listHolds(const QList<GroupChatPtr>& chats, const GroupChat& chat) {
  for (const GroupChatPtr& c : chats)
    if (c && c->isEqual(chat)) return true;
  return false;
}

// The day a row counts for: its record's server time, else its date.
double dayKey(const IMMessageUIModel& row) {
  if (row.tag && row.tag->server_time) return *row.tag->server_time;
  return row.date.value_or(0);
}

// The own rows still sending, then the failed ones, of the acting identity.
QList<GroupChatPtr> ownUnfinished(const GroupInfo& group, const QString& sender) {
  return group.loadInprogressMessages(sender) + group.loadExpiredMessages(sender);
}

}  // namespace

void GroupIMViewController::readRecordsOffThread(PageReader read, PageApplier apply) {
  if (!roomInfo_) return;
  // A page still loading is dropped with the rest: the new read's answer replaces the rows.
  loadingMore = false;
  const quint64 generation = ++loadGeneration_;
  auto group = std::make_shared<const GroupInfo>(*roomInfo_);
  const QString sender = senderId();
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async(
      [weakSelf, generation, group, sender, account, read = std::move(read), apply = std::move(apply)]() mutable {
        auto records = std::make_shared<PageRecords>(read(*group, sender, account));
        platform::DispatchQueue::main()->async([weakSelf, generation, records, apply = std::move(apply)] {
          if (!weakSelf || weakSelf->loadGeneration_ != generation) return;
          weakSelf->appliedGeneration_ = generation;
          apply(*weakSelf, *records);
          if (weakSelf && weakSelf->firstReadAfterPage_ && !weakSelf->pageReadPending()) {
            weakSelf->firstReadAfterPage_ = false;
            weakSelf->markGroupReadOnFirstAppearance();
          }
        });
      });
}

void GroupIMViewController::loadData() {
  readRecordsOffThread(
      [](const GroupInfo& group, const QString& sender, const QString& account) {
        PageRecords page;
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
          queue->inDatabase(
              [&](database::Connection& db) { page.firstUnread = group.getFirstUnreadMessageWithDB(db); });
        if (page.firstUnread) return page;
        page.requested = group.getLastUnreadMessageRowNum() + kPageSize;
        page.older =
            group.loadMessageswithOffsetAvoidInprogressAndExpired(0, static_cast<qint32>(page.requested), sender);
        return page;
      },
      [](GroupIMViewController& vc, PageRecords& page) { vc.applyNewestPage(page); });
}

void GroupIMViewController::applyNewestPage(PageRecords& page) {
  if (page.firstUnread) {
    firstUnreadChat = page.firstUnread;
    // Shown before the answer came: the jump that showing makes happens now.
    if (isVisible()) scrollToChat(std::exchange(firstUnreadChat, nullptr), false);
    return;
  }
  rows.clear();
  if (!page.older.isEmpty()) {
    firstNormalChat = page.older.first();
    lastNormalChat = page.older.last();
  }
  haveMoreNewMessage = false;
  rows = rowBuilder_.chatModelsToIMMessageUIModel(page.older) + rows;
  const std::optional<int> unread = setShowUnreadLabel();
  // Counted in records: records that make no row (a voice message without its file) must not
  // hide the older messages.
  haveMoreOldMessage = page.older.size() >= page.requested;
  reloadMessageTable();
  automaticallyScrollsToRow = unread.value_or(static_cast<int>(rows.size()) - 1);
  if (isVisible() && automaticallyScrollsToRow != -1)
    tableView_->scrollRowToVisible(std::exchange(automaticallyScrollsToRow, -1));
}

void GroupIMViewController::loadDataFromChat(const GroupChatPtr& target,
                                             std::function<void(GroupIMViewController&)> then) {
  if (!target) return;
  // The read may fill in the anchor's server time: it reads a copy.
  auto anchor = std::make_shared<GroupChat>(*target);
  readRecordsOffThread(
      [anchor](const GroupInfo& group, const QString& sender, const QString&) {
        PageRecords page;
        page.older = group.loadChatsWithSender(sender, anchor, kPageSize, 0).value_or(QList<GroupChatPtr>());
        page.newer = group.loadChatsWithSender(sender, anchor, 0, kPageSize).value_or(QList<GroupChatPtr>());
        if (page.newer.size() < kPageSize) page.pending = ownUnfinished(group, sender);
        return page;
      },
      [target, then = std::move(then)](GroupIMViewController& vc, PageRecords& page) {
        vc.applyPageAround(target, page, then);
      });
}

void GroupIMViewController::applyPageAround(const GroupChatPtr& target, PageRecords& page,
                                            const std::function<void(GroupIMViewController&)>& then) {
  rows.clear();
  QList<GroupChatPtr> all = page.older + page.newer;
  if (!listHolds(all, *target)) all.append(target);
  haveMoreOldMessage = page.older.size() >= kPageSize;
  haveMoreNewMessage = page.newer.size() >= kPageSize;
  firstNormalChat = all.first();
  lastNormalChat = all.last();
  if (!haveMoreNewMessage) all += page.pending;
  rows = rowBuilder_.chatModelsToIMMessageUIModel(all) + rows;
  for (qsizetype row = 0; row < rows.size(); ++row) {
    const auto& tag = rows[row]->tag;
    if (tag && tag->chatId() == target->chatId()) {
      automaticallyScrollsToRow = static_cast<int>(row);
      break;
    }
  }
  if (then) then(*this);
}

void GroupIMViewController::loadMoreData(int direction) {
  const bool older = direction == kOlderPage;
  const GroupChatPtr anchorChat = older ? firstNormalChat : lastNormalChat;
  if (!anchorChat || !roomInfo_) {
    loadingMore = false;
    return;
  }
  auto anchor = std::make_shared<GroupChat>(*anchorChat);
  readRecordsOffThread(
      [anchor, older](const GroupInfo& group, const QString& sender, const QString&) {
        PageRecords page;
        const quint64 upper = older ? kPageSize : 0;
        const quint64 lower = older ? 0 : kPageSize;
        QList<GroupChatPtr> chats =
            group.loadChatsWithSender(sender, anchor, upper, lower).value_or(QList<GroupChatPtr>());
        page.requested = chats.size();
        (older ? page.older : page.newer) = std::move(chats);
        if (!older && page.requested > 0 && page.requested < kPageSize) page.pending = ownUnfinished(group, sender);
        return page;
      },
      [anchor, older](GroupIMViewController& vc, PageRecords& page) {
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

namespace {

// The direction's flag and new end are set from the page (the anchor still counted), then the
// anchor leaves it. False when no record is left; the flag is then off.
bool takePage(QList<GroupChatPtr>& chats, const GroupChat& anchor, bool older, bool& haveMore, GroupChatPtr& end) {
  haveMore = chats.size() >= GroupIMViewController::kPageSize;
  if (chats.isEmpty()) {
    haveMore = false;
    return false;
  }
  end = older ? chats.first() : chats.last();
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

void GroupIMViewController::applyOlderPage(const GroupChatPtr& anchor, PageRecords& page) {
  QList<GroupChatPtr>& chats = page.older;
  if (!takePage(chats, *anchor, true, haveMoreOldMessage, firstNormalChat)) return;
  const QList<IMMessageUIModelPtr> added = rowBuilder_.chatModelsToIMMessageUIModel(chats);
  if (added.isEmpty()) return;
  if (!rows.isEmpty()) {
    IMMessageUIModel& previousFirst = *rows.first();
    if (!previousFirst.tag || !previousFirst.tag->checkIsSending())
      previousFirst.showDateLabel = MiscUtil::daysBetweenDate(dayKey(*added.last()), dayKey(previousFirst)) > 0;
  }
  const bool hadRows = !rows.isEmpty();
  const int count = static_cast<int>(added.size());
  rows = added + rows;
  if (tableView_->dataSource() != this || tableView_->numberOfRows() + count != rows.size()) {
    reloadMessageTable();
    tableView_->scrollRowToVisible(count);
    return;
  }
  // Inserted above the rows on screen, the new rows leave the visible content where it is: the
  // row that was first stays where the user had it, not merely somewhere in view.
  std::vector<int> inserted(count);
  for (int i = 0; i < count; ++i) inserted[i] = i;
  tableView_->insertRowsAtIndexes(inserted);
  if (hadRows) {
    tableView_->noteHeightOfRowsWithIndexesChanged({count});
    tableView_->reloadDataForRowIndexes({count});
  }
  letGoOfFarRows(true);
}

void GroupIMViewController::applyNewerPage(const GroupChatPtr& anchor, PageRecords& page) {
  QList<GroupChatPtr>& chats = page.newer;
  if (!takePage(chats, *anchor, false, haveMoreNewMessage, lastNormalChat)) return;
  if (!haveMoreNewMessage) chats += page.pending;
  const QList<IMMessageUIModelPtr> added = rowBuilder_.chatModelsToIMMessageUIModel(chats);
  if (added.isEmpty()) return;
  const int first = static_cast<int>(rows.size());
  // The page's first row shows its date when a day lies between it and the row it follows.
  chatrows::checkNewAndDownMessageNeedShowDateLabel(rows, *added.first(), first);
  rows += added;
  if (tableView_->dataSource() != this || tableView_->numberOfRows() != first) {
    reloadMessageTable();
    return;
  }
  std::vector<int> appended(added.size());
  for (int i = 0; i < static_cast<int>(added.size()); ++i) appended[i] = first + i;
  tableView_->insertRowsAtIndexes(appended);
  letGoOfFarRows(false);
}

void GroupIMViewController::letGoOfFarRows(bool olderCame) {
  // Selected rows stay with their selection.
  if (messageSelecting() || tableView_->dataSource() != this) return;
  chatrows::letGoOfFarRows(
      rows, *tableView_, olderCame,
      [](const MessageProtocol& record) { return dynamic_cast<const GroupChat*>(&record); },
      [this, olderCame](const std::shared_ptr<MessageProtocol>& anchor) {
        (olderCame ? lastNormalChat : firstNormalChat) = std::dynamic_pointer_cast<GroupChat>(anchor);
        (olderCame ? haveMoreNewMessage : haveMoreOldMessage) = true;
      });
}
