// Read marking of the chat view: the room marked read when first shown and each time its window
// becomes the active one, and the read-to-delete countdowns of the received rows on screen.
#include <QEvent>
#include <QMetaObject>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatReadQueue.h"
#include "ui/chat/ChatUnreadMark.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The read-state change of MSG_UPDATE_TYPE.
constexpr int kUpdateReadState = 3;
// Length of the hideout prefix "#secretbase_".
constexpr int kHideoutPrefixLength = 12;

// What the window's contentViewController() answers, else the window itself.
QObject* contentOf(QWidget* window) {
  if (!window) return nullptr;
  if (const auto* titled = qobject_cast<CustomTittleWindowController*>(window)) return titled->contentViewController();
  if (window->metaObject()->indexOfMethod("contentViewController()") < 0) return window;
  QWidget* content = nullptr;
  QMetaObject::invokeMethod(window, "contentViewController", Q_RETURN_ARG(QWidget*, content));
  return content;
}

std::shared_ptr<DNMRIMMessageReceiveServicer> receiveServicer(const QString& account) {
  return std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
      DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account));
}

// The message box the expiry times of the peer's rows are reported in.
QString ttlTopic(const std::shared_ptr<Contact>& peer, const QString& account) {
  if (peer && peer->isBotAccount()) return QStringLiteral("bot/%1/MessageBox").arg(account);
  if (peer && peer->isSBAccount())
    return QStringLiteral("user/%1/SecretBase").arg(peer->accountName.mid(kHideoutPrefixLength));
  return QStringLiteral("user/%1/MessageBox").arg(account);
}

}  // namespace

bool IMViewController::canMarkRead() const {
  return isVisible() && isActiveWindow();
}

QString IMViewController::getReminderKey() const {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || peer->isBotAccount() || peer->isSBAccount()) return {};
  return QStringLiteral("user/%1/reminder").arg(peer->accountName);
}

void IMViewController::markRoomRowsRead(int roomId, const QString& account) {
  // The photos first: marking the messages asks for the badge count, which must find them read.
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
    queue->inDatabase([roomId](database::Connection& db) { AlbumMedia::readMessage(false, roomId, db); });
  Chat::readConversationByChatRoomID(roomId);
  MessageHooks::postMessageUpdateNotification(nullptr, kUpdateReadState);
}

void IMViewController::markRoomReadOnFirstAppearance() {
  if (firstReadDone_) return;
  if (markReadAfterPage([this] { markRoomReadOnFirstAppearance(); })) return;
  if (!canMarkRead()) {
    // Shown behind another window or in an inactive one: marked when the window is activated.
    firstReadPending_ = true;
    return;
  }
  firstReadDone_ = true;
  firstReadPending_ = false;
  readMarked_ = true;
  if (!roomInfo) return;
  const ChatRoomPtr room = roomInfo;
  const std::shared_ptr<Contact> peer = peerContact();
  const QString peerName = peer ? peer->accountName : QString();
  const QString account = senderId;
  const QString reminderKey = getReminderKey();
  const auto alive = readAlive_.alive;
  QPointer<IMViewController> weakSelf(this);
  chatread::queue()->async([=] {
    if (!*alive) return;
    const ReadCalls calls = readCalls();
    if (room->getLastUnreadMessageRowNum() != 0) {
      markRoomRowsRead(static_cast<int>(room->chatRoomId().value_or(0)), account);
      calls.sendReadTimeToSender(peerName);
    } else if (!reminderKey.isEmpty()) {
      // A reminder for the peer is answered by the read time even when nothing was unread.
      if (const auto servicer = receiveServicer(account)) {
        QStringList keys = servicer->remindOthersArray();
        if (keys.contains(reminderKey)) {
          calls.sendReadTimeToSender(peerName);
          keys.removeAll(reminderKey);
          servicer->setRemindOthersArray(keys);
        }
      }
    }
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->setUIModelToRead();
    });
  });
}

void IMViewController::selectedToRead() {
  if (!canMarkRead() || !roomInfo) return;
  if (markReadAfterPage([this] { selectedToRead(); })) return;
  // Before the rows are marked read: what came unread while the user was away is marked.
  chatunreadmark::cameBack(*this);
  if (firstReadPending_) markRoomReadOnFirstAppearance();
  readMarked_ = true;
  const int roomId = static_cast<int>(roomInfo->chatRoomId().value_or(0));
  const std::shared_ptr<Contact> peer = peerContact();
  const QString peerName = peer ? peer->accountName : QString();
  const QString account = senderId;
  const auto alive = readAlive_.alive;
  QPointer<IMViewController> weakSelf(this);
  // The unread rows are read and written off the GUI thread.
  chatread::queue()->async([=] {
    if (!*alive) return;
    const ReadCalls calls = readCalls();
    if (!Chat::listUnReadMessagesByChatRoonID(roomId).isEmpty()) markRoomRowsRead(roomId, account);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->setUIModelToRead();
    });
    platform::DispatchQueue::global()->async([calls, peerName] {
      calls.sendReadTimeToSender(peerName);
      calls.checkUserRead(peerName);
      calls.updateUserProfileRetainTopicMessage(peerName);
    });
  });
}

void IMViewController::becomeMainWindow(QWidget* activated) {
  if (!activated || activated != window()) return;
  if (contentOf(activated) != this) return;
  selectedToRead();
}

std::pair<int, int> IMViewController::rowsOnScreen() const {
  const int count = static_cast<int>(messages.size());
  // A table not yet told of the rows shows none of them.
  if (!tableView_ || tableView_->numberOfRows() != count) return {0, 0};
  const IMTableRowRange range = tableView_->rowsInRect(tableView_->visibleRect());
  const int first = std::clamp(range.location, 0, count);
  return {first, std::clamp(range.location + range.length, first, count)};
}

void IMViewController::setUIModelToRead() {
  if (!platform::DispatchQueue::main()->isCurrent()) {
    QPointer<IMViewController> weakSelf(this);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->setUIModelToRead();
    });
    return;
  }
  if (!canMarkRead()) return;
  if (!visibleRowsHooked_ && tableView_) {
    visibleRowsHooked_ = true;
    // Rows scrolled on screen later start burning when they are seen.
    connect(tableView_, &IMTableView::visibleRowsChanged, this, [this] {
      if (readMarked_) setUIModelToRead();
    });
  }
  const QString account = LoginManager::instance().loginAccountName();
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const auto [first, end] = rowsOnScreen();
  QList<ChatPtr> batch;
  // The count is read again on every turn: the list may change under a long walk.
  // Every visible-rows change walks the whole list: no record is shared or copied on the way.
  for (int i = 0; i < messages.size(); ++i) {
    const std::shared_ptr<MessageProtocol>& tag = messages.at(i)->tag;
    auto* chat = dynamic_cast<Chat*>(tag.get());
    if (!chat) continue;
    chat->readCount = 1;
    if (i < first || i >= end) continue;
    if (chat->sender == account || !chat->isReadToDeleteMsg() || chat->burnTime) continue;
    const double burn = now + static_cast<double>(*chat->readToDeleteTime);
    chat->burnTime = burn;
    if (!chat->dueDate || *chat->dueDate > burn) chat->dueDate = burn;
    batch.append(std::static_pointer_cast<Chat>(tag));
  }
  if (batch.isEmpty()) return;
  const QString topic = ttlTopic(peerContact(), account);
  // Stored before anything else, so that a client stopped now still deletes them on time.
  platform::DispatchQueue::global()->async([batch, topic] {
    for (const ChatPtr& chat : batch) {
      chat->updateDuedateAndBurnTime();
      MessageHooks::autoDelete_AddDuedateMessage(chat);
    }
    readCalls().batchUpdateTTLWithTopic(topic, batch);
  });
}
