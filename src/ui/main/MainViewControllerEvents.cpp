// The main view's message events: chats opened on request, incoming messages of the chat on
// screen marked read, the unread badges, and the chat of a removed room leaving the right pane.
#include <QApplication>
#include <QVariantList>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "ui/chatlist/ChatListRoomOpen.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/LauncherBadge.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"

using chatlist::ChatListRow;
using mainview::hooks;

namespace {

// Album messages (their photos are rows of their own).
constexpr int kAlbumKind = 9;

// Read-update type of the message hub: read state changed.
constexpr int kUpdateTypeReadState = 3;

qint64 atLeastZero(qint64 count) {
  return count > 0 ? count : 0;
}

// One message of a batch read here, with its read-to-delete start when this read set one.
struct ReadMessage {
  std::shared_ptr<MessageProtocol> row;
  bool burnTimeSet = false;
};

// The other accounts' rows of the batch marked read, with a burn time and an earlier due date
// where they count down once read.
QList<ReadMessage> markPeerRowsRead(const QList<std::shared_ptr<MessageProtocol>>& chats, const QString& account,
                                    double now) {
  QList<ReadMessage> read;
  for (const std::shared_ptr<MessageProtocol>& row : chats) {
    if (row->sender == account) continue;
    std::optional<qint64>* readToDelete = nullptr;
    std::optional<double>* burnTime = nullptr;
    if (auto chat = std::dynamic_pointer_cast<Chat>(row)) {
      readToDelete = &chat->readToDeleteTime;
      burnTime = &chat->burnTime;
    } else if (auto groupChat = std::dynamic_pointer_cast<GroupChat>(row)) {
      readToDelete = &groupChat->readToDeleteTime;
      burnTime = &groupChat->burnTime;
    } else if (auto photo = std::dynamic_pointer_cast<AlbumMedia>(row)) {
      photo->readCount = 1;
      read.append(ReadMessage{row, false});
      continue;
    } else {
      continue;
    }
    row->readCount = 1;
    ReadMessage message{row, false};
    if (readToDelete->value_or(0) != 0 && !burnTime->has_value()) {
      const double burn = now + static_cast<double>(**readToDelete);
      *burnTime = burn;
      // An earlier due date stays.
      if (!row->dueDate || *row->dueDate > burn) row->dueDate = burn;
      message.burnTimeSet = true;
    }
    read.append(message);
  }
  return read;
}

// The batch comes in arrival order: a message decrypted late (its key came later) can arrive
// after newer ones, so the read time is the newest envelope time of the batch, never older
// than a message on screen, which would stay unread for the peer.
double batchReadDate(const QList<std::shared_ptr<MessageProtocol>>& chats, double now) {
  std::optional<double> newestTime;
  for (const std::shared_ptr<MessageProtocol>& row : chats) {
    std::optional<double> time;
    if (auto chat = std::dynamic_pointer_cast<Chat>(row))
      time = chat->tr_time;
    else if (auto groupChat = std::dynamic_pointer_cast<GroupChat>(row))
      time = groupChat->tr_time;
    if (time.value_or(0) > newestTime.value_or(0)) newestTime = time;
  }
  return newestTime.value_or(now);
}

}  // namespace

// ---- Opening a chat on request ----

void MainViewController::localNotificationProcess(const QVariantMap& userInfo) {
  QString accountName;
  qint64 roomType = 0;
  if (userInfo.contains(mainwindow::kChatKey)) {
    accountName = userInfo.value(mainwindow::kChatKey).toString();
    // Bots have rooms of their own kind.
    roomType = accountName.startsWith(QLatin1Char('@')) ? 3 : 0;
  } else if (userInfo.contains(mainwindow::kGroupKey)) {
    const std::optional<qint64> groupId = platform::checkedInt64(userInfo.value(mainwindow::kGroupKey));
    if (!groupId) return;
    const QString account = LoginManager::instance().loginAccountName();
    QPointer<MainViewController> self(this);
    workQueue_->async([self, account, groupId] {
      GroupInfoPtr group;
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
        pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
      // A group this account does not have is not opened.
      if (!group) return;
      platform::DispatchQueue::main()->async([self, group] {
        if (self) self->openRequested(ChatListRow(group));
      });
    });
    return;
  } else if (userInfo.contains(mainwindow::kOfficialAccountChatKey)) {
    accountName = userInfo.value(mainwindow::kOfficialAccountChatKey).toString();
    roomType = 2;
  } else {
    return;
  }
  if (accountName.isEmpty()) return;

  const QString account = LoginManager::instance().loginAccountName();
  QPointer<MainViewController> self(this);
  // Read, or made, on the account's write queue; the main thread never waits for it.
  chatlist::openRoomOfAccountName(workQueue_, account, accountName, roomType, [self](const ChatRoomPtr& room) {
    if (self) self->openRequested(ChatListRow(room));
  });
}

void MainViewController::goToChatroomNotify(const platform::Notification& notification) {
  if (notification.object.metaType() != QMetaType::fromType<QVariantMap>()) return;
  const QVariantMap object = notification.object.toMap();
  if (const std::optional<ChatListRow> room = mainview::roomOfValue(object.value(QStringLiteral("room"))))
    openRequested(*room);
}

void MainViewController::openRequested(const ChatListRow& row) {
  if (chatListViewController_) chatListViewController_->deselectAllItem();
  chatroomOrGroupDidSelect(row);
}

// ---- Incoming messages of the chat on screen ----

QWidget* MainViewController::chatViewOnScreen() const {
  QWidget* active = QApplication::activeWindow();
  if (!active) return nullptr;
  QWidget* content = mainview::contentOf(active);
  // This window: the chat in the right pane; another window: a chat in a window of its own.
  if (content == this) return rightViewController_;
  return content;
}

void MainViewController::messageIncoming(const QVariantMap& userInfo) {
  const std::optional<ChatListRow> room = mainview::roomOfValue(userInfo.value(mainwindow::kRoomKey));
  if (!room) return;
  updateTabbarAndDockBadge();

  QList<std::shared_ptr<MessageProtocol>> chats;
  for (const QVariant& value : userInfo.value(mainwindow::kChatsKey).toList()) {
    if (auto row = value.value<std::shared_ptr<MessageProtocol>>()) chats.append(row);
  }
  if (chats.isEmpty() || !mainview::applicationIsActive()) return;

  const chatlist::RowKind kind = chatlist::rowKind(*room);
  if (kind != chatlist::RowKind::Room && kind != chatlist::RowKind::Group) return;
  QWidget* view = chatViewOnScreen();
  if (!view) return;
  const std::optional<ChatListRow> shown = roomOfChatView(view);
  if (!shown || !chatlist::sameChat(*shown, *room)) return;
  markRead(*room, chats);
}

void MainViewController::markRead(const ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& chats) {
  const QString account = LoginManager::instance().loginAccountName();
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();

  // The fields change here, where the rows were handed over; only the writes leave the thread.
  const QList<ReadMessage> read = markPeerRowsRead(chats, account, now);
  const std::shared_ptr<MessageProtocol> last = chats.last();
  const double readDate = batchReadDate(chats, now);

  QString peer;
  if (ChatRoomPtr chatRoom = chatlist::rowRoom(room); chatRoom && chatRoom->ownContact)
    peer = chatRoom->ownContact->accountName;
  const GroupInfoPtr group = chatlist::rowGroup(room);
  const mainview::Hooks h = hooks();
  QPointer<MainViewController> self(this);
  workQueue_->async([self, account, read, last, readDate, peer, group, senders = h.readTimes] {
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      queue->inTransaction([&](database::Connection& db, bool&) {
        for (const ReadMessage& message : read) {
          // An album's photos count as unread on their own: they are read with their album.
          const bool album = message.row->messageType.value_or(0) == kAlbumKind;
          if (auto chat = std::dynamic_pointer_cast<Chat>(message.row)) {
            chat->updateReadCountWithDB(db);
            if (message.burnTimeSet) chat->updateDuedateAndBurnTimeWithDB(db);
            if (album) AlbumMedia::readMessage(false, chat->chatroomId.value_or(0), db);
          } else if (auto groupChat = std::dynamic_pointer_cast<GroupChat>(message.row)) {
            groupChat->updateReadCountWithDB(db);
            if (message.burnTimeSet) groupChat->updateDuedateAndBurnTimeWithDB(db);
            if (album) AlbumMedia::readMessage(true, groupChat->groupID().value_or(0), db);
          } else if (auto photo = std::dynamic_pointer_cast<AlbumMedia>(message.row)) {
            photo->updateReadCountWithDB(db);
          }
        }
      });
    }
    // The hub and the auto-delete list serve the signed-in account: not another one's rows.
    if (LoginManager::instance().loginAccountName() == account) {
      for (const ReadMessage& message : read) {
        if (!message.burnTimeSet) continue;
        MessageHooks::autoDelete_AddDuedateMessage(message.row);
        MessageHooks::pushMessageNeedUpdateInQueue(message.row);
      }
      MessageHooks::postMessageUpdateNotification(last, kUpdateTypeReadState);
    }
    if (group) {
      if (senders.sendReadTimeToGroup) senders.sendReadTimeToGroup(group, readDate);
    } else if (senders.sendReadTimeToSender) {
      senders.sendReadTimeToSender(peer, readDate);
    }
    platform::DispatchQueue::main()->async([self] {
      if (self) self->updateTabbarAndDockBadge();
    });
  });
}

// ---- Badges ----

QString MainViewController::chatBadgeText(qint64 total) {
  if (total <= 0) return QStringLiteral("");
  if (total >= 100) return QStringLiteral("99+");
  return QString::number(total);
}

QString MainViewController::contactBadgeText(qint64 count) {
  return count >= 1 ? QString::number(count) : QStringLiteral("");
}

qint64 MainViewController::launcherBadgeCount(qint64 total) {
  return atLeastZero(total);
}

void MainViewController::updateTabbarAndDockBadge() {
  const quint64 generation = ++*badgeGeneration_;
  const std::shared_ptr<std::atomic<quint64>> latest = badgeGeneration_;
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<MainViewController> self(this);
  badgeQueue_->async([self, generation, latest, account] {
    // A newer count is queued behind this one; it alone needs to run.
    if (latest->load() != generation) return;
    qint64 total = 0;
    if (!account.isEmpty()) {
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
        pool->inDatabase([&](database::Connection& db) {
          // Each count answers -1 when it could not be read.
          total = atLeastZero(Chat::unreadMessagesWithDB(db)) + atLeastZero(GroupChat::unreadMessagesWithDB(db)) +
                  atLeastZero(Announce::unreadAnnouncesWithDB(db)) + atLeastZero(AlbumMedia::unreadMessagesWithDB(db));
        });
      }
    }
    qint64 contacts = 0;
    if (!account.isEmpty())
      contacts = atLeastZero(GroupInfo::hilightGroupCounts()) + atLeastZero(Contact::newFriendCount());
    const bool newVersion = LoginManager::instance().haveNewVersionInStore();
    platform::DispatchQueue::main()->async([self, generation, total, contacts, newVersion] {
      if (self) self->applyBadges(generation, total, contacts, newVersion);
    });
  });
}

void MainViewController::applyBadges(quint64 generation, qint64 total, qint64 contacts, bool newVersion) {
  if (generation != badgeGeneration_->load()) return;
  tabbarView_->setBadgeString(chatBadgeText(total), 0);
  tabbarView_->setBadgeString(contactBadgeText(contacts), 1);
  tabbarView_->setBadgeString(QStringLiteral(""), 2);
  tabbarView_->setSettingBadgeShow(newVersion);
  launcherCount_ = launcherBadgeCount(total);
  if (launcherBadge_) launcherBadge_->setCount(launcherCount_, window(), windowTitleAccount());
  ++badgeUpdatesApplied_;
}

// ---- Removed rooms ----

bool MainViewController::closeRightChatOf(const ChatListRow& removed) {
  if (!rightViewController_) return false;
  const std::optional<ChatListRow> shown = roomOfChatView(rightViewController_);
  // Another kind of controller: not this room's.
  if (!shown || shown->index() != removed.index()) return false;
  // A chat view without a room goes as well.
  if (chatlist::rowIsNull(*shown) || chatlist::sameChat(*shown, removed)) showWelcome();
  return true;
}

void MainViewController::groupKickNotify(const QVariantMap& userInfo) {
  const QVariant value = userInfo.value(mainwindow::kGroupKey);
  if (value.metaType() != QMetaType::fromType<GroupInfoPtr>()) return;
  const GroupInfoPtr group = value.value<GroupInfoPtr>();
  if (!group) return;
  if (closeRightChatOf(ChatListRow(group))) return;
  // The right pane shows something else: the group may have a window of its own.
  closeSeperatedWindowByIndex(indexOfSeperatedRoom(ChatListRow(group)));
}

void MainViewController::chatBeDelete(const QVariantMap& userInfo) {
  const std::optional<ChatListRow> removed = mainview::roomOfValue(userInfo.value(mainwindow::kObjectKey));
  if (!removed) return;
  closeRightChatOf(*removed);
}
