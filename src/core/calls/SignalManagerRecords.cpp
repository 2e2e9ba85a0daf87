// SignalManager: the call record of an ended call, the notice of a call from someone who is not
// a friend, the due date of those rows and the two call remote controls.
#include <QJsonValue>

#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/StringUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace calls {

namespace {

constexpr qint64 kPersonRoom = 0;
constexpr int kTypeText = 0;
constexpr int kMsgUpdateNewRow = 0;

// An invalid QDateTime takes the network clock's present time, so a row gets a usable time even
// when the caller has none. The result is in seconds with the milliseconds as the fraction: 1500
// ms becomes 1.5.
double secondsOf(const QDateTime& time) {
  return time.isValid() ? double(time.toMSecsSinceEpoch()) / 1000.0
                        : platform::NetworkClock::sharedNetworkClock().networkDate();
}

// A key that is missing and a key that holds JSON null both count as absent; an empty text or a 0
// still counts as present.
bool present(const QJsonObject& content, const QString& key) {
  const QJsonValue value = content.value(key);
  return !value.isUndefined() && !value.isNull();
}

// A name the service could have given an account: the control's callee is looked up as a
// database of its own, so nothing else may reach it.
bool isAccountName(const QString& name) {
  // Both prechecks answer true for a name they reject, so a name passes only when each of them
  // answers false.
  return !MiscUtil::accountNamePreCheck(name) && !MiscUtil::accountNameLengthPreCheck(name);
}

}  // namespace

// Finds the person room, skips a call already recorded, then stores the row and moves the room's
// last message, all in one queue block, so the duplicate check and the insert work on the same
// connection. The views are told afterwards, outside the block.
void SignalManager::saveCallHistoryWithReasonStatus(int reasonStatus, const QString& accountName, bool isIncomingCall,
                                                    const QDateTime& sendTime, const QString& signalKey,
                                                    int callDuration, int callType, const QString& dbAccountName) {
  DLogInfo("LOG_TRACE: %s type:%d\nSignalkey: %@\nSendTime %@\nDuration:%d", __func__, reasonStatus, signalKey,
           sendTime.toString(Qt::ISODateWithMs), callDuration);
  if (dbAccountName.isEmpty() || accountName.isEmpty()) return;
  // A call may end after its account's database went (signed out, unreadable): nothing to write.
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(dbAccountName);
  if (!queue) {
    DLogWarn("%s: no database for the call's account, no record", __func__);
    return;
  }
  // Stays null on each early return inside the block; the code after it relies on that to notify
  // only for a row that was really stored.
  ChatPtr written;
  queue->inDatabase([&](database::Connection& db) {
    const ContactPtr contact = Contact::readByAccountName(accountName, db);
    // An incoming call leaves a record only when the caller is a friend and not blocked. An
    // outgoing call skips this test, which is why the contact may still be null below.
    if (isIncomingCall && (!contact || !contact->isFriend || contact->isBlock)) return;
    // Without a contact row the peer's name is the given one in lower case; with one, the stored
    // spelling wins, so the room is looked up under the contact's own name.
    const QString peer = contact ? contact->accountName : accountName.toLower();
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, kPersonRoom, db);
    if (!room || !room->chatRoomId()) return;
    // The service's own call history for this call came first: its row stands.
    if (!signalKey.isEmpty() && Chat::getCallHistory(signalKey, db)) return;

    auto chat = std::make_shared<Chat>();
    chat->sender = isIncomingCall ? peer : dbAccountName;
    const bool connected = reasonStatus == kCallHistoryConnected;
    // Only an incoming call that did not connect starts as unread (0). A connected call, or one
    // this account placed, starts as read (1).
    chat->readCount = (connected || !isIncomingCall) ? 1 : 0;
    // The duration becomes the row's text only for a connected call; for other outcomes the text
    // is left unset and sendStatus carries the reason.
    if (connected) chat->setText(foundation::durationClockText(callDuration));
    chat->hashContentKey = signalKey;
    chat->sendStatus = reasonStatus;
    const double time = secondsOf(sendTime);
    chat->time = time;
    chat->tr_time = time;
    chat->server_time = time;
    chat->chatroomId = int(*room->chatRoomId());
    chat->messageType = Chat::kTypeCall;
    chat->show = 1;
    // Call type 1 is kept as 1 and each other value is folded to 0, so the column holds just these
    // two values.
    chat->hash_type = callType == 1 ? 1 : 0;
    chat->dueDate = duedateForReceiver(room);
    // The steps below need a stored row: the call key and the room's last message are written only
    // after the insert succeeded.
    if (!chat->createWithDB(db)) {
      DLogWarn("%@ - %s - the call record could not be stored", texts::kCallTag, __func__);
      return;
    }
    chat->insertRTCCallKeyWithDB(db);
    room->updateLastMessageID(chat, db);
    written = chat;
  });
  // A record written for an account other than the one logged in stays silent, since the
  // notifications concern the account on screen.
  if (written && dbAccountName == LoginManager::instance().loginAccountName()) {
    MessageHooks::postMessageUpdateNotification(written, kMsgUpdateNewRow);
    MessageHooks::postMessageReadUpdate();
  }
}

// Stores a text row from the caller in the caller's person room, then announces it. The room is
// found in one queue block and the row inserted in a second, with the message built between them;
// a null contact, a missing database or a room without an id ends it with nothing stored.
void SignalManager::sendSomeNotYourFriendContactCallYouMessage(const ContactPtr& contact, const QDateTime& sendTime,
                                                               const QString& dbAccountName) {
  if (!contact || dbAccountName.isEmpty()) return;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(dbAccountName);
  if (!queue) return;
  ChatRoomPtr room;
  queue->inDatabase([&](database::Connection& db) {
    room = ChatRoom::getOrCreateChatRoomByAccountName(contact->accountName, kPersonRoom, db);
  });
  if (!room || !room->chatRoomId()) return;

  auto chat = std::make_shared<Chat>();
  chat->sender = contact->accountName;
  const double time = secondsOf(sendTime);
  chat->time = time;
  chat->tr_time = time;
  chat->chatroomId = int(*room->chatRoomId());
  chat->show = 1;
  chat->dueDate = duedateForReceiver(room);
  chat->messageType = kTypeText;
  chat->readCount = 0;
  // The localized text is a format string that receives the contact's searchKey() as its argument,
  // so a translation must keep a matching placeholder.
  chat->setText(platform::stringWithFormat(foundation::localized(texts::kNotFriendCalled), contact->searchKey()));

  bool inserted = false;
  queue->inDatabase([&](database::Connection& db) {
    inserted = chat->createWithDB(db);
    // The room's last message moves only when the row exists; otherwise the room would point at a
    // message that was never stored.
    if (inserted) room->updateLastMessageID(chat, db);
  });
  if (!inserted) return;
  // For the logged-in account the row goes through the same incoming-message push of IMManager;
  // for another account only the read state is refreshed.
  if (dbAccountName == LoginManager::instance().loginAccountName()) {
    IMManager::instance().pushMessageIncommingInQueue(chat);
  } else {
    MessageHooks::postMessageReadUpdate();
  }
}

// Takes the shorter of the default lifetime and the contact's own, counted from the network
// clock's present and not from the time of the call. With a default of 1000, an own value of 300
// gives now + 300 and one of 5000 gives now + 1000.
double SignalManager::duedateForReceiver(const ChatRoomPtr& room) {
  double lifetime = double(InAppSettingManager::getDefaultDeleteMsgCountTime());
  // A missing room, contact or setting all become 0, and 0 means no own lifetime. Without the test
  // below, the minimum would be 0 and the row would be due at once.
  const double own = room && room->ownContact ? double(room->ownContact->msgDeleteTime.value_or(0)) : 0.0;
  if (own != 0) lifetime = std::min(lifetime, own);
  return platform::NetworkClock::sharedNetworkClock().networkDate() + lifetime;
}

// Only checks that the four keys exist and writes no row. A key holding null is enough here,
// unlike in handleNotFriendCallRemoteControl.
bool SignalManager::handleMissCallRemoteControl(const QJsonObject& content) {
  DLogInfo("%@ - %s - %@", texts::kCallTag, __func__, MiscUtil::dictionaryToString(content));
  for (const char* key : {"room_id", "time", "caller", "callee"}) {
    if (!content.contains(QLatin1String(key))) return false;
  }
  return true;
}

// Checks the control, adds the caller as a contact of the callee's database, then hands the
// contact to sendSomeNotYourFriendContactCallYouMessage. False means the control was refused or
// the account has no database; true does not promise that the notice was stored.
bool SignalManager::handleNotFriendCallRemoteControl(const QJsonObject& content, const QString& accountName) {
  DLogInfo("%s", __func__);
  for (const char* key : {"callerName", "callerNickname", "callerId", "calleeName", "time"}) {
    if (!present(content, QLatin1String(key))) return false;
  }
  const QString callee = content.value(QStringLiteral("calleeName")).toString();
  const QString caller = content.value(QStringLiteral("callerName")).toString();
  // The callee names the database written: only the servicer's own account is accepted.
  if (!isAccountName(callee) || callee.toLower() != accountName.toLower() || !isAccountName(caller)) {
    DLogWarn("%@ - %s - control for another account refused", texts::kCallTag, __func__);
    return false;
  }
  const QJsonValue id = content.value(QStringLiteral("callerId"));
  // The id may come as a number or as text, so 42 and "42" give the same user id; other JSON types
  // give none.
  const std::optional<qint64> userId =
      id.isDouble() ? platform::checkedInt64(id)
                    : (id.isString() ? std::optional<qint64>(id.toString().toLongLong()) : std::nullopt);
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) return false;
  ContactPtr contact;
  // The caller is added first and read back in the same block, because the notice needs the stored
  // contact. If the read finds nothing, contact stays null and the notice is skipped.
  queue->inDatabase([&](database::Connection& db) {
    Contact::autoAddContact(caller, userId, content.value(QStringLiteral("callerNickname")).toString(),
                            QStringLiteral(""), QStringLiteral(""), db);
    contact = Contact::readByAccountName(caller.toLower(), db);
  });
  const QJsonValue time = content.value(QStringLiteral("time"));
  // The time is in milliseconds, as text or number: "1700000000500" ends up as 1700000000.5
  // seconds in the row.
  const qint64 ms = time.isString() ? time.toString().toLongLong() : platform::checkedInt64(time).value_or(0);
  sendSomeNotYourFriendContactCallYouMessage(contact, QDateTime::fromMSecsSinceEpoch(ms), accountName);
  return true;
}

}  // namespace calls
