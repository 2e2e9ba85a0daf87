// Text-like entry points of one-to-one sending: plain text with quote and style, forwarded text,
// bot-button answers, pin notices and reactions. Lookups of names happen on the caller's thread
// (read pool only); the row is built, stored and shown on the immediate queue, in call order.
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

const QString kMsg = QStringLiteral("msg");
const QString kDisplayName = QStringLiteral("display_name");
const QString kContent = QStringLiteral("content");
const QString kAccountName = QStringLiteral("account_name");
const QString kGlobalId = QStringLiteral("global_id");
const QString kPostback = QStringLiteral("postback");

using foundation::kTypeReaction;

// A new pending row of the signed-in account in the room, not yet stored.
ChatPtr pendingRow(const PersistentIMManager::ChatRoomPtr& room, int messageType, const QString& text,
                   qint64 readToDeleteTime) {
  auto row = std::make_shared<Chat>();
  row->sender = LoginManager::instance().loginAccountName();
  row->setText(text);
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->readCount = 1;
  row->sendStatus = 1;
  row->chatroomId = static_cast<int>(*room->chatRoomId());
  row->messageType = messageType;
  row->show = 1;
  row->fromDevice = 1;
  row->hash_type = 1;
  row->readToDeleteTime = readToDeleteTime;
  row->fromUUID = LoginManager::instance().loginUUID();
  row->playStatus = 1;
  return row;
}

// The peer's room with a row id, or null (logged).
PersistentIMManager::ChatRoomPtr roomForPeer(PersistentIMManager& manager, const QString& accountName) {
  PersistentIMManager::ChatRoomPtr room = manager.getChatroomFromCacheOrDBByName(accountName);
  if (!room || !room->chatRoomId()) {
    DLogWarn("1v1 send: no chat room for %@", accountName);
    return nullptr;
  }
  return room;
}

// The row stored and, when it is one, made the room's last message: one transaction on the write
// queue, so the sender waits for one hop and one commit instead of two.
bool storeRow(const PersistentIMManager::ChatRoomPtr& room, const ChatPtr& row, bool makesLast) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return false;
  return queue->inTransaction([&](database::Connection& db, bool& rollback) {
    rollback = !row->createWithDB(db);
    if (!rollback && makesLast) room->updateLastMessageID(row, db);
  });
}

// The common builder, on the immediate queue: the row stored, made the room's last message, shown
// and handed to publishing. onStored hears of a failure at once and of the stored row once it is
// announced, so the interface empties its input in the same turn as the row comes and paints the
// two together.
void buildRow(PersistentIMManager& manager, const QString& text, const QString& accountName, int messageType,
              const std::optional<QJsonObject>& extraInfo, const PersistentIMManager::StoredHandler& onStored = {}) {
  const auto told = [&onStored](bool stored) {
    if (onStored) onStored(stored);
  };
  if (text.trimmed().isEmpty()) return told(false);
  QJsonObject payload = extraInfo.value_or(QJsonObject());
  payload.insert(kMsg, text);  // last, so it wins over an extra key of that name

  const ChatRoomPtr room = roomForPeer(manager, accountName);
  if (!room) return told(false);
  qint64 readToDelete = 0;
  if (messageType != Chat::kTypePin)
    readToDelete = platform::checkedInt64(manager.readToDeleteSecondForReceiver(room)).value_or(0);
  const ChatPtr row = pendingRow(room, messageType, MiscUtil::dictionaryToString(payload), readToDelete);
  if (!storeRow(room, row, messageType != Chat::kTypePin && messageType != kTypeReaction)) {
    DLogWarn("1v1 send: message row not stored for room %lld", *room->chatRoomId());
    return told(false);
  }
  if (messageType != kTypeReaction) MessageHooks::postMessageUpdateNotification(row, 0);
  told(true);
  manager.publishChatToServer(row, room->chatRoomId(), true);
}

}  // namespace

void PersistentIMManager::sendMessage(const QString& text, const QString& accountName) {
  sendMessage(text, accountName, RowPtr(), std::nullopt);
}

// The quote's and the forward's names are looked up on the immediate queue, in call order, so the
// caller's thread (the interface's) never waits for the database.
void PersistentIMManager::sendMessage(const QString& text, const QString& accountName, const RowPtr& quoteChat,
                                      const std::optional<QJsonObject>& customStyleInfo, StoredHandler onStored) {
  immediateQueue_->async([this, text, accountName, quoteChat, customStyleInfo, onStored] {
    buildRow(*this, text, accountName, Chat::kTypeText,
             sendquote::extraOf(sendquote::quoteOf(quoteChat), customStyleInfo), onStored);
  });
}

void PersistentIMManager::sendMessageQuoteInfo(const QString& text, const QString& accountName,
                                               const std::optional<QJsonObject>& quoteInfo,
                                               const std::optional<QJsonObject>& customStyleInfo) {
  sendMessage(text, accountName, Chat::kTypeText, sendquote::extraOf(quoteInfo, customStyleInfo));
}

void PersistentIMManager::sendMessageQuoteInfo(const QString& text, const QString& accountName,
                                               const std::optional<QJsonObject>& quoteInfo,
                                               const std::optional<QJsonObject>& customStyleInfo,
                                               const QString& forwardFrom) {
  immediateQueue_->async([this, text, accountName, quoteInfo, customStyleInfo, forwardFrom] {
    buildRow(*this, text, accountName, Chat::kTypeText,
             sendquote::withForwardFrom(sendquote::extraOf(quoteInfo, customStyleInfo), forwardFrom));
  });
}

void PersistentIMManager::sendMessagePostbackInfo(const QString& text, const QString& accountName,
                                                  const std::optional<QJsonObject>& postbackInfo) {
  if (!postbackInfo) return;
  QJsonObject extra;
  extra.insert(kPostback, *postbackInfo);
  sendMessage(text, accountName, Chat::kTypeText, extra);
}

void PersistentIMManager::sendMessagePinInfo(const QString& text, const QString& accountName,
                                             const std::optional<QJsonObject>& pinInfo) {
  if (!pinInfo) return;
  sendMessage(text, accountName, Chat::kTypePin, pinInfo);
}

void PersistentIMManager::sendMessageFeedbackInfo(const QString& /*text*/, const QString& accountName,
                                                  const std::optional<QJsonObject>& feedbackInfo) {
  if (!feedbackInfo) return;
  const QJsonObject payload = *feedbackInfo;
  immediateQueue_->async([this, accountName, payload] {
    const ChatRoomPtr room = roomForPeer(*this, accountName);
    if (!room) return;
    const ChatPtr row = pendingRow(room, kTypeReaction, MiscUtil::dictionaryToString(payload), 0);
    if (!row->create()) {
      DLogWarn("1v1 send: reaction row not stored for room %lld", *room->chatRoomId());
      return;
    }
    // A reaction is not a message of the conversation: no last message, nothing shown.
    publishChatToServer(row, room->chatRoomId(), true);
  });
}

void PersistentIMManager::sendMessage(const QString& text, const QString& accountName, int messageType,
                                      const std::optional<QJsonObject>& extraInfo) {
  immediateQueue_->async([this, text, accountName, messageType, extraInfo] {
    buildRow(*this, text, accountName, messageType, extraInfo);
  });
}
