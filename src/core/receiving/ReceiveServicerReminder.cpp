// DNMRIMMessageReceiveServicer, process_: reminders set on messages, delivered by the service as
// unencrypted envelopes. No message row is stored: each makes an entry of the in-app notification
// list and a desktop notification for the message it points at.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace {

using foundation::kWireReminder;
using foundation::kWireReminderNoRead;

// For the sender "alice" this gives "user/alice/reminder".
const char* const kReminderKeyFormat = "user/%@/reminder";
const QString kTopic = QStringLiteral("topic");
const QString kMessageId = QStringLiteral("messageId");
const QString kHashContent = QStringLiteral("hash_content");
const QString kMsg = QStringLiteral("msg");
const QString kUserId = QStringLiteral("user_id");
// The two prefixes tell one-to-one topics from group topics, and so which message table is
// searched.
const QString kUserTopicPrefix = QStringLiteral("user");
const QString kGroupTopicPrefix = QStringLiteral("chatroom");

// A null result stands for a key that is missing or holds something other than a string; callers
// test isNull() to drop such a payload.
QString textOf(const QJsonObject& dict, const QString& key) {
  const QJsonValue value = dict.value(key);
  return value.isString() ? value.toString() : QString();
}

// The JSON object of a UTF-8 text; nullopt when it is not one.
std::optional<QJsonObject> objectOf(const QString& text) {
  const QJsonDocument document = MiscUtil::receiveJson(text);
  // Valid JSON that is an array is refused as well.
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

using receiving::reminderListEntry;
using receiving::reminderNotification;

// The conversation a reminder's notification names and opens: the sender's, or, for a reminder
// the account set for itself, the conversation of the message (its own name would open no chat).
QString reminderRoomKey(const Chat& chat, const QString& senderName, const QString& account, database::Connection& db) {
  // Somebody else's reminder keeps the sender as its key, as does a message without a room id.
  if (senderName != account || !chat.chatroomId) return senderName;
  const ChatRoomPtr room = ChatRoom::readByID(std::optional<qint64>(*chat.chatroomId), db);
  const ContactPtr contact = room ? Contact::readByContactDBId(room->contactId, db) : ContactPtr();
  // Falls back to the sender when the room, its contact or the contact's name is missing. If
  // "alice" sets herself a reminder on a message in her room with "bob", the key is "bob".
  return contact && !contact->accountName.isEmpty() ? contact->accountName : senderName;
}

}  // namespace

void DNMRIMMessageReceiveServicer::addRemindOthersKey(const QString& key) {
  // The lock covers both the creation of the list on first use and the duplicate check, so two
  // threads cannot append the same key.
  std::lock_guard lock(cacheMutex_);
  if (!remindOthersArray_) remindOthersArray_ = QStringList();
  if (!remindOthersArray_->contains(key)) remindOthersArray_->append(key);
}

// Checks the payload, adds the list entry, then schedules the desktop notification. The later
// steps depend on the earlier ones, so an entry can exist without a notification but not the other
// way round.
void DNMRIMMessageReceiveServicer::process_ReminderMessage(const QJsonObject& payloadDic, const QString& senderName,
                                                           bool, std::optional<qint64> global_id, qint64,
                                                           std::optional<qint64> server_time, database::Connection& db,
                                                           const QString&) {
  if (payloadDic.isEmpty()) return;
  const QString account = userName();
  // Stands before the first side effect: a reminder from an unexpected sender leaves no key, entry
  // or notification.
  if (!receiving::reminderFromExpectedSender(payloadDic, senderName, account)) return;

  const QString topic = textOf(payloadDic, kTopic);
  // The whole payload, written back to text, becomes the content of the list entry.
  const QString content = MiscUtil::dictionaryToString(payloadDic);
  if (!global_id || !server_time || senderName.isEmpty() || topic.isNull()) return;
  // Milliseconds to seconds with the fraction kept: 1700000000500 becomes 1700000000.5.
  const double time = double(*server_time) / 1000.0;

  // Runs before the check for a repeated reminder, so a second delivery gets here too;
  // addRemindOthersKey ignores a key it already holds.
  if (topic.startsWith(kUserTopicPrefix))
    addRemindOthersKey(platform::stringWithFormat(kReminderKeyFormat, senderName));

  // Fired once, notified once.
  if (!receiving::listReminder(senderName, *global_id, time, content, account, db)) return;

  // From here on only the desktop notification is at stake: without a message id, or a stored
  // message for it, the list entry stands alone.
  const std::optional<qint64> messageId = foundation::integerExistForKey(payloadDic, kMessageId);
  if (!messageId) return;
  if (const ChatPtr chat = Chat::readByGlobalID(*messageId, 1, db)) {
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(
        reminderNotification(reminderRoomKey(*chat, senderName, account, db), kWireReminder, chat->getMessageString(),
                             senderName, *global_id, time, account),
        db);
  }
}

// Unwraps two layers: hash_content is Base64 of a JSON object, whose "msg" is itself JSON text
// holding user_id and topic. A failure in either layer drops the reminder before anything is
// stored.
void DNMRIMMessageReceiveServicer::process_ReminderNoReadMessage(const QJsonObject& payloadDic,
                                                                 std::optional<qint64> globalID, qint64,
                                                                 std::optional<double> time, database::Connection& db,
                                                                 const QString&) {
  if (payloadDic.isEmpty() || !globalID || !time) return;
  const QString hashContent = textOf(payloadDic, kHashContent);
  if (hashContent.isNull()) return;
  // One invalid character rejects the whole text; the default decoding would skip it and return
  // altered bytes.
  const auto decoded = QByteArray::fromBase64Encoding(hashContent.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return;
  const std::optional<QJsonObject> outer = objectOf(QString::fromUtf8(*decoded));
  if (!outer) return;
  const QString msg = textOf(*outer, kMsg);
  if (msg.isNull()) return;
  const std::optional<QJsonObject> inner = objectOf(msg);
  if (!inner) return;
  const QString sender = textOf(*inner, kUserId);
  const QString topic = textOf(*inner, kTopic);
  if (sender.isNull() || topic.isNull()) return;

  // A global id already in the list ends here, so a repeated delivery makes neither a second entry
  // nor a second notification.
  if (receiving::ReceiveNotifications::readByGlobalID(*globalID, db)) return;
  const QString account = userName();
  // The entry keeps the content still encoded, as it arrived.
  receiving::ReceiveNotifications::createNotificaionMessage(
      reminderListEntry(kWireReminderNoRead, sender, *globalID, *time, hashContent, account), db);
  // Posted after the entry is created, so that a reload can find it; the account name goes along
  // as the value.
  platform::NotificationCenter::defaultCenter().post(foundation::kReloadNotificationListNotification,
                                                     QVariant(account));

  // The message id comes from the outer payload, not from the decoded object.
  const std::optional<qint64> messageId = foundation::integerExistForKey(payloadDic, kMessageId);
  if (!messageId) return;
  QString roomKey;
  QString message;
  if (topic.startsWith(kGroupTopicPrefix)) {
    const QStringList parts = topic.split(QLatin1Char('/'));
    bool numeric = false;
    // The group id is the second part of the topic: "chatroom/42" gives 42. For "chatroom" alone
    // or "chatroom/abc", numeric stays false and no notification follows.
    const qint64 groupId = parts.size() > 1 ? parts.at(1).toLongLong(&numeric) : 0;
    if (!numeric) return;
    const GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
    if (!group) return;
    roomKey = group->getServerChatroomFormat();
    // If the message is not stored, its text stays empty and the notification is still scheduled,
    // unlike in process_ReminderMessage, which needs the row.
    if (const GroupChatPtr row = GroupChat::readByGlobalID(*messageId, 1, db)) message = row->getMessageString();
  } else if (topic.startsWith(kUserTopicPrefix)) {
    roomKey = sender;
    if (const ChatPtr row = Chat::readByGlobalID(*messageId, 1, db)) message = row->getMessageString();
  } else {
    // A topic with another prefix keeps its list entry but gets no desktop notification.
    return;
  }
  receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(
      reminderNotification(roomKey, kWireReminderNoRead, message, sender, *globalID, *time, account), db);
}
