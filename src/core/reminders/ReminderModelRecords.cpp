// The reminder model's records: the stored message a reminder points to, its conversation (from
// the message, or from the reminder's topic once the message is gone), its text, the reminding
// times, and the avatars of the conversations.
#include <QDateTime>
#include <QJsonDocument>
#include <mutex>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/reminders/ReminderModel.h"
#include "core/reminders/ReminderRecord.h"
#include "core/retained/RetainedAvatar.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace rr = reminderrecord;

namespace {

// Guards the slot behind namedImageLoader(): setNamedImageLoader() assigns under it and
// getAvatarImage() copies under it. As a function-local static it is built on first use, whatever
// the start-up order of the other files.
std::mutex& loaderMutex() {
  static std::mutex m;
  return m;
}

// Hands out the one process-wide slot by reference and takes no lock itself, so the caller has to
// hold loaderMutex() for as long as it uses the reference. The slot is empty until a loader is
// set.
ReminderModel::NamedImageLoader& namedImageLoader() {
  static ReminderModel::NamedImageLoader loader;
  return loader;
}

// Takes seconds, while reminders carry milliseconds, so callers divide by 1000 first. The text is
// in local time and stops at the minute: 0 and 59 give the same text.
QString dateText(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(rr::kDateFormat);
}

// A missing text stays an empty one: a record never lacks an entry.
QString textOrEmpty(const QString& text) {
  // Only a null string is replaced; callers can therefore pass QString() for a value they do not
  // have.
  return text.isNull() ? QStringLiteral("") : text;
}

// The conversation of a one-to-one room.
void putRoom(ReminderModel::Record& record, const ChatRoomPtr& room) {
  // No room and a room without a contact end the same way: a null contact, three empty texts and a
  // record that still has its four conversation entries.
  const ContactPtr contact = room ? room->ownContact : nullptr;
  record.insert(rr::kChatRoom, textOrEmpty(contact ? contact->accountName : QString()));
  record.insert(rr::kPhotoKey, textOrEmpty(contact ? contact->photoKey : QString()));
  record.insert(rr::kDisplayName, textOrEmpty(contact ? contact->searchKey() : QString()));
  record.insert(rr::kIsGroup, false);
}

// The conversation of a group: its id is known even when the group is not stored.
void putGroup(ReminderModel::Record& record, qint64 groupId, const GroupInfoPtr& group) {
  // Groups and persons share this key, so a reader needs kIsGroup to tell group 42, stored as
  // "42", from an account name.
  record.insert(rr::kChatRoom, QString::number(groupId));
  record.insert(rr::kPhotoKey, textOrEmpty(group ? group->photoKey : QString()));
  record.insert(rr::kDisplayName, textOrEmpty(group ? group->groupName : QString()));
  record.insert(rr::kIsGroup, true);
}

// The block writes to a local captured by reference, so inDatabase has to finish it before
// returning. The result stays null without an id or without a pool.
ChatRoomPtr readRoom(std::optional<int> roomId, const QString& account) {
  ChatRoomPtr room;
  if (!roomId) return room;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
    pool->inDatabase([&](database::Connection& db) { room = ChatRoom::readByID(*roomId, db); });
  return room;
}

GroupInfoPtr readGroup(qint64 groupId, const QString& account) {
  GroupInfoPtr group;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
    pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
  return group;
}

// The conversation of a stored message.
void putConversationOf(ReminderModel::Record& record, const std::shared_ptr<MessageProtocol>& message,
                       const QString& account) {
  if (message->isGroup()) {
    // For a group message chatroomId is the group's id, in the other branch the id of a room row.
    // A missing one becomes 0 here, and the record then carries "0".
    const qint64 groupId = message->chatroomId.value_or(0);
    putGroup(record, groupId, readGroup(groupId, account));
  } else {
    putRoom(record, readRoom(message->chatroomId, account));
  }
}

// The room of a person named by a topic, made when missing; the hideout's own contact is made
// under its reserved name. Runs on the account's write queue.
ChatRoomPtr roomOfPerson(const QString& peer, bool secretBase, const QString& account) {
  // The write queue is used instead of the read-only pool because both the contact and the room
  // may have to be inserted.
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return nullptr;
  ChatRoomPtr room;
  queue->inDatabase([&](database::Connection& db) {
    if (secretBase) {
      // The two arguments fill the format in order: account "anna" gives "#secretbase_anna". The
      // leading "#" is what getAvatarImage() later recognises. The peer is not used in this
      // branch.
      const QString name = platform::stringWithFormat(rr::kSecretBaseContactFormat, "#", account);
      if (!Contact::readByAccountName(name, db)) {
        Contact contact;
        contact.accountName = name;
        // This leaves only the block; room is still null, so the caller drops the entry.
        if (!contact.createWithDB(db)) return;
      }
      room = ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db);
    } else {
      // The result is not examined: the room alone decides whether the caller gets a conversation.
      Contact::autoAddContact(peer, std::nullopt, db);
      room = ChatRoom::getOrCreateChatRoomByAccountName(peer, 0, db);
    }
  });
  return room;
}

// The conversation a topic names, for a reminder whose message is gone; false drops the entry.
bool putConversationOfTopic(ReminderModel::Record& record, const QString& topic, const QString& account) {
  const QStringList parts = topic.split(QLatin1Char('/'));
  if (topic.startsWith(QLatin1String("chatroom"))) {
    // "chatroom/42/x" has three parts and names group 42; "chatroom/42" has two and is dropped.
    if (parts.size() < 3) return false;
    bool numeric = false;
    const qint64 groupId = parts.at(1).toLongLong(&numeric);
    // toLongLong answers 0 for text that is no number or does not fit; without this check such a
    // topic would become group 0.
    if (!numeric) return false;
    putGroup(record, groupId, readGroup(groupId, account));
    return true;
  }
  if (topic.startsWith(QLatin1String("user"))) {
    // "user/bob/x" gives "bob"; "user" and "user//x" give an empty peer and are dropped.
    const QString peer = parts.size() > 1 ? parts.at(1) : QString();
    if (peer.isEmpty()) return false;
    const bool secretBase = topic.endsWith(QLatin1String("SecretBase"));
    // A reminder in the account's own box names no conversation.
    if (!secretBase && peer == account) return false;
    const ChatRoomPtr room = roomOfPerson(peer, secretBase, account);
    // A person needs a room, unlike a group, whose id is enough to keep the entry.
    if (!room) return false;
    putRoom(record, room);
    return true;
  }
  return false;
}

}  // namespace

void ReminderModel::setNamedImageLoader(NamedImageLoader loader) {
  std::lock_guard lock(loaderMutex());
  namedImageLoader() = std::move(loader);
}

// Makes the text and image entries, to which recordForReminder() adds the rest. The thumbnail path
// is taken whatever the type, and a type without a case gets an empty text.
QJsonObject ReminderModel::messageContent(int msgType, const QJsonObject& mediaInfo) {
  QString text;
  switch (msgType) {
    case foundation::kTypeText:
      text = mediaInfo.value(QStringLiteral("msg")).toString();
      break;
    case foundation::kTypeVoice:
      text = foundation::localized(rr::kVoiceKey);
      break;
    case foundation::kTypeVideo:
      text = foundation::localized(rr::kVideoKey);
      break;
    case foundation::kTypeFile:
      text = foundation::localized(rr::kFileKey);
      break;
    case foundation::kTypeContactCard:
      text = foundation::localized(rr::kContactCardKey);
      break;
    default:
      break;
  }
  return {{rr::kText, textOrEmpty(text)},
          {rr::kImageKey, textOrEmpty(mediaInfo.value(QStringLiteral("thumb_path")).toString())}};
}

// Searches one-to-one messages, group messages and album media in that order; the first hit wins.
// Null means that none matched or that no database handle was available.
std::shared_ptr<MessageProtocol> ReminderModel::getMessageChatObject(qint64 globalId) {
  const QString account = LoginManager::instance().loginAccountName();
  std::shared_ptr<MessageProtocol> found;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
    pool->inDatabase([&](database::Connection& db) {
      found = Chat::readByGlobalID(globalId, 1, db);
      if (!found) found = GroupChat::readByGlobalID(globalId, 1, db);
    });
  }
  if (found) return found;
  // The write queue is entered only after the pool's block has ended, so the two are never nested,
  // and only when the first two lookups found nothing.
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
    queue->inDatabase([&](database::Connection& db) { found = AlbumMedia::readByGlobalId(globalId, 1, db); });
  return found;
}

// An empty record means the reminder is to be left out. A message id that is not a usable integer
// is treated like a removed message, so the topic decides.
ReminderModel::Record ReminderModel::recordForReminder(const QJsonObject& reminder) {
  const QString account = LoginManager::instance().loginAccountName();
  const QJsonValue messageValue = reminder.value(QStringLiteral("messageId"));
  const std::optional<qint64> messageId = platform::checkedInt64(messageValue);
  const qint64 createTime = platform::checkedInt64(reminder.value(QStringLiteral("createTime"))).value_or(0);
  const qint64 every = platform::checkedInt64(reminder.value(QStringLiteral("every"))).value_or(0);
  const qint64 limit = platform::checkedInt64(reminder.value(QStringLiteral("limit"))).value_or(0);

  const std::shared_ptr<MessageProtocol> message = messageId ? getMessageChatObject(*messageId) : nullptr;
  Record record;
  if (message) {
    const QJsonObject payload = MiscUtil::receiveJson(message->text()).object();
    // This assignment replaces the whole record, so it has to come before every insert.
    record = messageContent(message->messageType.value_or(-1), payload);
    putConversationOf(record, message, account);
  } else {
    record.insert(rr::kIsDelete, true);
    record.insert(rr::kText, foundation::localized(rr::kMessageRemovedKey));
    // Returning an empty record also discards the two entries just inserted.
    if (!putConversationOfTopic(record, reminder.value(QStringLiteral("topic")).toString(), account)) return {};
  }
  // Going through QVariant accepts an id sent as text or as a number: "17" and 17 both give "17",
  // while QJsonValue::toString() would give nothing for the number.
  record.insert(rr::kUUID, textOrEmpty(reminder.value(QStringLiteral("id")).toVariant().toString()));
  // An id that could not be read as an integer is passed on as it arrived.
  record.insert(rr::kMessageID, messageId ? QJsonValue(*messageId) : messageValue);
  record.insert(rr::kCreateTime, dateText(createTime / 1000));
  record.insert(rr::kCreateTimeNumber, QJsonValue(createTime));
  // All three values are in milliseconds until the division. Created at 1700000000000, every
  // 3600000 and limit 3 give 1700010800 seconds, three hours after creation.
  record.insert(rr::kEndTime, dateText((limit * every + createTime) / 1000));
  record.insert(rr::kRemindSelf, reminder.value(QStringLiteral("self")));
  // Integer division drops the rest: 3600000 gives 60 and 90000 gives 1.
  record.insert(rr::kDuration, QJsonValue(every / 60000));
  return record;
}

// An empty account name ends here without calling the completion. For names with a leading "#" the
// photo key and the size play no part.
void ReminderModel::getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                                   ImageCompletion completion) {
  if (accountName.isEmpty()) return;
  if (accountName.startsWith(QLatin1Char('#'))) {
    NamedImageLoader loader;
    {
      std::lock_guard lock(loaderMutex());
      // The loader is copied under the lock and called after it, so a slow loader holds nobody up
      // and may itself call setNamedImageLoader().
      loader = namedImageLoader();
    }
    const QImage image = loader ? loader(QString::fromLatin1(rr::kSecretBaseImage)) : QImage();
    // The completion goes through the main queue even when the caller is already on it. Without a
    // loader it receives a null image.
    if (completion) platform::DispatchQueue::main()->async([completion, image] { completion(image); });
    return;
  }
  retained::loadUserAvatar(accountName, photoKey, viewSize, std::move(completion));
}

void ReminderModel::getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize,
                                  const QString& groupName, ImageCompletion completion) {
  // The loader may answer a cached picture on a background queue: hand it to the main queue.
  filetransfer::AvatarLoader::instance().getGroupImage(
      groupId, photoKey, viewSize, groupName, [completion](const QImage& image) {
        // Without a completion the picture is still requested; only the answer is dropped.
        if (!completion) return;
        platform::DispatchQueue::main()->async([completion, image] { completion(image); });
      });
}
