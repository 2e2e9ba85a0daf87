// The chat view's pages: the newest page (or the first unread message), the pages around a
// message, and the personal hideout's welcome tip. The reads run off the GUI thread on a copy of
// the room; the rows are made and applied on the GUI thread.
#include <QDateTime>
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"

namespace {

bool listHolds(const QList<ChatPtr>& chats, const Chat& chat) {
  for (const ChatPtr& c : chats)
    if (c && c->isEqual(chat)) return true;
  return false;
}

}  // namespace

void IMViewController::readRecordsOffThread(PageReader read, PageApplier apply) {
  if (!roomInfo) return;
  // A page still loading is dropped with the rest: the new read's answer replaces the rows.
  loadingMore = false;
  const quint64 generation = ++loadGeneration_;
  // The reader gets its own copy: the view's room keeps changing on the GUI thread.
  auto room = std::make_shared<const ChatRoom>(*roomInfo);
  const QString account = senderId;
  QPointer<IMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async(
      [weakSelf, generation, room, account, read = std::move(read), apply = std::move(apply)]() mutable {
        auto records = std::make_shared<PageRecords>(read(*room, account));
        platform::DispatchQueue::main()->async([weakSelf, generation, records, apply = std::move(apply)] {
          if (!weakSelf || weakSelf->loadGeneration_ != generation) return;
          weakSelf->appliedGeneration_ = generation;
          apply(*weakSelf, *records);
        });
      });
}

void IMViewController::loadData() {
  if (!std::exchange(albumRowsWatched_, true))
    connect(this, &BaseMessageViewController::albumMediasDidLoad, this, &IMViewController::albumRowReady);
  readRecordsOffThread(
      [](const ChatRoom& room, const QString& account) {
        PageRecords page;
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
          queue->inDatabase([&](database::Connection& db) { page.firstUnread = room.getFirstUnreadMessageWithDB(db); });
        if (page.firstUnread) return page;
        page.requested = room.getLastUnreadMessageRowNum() + kPageSize;
        page.older = room.loadMessageswithOffsetAvoidInprogressAndExpired(0, page.requested, account);
        return page;
      },
      [](IMViewController& vc, PageRecords& page) { vc.applyNewestPage(page); });
}

void IMViewController::applyNewestPage(PageRecords& page) {
  if (page.firstUnread) {
    firstUnreadChat = page.firstUnread;
    // Shown before the answer came: the jump that showing makes happens now.
    if (isVisible()) scrollToChat(std::exchange(firstUnreadChat, nullptr), false);
    return;
  }
  messages.clear();
  if (!page.older.isEmpty()) {
    firstNormalChat = page.older.first();
    lastNormalChat = page.older.last();
  }
  const QList<IMMessageUIModelPtr> rows = chatModelsToIMMessageUIModel(page.older);
  messages = rows + messages;
  const std::optional<int> unreadRow = setShowUnreadLabel();
  haveMoreNewMessage = false;
  haveMoreOldMessage = rows.size() >= page.requested;
  int target = unreadRow.value_or(static_cast<int>(messages.size()) - 1);
  if (!haveMoreOldMessage) {
    const double firstDate = messages.isEmpty() || !messages.first()->date
                                 ? QDateTime::currentMSecsSinceEpoch() / 1000.0
                                 : *messages.first()->date;
    if (const IMMessageUIModelPtr tip = createEndToEndTipMessageWithDate(firstDate - 60)) {
      messages.insert(0, tip);
      ++target;
    }
  }
  reloadMessageTable();
  automaticallyScrollsToRow = target;
  if (isVisible() && automaticallyScrollsToRow != -1) {
    tableView_->scrollRowToVisible(std::exchange(automaticallyScrollsToRow, -1));
  }
}

void IMViewController::loadDataFromChat(const ChatPtr& chat, std::function<void(IMViewController&)> then) {
  if (!chat) return;
  // The read may fill in the anchor's server time: it reads a copy.
  auto anchor = std::make_shared<Chat>(*chat);
  readRecordsOffThread(
      [anchor](const ChatRoom& room, const QString& account) {
        PageRecords page;
        page.older = room.loadChatsWithSender(account, anchor, kPageSize, 0).value_or(QList<ChatPtr>());
        page.newer = room.loadChatsWithSender(account, anchor, 0, kPageSize).value_or(QList<ChatPtr>());
        if (page.newer.size() < kPageSize)
          page.pending = room.loadInprogressMessages(account) + room.loadExpiredMessages(account);
        return page;
      },
      [chat, then = std::move(then)](IMViewController& vc, PageRecords& page) {
        vc.applyPageAround(chat, page, then);
      });
}

void IMViewController::applyPageAround(const ChatPtr& target, PageRecords& page,
                                       const std::function<void(IMViewController&)>& then) {
  messages.clear();
  QList<ChatPtr> list = page.older + page.newer;
  if (!listHolds(list, *target)) list.append(target);
  haveMoreOldMessage = page.older.size() >= kPageSize;
  haveMoreNewMessage = page.newer.size() >= kPageSize;
  firstNormalChat = list.first();
  lastNormalChat = list.last();
  if (!haveMoreNewMessage) list += page.pending;
  messages = chatModelsToIMMessageUIModel(list) + messages;
  for (qsizetype row = 0; row < messages.size(); ++row) {
    const auto& tag = messages[row]->tag;
    if (tag && tag->chatId() == target->chatId()) {
      automaticallyScrollsToRow = static_cast<int>(row);
      break;
    }
  }
  if (then) then(*this);
}

IMMessageUIModelPtr IMViewController::createEndToEndTipMessageWithDate(double date) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || !peer->isSBAccount()) return nullptr;
  return createHideoutIntroductionUIModel(date);
}

void IMViewController::reloadMessageTable() {
  // Setting the source reloads the table.
  tableView_->setDataSource(this);
}

void IMViewController::albumRowReady(const std::shared_ptr<MessageProtocol>& album) {
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(album);
  if (!chat || !roomInfo || chat->chatroomId != roomInfo->chatRoomId()) return;
  addDataSourceByNewChat(chat);
  reloadMessageTable();
}
