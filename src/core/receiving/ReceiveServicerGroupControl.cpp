// DNMRIMMessageReceiveServicer, processGroup_: deletes for everyone, edits, reminders and system
// notices of groups. All run inside the account's unit of work on the handle passed in. A member
// changes only its own messages; an admin delete by a member holding a position removes anyone's.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/DeletedMessage.h"
#include "core/database/records/RecordSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/receiving/ReceiveServicerGroupEnvelope.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

using foundation::integerExistForKey;
using foundation::stringExistForKey;
using receiving::idArg;

using foundation::kNotificationListDeleted;
using foundation::kWireReminder;

constexpr int kDefaultEditHashType = 6;
// Handled before checkAnnounceCanSave is asked, so a notice of this type starts a reload of the
// group's data and is not stored as a row.
constexpr qint64 kReloadGroupNotice = 59;

constexpr const char* kMissingDataLog = "crash report -- %s -- json missing data: %@";
constexpr const char* kNotAllowedLog = "%s -- %@ may not delete message %@ of %@ -- skip";
constexpr const char* kAnnounceExistLog = "Group announce exist";
constexpr const char* kInvalidTypeLog = "%s invalid type %@";
constexpr const char* kNoRetainedLog = "%s no retained-message servicer for %@";
// With group id 42 the key is "chatroom/42/reminder".
constexpr const char* kReminderKeyFormat = "chatroom/%@/reminder";

// The placeholders are bound by position in writeEdit, so a column added or moved here needs the
// same change in its value list. Sender, time and global id are not among the columns and keep
// their stored values.
const char kUpdateEditSQL[] =
    "UPDATE GroupMessage SET msg = ?, show = ?, hash_type = ?, hash_id = ?, hash_content_key = ?, edited = ?, "
    "send_time = ?, status = ? WHERE id = ?";

// An edited row holds its ciphertext in this wrapper until the decoding replaces it.
QString encryptedText(const QString& hashContent) {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}});
}

// The text of a row removed by an admin: the views show the admin's notice in its place.
QString adminNoticeText() {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("isAdminDelete"), 1}});
}

// A flag as a boolean: true, or a number other than 0.
bool flagOf(const QJsonObject& object, const QString& key) {
  // An absent key counts as 0, so a payload without the flag is an ordinary delete. Both true and
  // 1 give true.
  const QJsonValue value = object.value(key);
  if (value.isBool()) return value.toBool();
  return integerExistForKey(object, key).value_or(0) != 0;
}

// The envelope's key names (never its values) for a log line.
QString keyNames(const QJsonObject& envelope) {
  return envelope.keys().join(QLatin1Char(','));
}

bool writeEdit(const GroupChat& row, database::Connection& db) {
  // The update finds its row by this id. A row without one is reported as a failure, which makes
  // the caller return false.
  if (!row.chatId()) return false;
  return db.executeUpdate(
      QString::fromLatin1(kUpdateEditSQL),
      {records::bindValue(row.text()), records::bindValue(row.show), records::bindValue(row.hash_type),
       records::bindValue(row.hash_id), records::bindValue(row.hashContentKey), records::bindValue(row.edited),
       records::bindValue(row.send_time), records::bindValue(row.sendStatus), records::bindValue(row.chatId())});
}

// Who may remove a member's message: its sender, or an admin delete by a member with a position.
struct DeletePermission {
  QString deleter;
  bool adminDelete = false;
  // Filled only for admin deletes, and null when the group is not stored. In both cases allows()
  // falls back to the sender's own messages.
  GroupInfoPtr group;

  bool allows(const QString& author) const {
    // The null check matters because Qt treats a null and an empty string as equal: a row without
    // a sender must not match by accident. For a message of "bob", a delete by "alice" passes only
    // with adminDelete set and "alice" an admin of the group.
    if (!author.isNull() && author == deleter) return true;
    return adminDelete && group && group->isAdmin(deleter);
  }
};

constexpr const char* kDeleteOperation = "processGroup_processDeleteMessageWithGroupID";

// 3a: a photo of a room album is hidden (or shows the admin's notice).
void deleteAlbumPhoto(const AlbumMediaPtr& media, qint64 globalId, const DeletePermission& permission, bool uiUpdate,
                      database::Connection& db) {
  // A refusal is only logged. The caller gets no result and goes on with the stored message of the
  // same id, which has its own check.
  if (!permission.allows(media->sender)) {
    DLogWarn(kNotAllowedLog, kDeleteOperation, permission.deleter, globalId, media->sender);
    return;
  }
  media->hideNoNotifyWithDB(db);
  if (permission.adminDelete) {
    // Set after the hide, so that the row ends up visible with the notice text. The other order
    // would hide the notice as well.
    media->show = 1;
    media->setText(adminNoticeText());
    media->updateTextAndShowWithDB(db);
  }
  if (uiUpdate) MessageHooks::pushMessageNeedUpdateInQueue(media);
  MessageHooks::postMessageReadUpdate();
}

// 3b: a stored message becomes a deletion mark.
void deleteStoredMessage(const GroupChatPtr& row, qint64 globalId, const DeletePermission& permission, bool showMark,
                         bool uiUpdate, database::Connection& db) {
  // The refused row stays untouched, and the delete still counts as handled, so it does not hold
  // up the rest of the page.
  if (!permission.allows(row->sender)) {
    DLogWarn(kNotAllowedLog, kDeleteOperation, permission.deleter, globalId, row->sender);
    return;
  }
  // With showMark set, the row keeps the visibility it had: a row that was already hidden does not
  // come back as a mark.
  if (!showMark) row->show = 0;
  row->clearWithDB(db);
  if (permission.adminDelete) {
    // Must follow clearWithDB, so that the notice is what the update below writes. It also
    // overrides showMark: an admin's notice is visible even where deletion marks are turned off.
    row->show = 1;
    row->setText(adminNoticeText());
  }
  // Ordinary and admin deletes get the same type, as do the rows of deletionMark. Whether anything
  // is seen depends on show and the text.
  row->messageType = GroupChat::kTypeHidden;
  row->updateMsgTypeAndTextAndShowWithDB(db);
  if (uiUpdate) MessageHooks::pushMessageNeedUpdateInQueue(row);
  MessageHooks::postMessageReadUpdate();
}

// 3c: the mark of a message not stored yet; it names the deleter and keeps the message from being
// shown when it arrives, if the deleter may remove it then (checked by the content processing).
GroupChatPtr deletionMark(const QJsonObject& item, qint64 groupId, const DeletePermission& permission, bool showMark) {
  const std::optional<qint64> globalId = integerExistForKey(item, QStringLiteral("global_id"));
  const std::optional<double> time = receiving::secondsForKey(item, QStringLiteral("time"));
  auto mark = std::make_shared<GroupChat>();
  // The author is not known at this point, so the field holds the deleter. Code that reads a mark
  // must not take its sender for the author of the message.
  mark->sender = permission.deleter;
  mark->sendStatus = 1;
  mark->tr_id = integerExistForKey(item, QStringLiteral("id"));
  // All four times come from the item, in seconds, and not from the delivery of the delete. If the
  // item has no time, all four stay empty.
  mark->time = time;
  mark->tr_time = time;
  mark->send_time = time;
  mark->server_time = time;
  mark->setGroupID(static_cast<int>(groupId));
  mark->show = showMark ? 1 : 0;
  mark->setText(QStringLiteral(""));
  if (permission.adminDelete) {
    // Overrides the showMark choice above, as in deleteStoredMessage, so an admin delete looks the
    // same whether the message or its delete came first.
    mark->show = 1;
    mark->setText(adminNoticeText());
  }
  mark->readCount = 0;
  mark->hash_type = 0;
  mark->hashContentKey = QStringLiteral("");
  mark->hash_id = 0;
  const std::optional<qint64> msgFrom = integerExistForKey(item, QStringLiteral("msg_from"));
  mark->fromDevice = platform::checkedInt32(msgFrom);
  mark->fromUUID = QStringLiteral("");
  mark->readToDeleteTime = 0;
  mark->playStatus = 1;
  // This id lets a later lookup by global id find the mark, so a second delete of the same message
  // updates this row instead of adding another.
  mark->global_id = globalId;
  mark->messageType = GroupChat::kTypeHidden;
  return mark;
}

}  // namespace

// A list of the notice types that become rows in the chat. A missing type or one not listed is
// refused, and the caller then logs it and drops the notice. For example, 57 and 58 are stored,
// while 60 is not.
bool DNMRIMMessageReceiveServicer::checkAnnounceCanSave(std::optional<qint64> type) {
  if (!type) return false;
  switch (*type) {
    case 11:
    case 12:
    case 13:
    case 17:
    case 18:
    case 26:
    case 27:
    case 28:
    case 29:
    case 37:
    case 57:
    case 58:
    case 70:
    case 91:
    case 92:
    case 93:
    case 94:
    case 96:
    case 600:
      return true;
    default:
      return false;
  }
}

// The result tells the page loop whether it may go on. False is returned only when a deletion mark
// could not be stored; malformed input and refused deletes return true, because they would fare no
// better on another delivery.
bool DNMRIMMessageReceiveServicer::processGroup_processDeleteMessageWithGroupID(qint64 groupId, const QString&,
                                                                                const QJsonObject& payloadDic,
                                                                                const QString& senderName, bool,
                                                                                std::optional<qint64> server_time,
                                                                                database::Connection& db) {
  // 1
  const QJsonDocument document =
      MiscUtil::receiveJsonObject(stringExistForKey(payloadDic, QStringLiteral("delete_msgs")));
  if (!document.isArray() || senderName.isEmpty() || payloadDic.isEmpty()) {
    DLogInfo(kMissingDataLog, kDeleteOperation, keyNames(payloadDic));
  }
  if (!document.isArray() || senderName.isEmpty()) return true;
  const QJsonArray items = document.array();

  // 2
  DeletePermission permission;
  permission.deleter = senderName;
  permission.adminDelete = flagOf(payloadDic, QStringLiteral("isAdminDelete"));
  // Read afresh: the cached group may predate a change of positions.
  if (permission.adminDelete) permission.group = GroupInfo::readByGroupID(groupId, db);
  // Read once before the loop, so that one delete message treats all its items alike even if the
  // setting changes meanwhile.
  const bool showMark = FeatureControl::instance().showDeleteMsg();
  const bool uiUpdate = needUIUpdate();

  // 3
  for (const QJsonValue& value : items) {
    // A malformed entry is skipped by itself; the entries after it are still processed.
    if (!value.isObject()) continue;
    const QJsonObject item = value.toObject();
    const std::optional<qint64> globalId = integerExistForKey(item, QStringLiteral("global_id"));

    // There is no continue here: the same global id can belong to both an album photo and a chat
    // row. A photo without a chat row also gets a deletion mark below.
    if (const AlbumMediaPtr media = globalId ? AlbumMedia::readByGlobalId(*globalId, std::nullopt, db) : nullptr) {
      deleteAlbumPhoto(media, *globalId, permission, uiUpdate, db);
    }
    if (const GroupChatPtr row = globalId ? GroupChat::readByGlobalID(*globalId, std::nullopt, db) : nullptr) {
      deleteStoredMessage(row, *globalId, permission, showMark, uiUpdate, db);
      // Also reached when the delete was refused. A message that is already stored therefore never
      // gets a mark beside it.
      continue;
    }
    // Without its mark the message would be shown when it arrives.
    if (!deletionMark(item, groupId, permission, showMark)->createWithDB(db)) {
      DLogWarn("%s -- deletion mark of %@ not stored", kDeleteOperation, idArg(globalId));
      return false;
    }
  }

  // 4: the in-app notification list, for deletes of other accounts.
  if (items.isEmpty() || senderName == LoginManager::instance().loginAccountName() || !items.first().isObject()) {
    return true;
  }
  receiving::NotificationListEntry entry;
  entry.type = kNotificationListDeleted;
  entry.sender = senderName;
  // The entry stands for the whole delete message and not for one item, so it names no single
  // message; the number of items is passed separately.
  entry.globalId = 0;
  entry.groupId = groupId;
  // Server times are in milliseconds, the entry in seconds: 1700000000500 becomes 1700000000.5.
  if (server_time) entry.time = static_cast<double>(*server_time) / 1000.0;
  entry.dbAccountName = userName();
  receiving::listDeletedMessages(entry, items.size(), db);
  return true;
}

// A stored message goes back to its encrypted state with the new ciphertext and is decoded again;
// one not stored yet is created from the edit alone. False means a database write failed and stops
// the page.
bool DNMRIMMessageReceiveServicer::processGroup_processEditMessageWithGroupID(
    qint64 groupId, const QString& accountOwner, const QJsonObject& payloadDic, const QString& senderName, bool selfMsg,
    std::optional<qint64>, std::optional<qint64> topicSequenceId, std::optional<qint64> server_time,
    database::Connection& db) {
  static const char* const kOperation = "processGroup_processEditMessageWithGroupID";
  // 1
  const receiving::GroupEnvelope envelope = receiving::GroupEnvelope::read(payloadDic);
  const double time = envelope.time.value_or(0.0);
  // The id of the message being edited. The edit's own global id arrives as an unnamed parameter
  // and is not used.
  const std::optional<qint64> editGlobalId = integerExistForKey(payloadDic, QStringLiteral("edit_global_id"));
  const std::optional<double> editTime =
      server_time ? std::optional<double>(static_cast<double>(*server_time) / 1000.0) : std::nullopt;
  const bool own = receiving::isOwnGroupMessage(accountOwner, senderName, selfMsg);

  // 2 to 4: the message is stored.
  if (const GroupChatPtr row = editGlobalId ? GroupChat::readByGlobalID(*editGlobalId, std::nullopt, db) : nullptr) {
    // A rejected edit leaves the row as it is and counts as handled.
    if (!receiving::editReplaces(*row, kOperation, idArg(envelope.trId), senderName, *editGlobalId, editTime))
      return true;
    row->setText(encryptedText(envelope.hashContent));
    row->hashContentKey = envelope.hashContentKey;
    row->hash_id = envelope.hashId;
    // Together with the not-decoded status below, this keeps the row out of view until decoding
    // has produced the new text.
    row->show = 0;
    row->send_time = editTime;
    // The default applies only when the envelope names no hash type.
    row->hash_type = static_cast<int>(envelope.hashType.value_or(kDefaultEditHashType));
    row->edited = 1;
    row->sendStatus = foundation::kSendStatusNotDecoded;
    // The encrypted state is written before decoding starts, so the edit is kept in the database
    // even if it cannot be decoded yet.
    if (!writeEdit(*row, db)) {
      DLogWarn("%s -- edit of %@ not stored", kOperation, *editGlobalId);
      return false;
    }
    // The flag is false for a row that already existed and true for the newly created one at the
    // end of this method.
    decode_decodeGroupChat(row, false, db);
    return true;
  }

  // 5: not stored (yet); a message deleted for everyone stays deleted.
  if (editGlobalId && DeletedMessage::loadByGlobalID(*editGlobalId, db)) return true;

  const GroupChatPtr row =
      receiving::encryptedGroupRow(envelope, groupId, senderName, time, 0, editTime,
                                   processGroupMessage_duedateWithMessage(payloadDic, server_time, groupId, db));
  row->setText(receiving::encryptedText(envelope.hashContent));
  row->edited = 1;
  if (editGlobalId) {
    // The row takes the edited message's id, so that later edits and deletes of that message find
    // it.
    row->global_id = editGlobalId;
    row->topicSequenceId = topicSequenceId;
  }
  // The earlier of the two times wins: an envelope time of 1000.0 and an edit time of 1060.5 give
  // 1000.0. Without a server time, the value set by encryptedGroupRow stays.
  if (editTime) row->server_time = std::min(time, *editTime);
  row->messageType = GroupChat::kTypeText;
  // The account's own message counts as read from the start.
  row->readCount = own ? 1 : 0;
  if (!row->createWithDB(db)) {
    DLogWarn("%s -- edited message %@ not stored", kOperation, idArg(editGlobalId));
    return false;
  }
  decode_decodeGroupChat(row, true, db);
  return true;
}

// Returns nothing, so unlike deletes and edits a reminder cannot stop the page. Each check that
// fails simply ends the processing.
void DNMRIMMessageReceiveServicer::processGroup_processReminderMessageWithGroupID(
    qint64, const QString&, const QJsonObject& payloadDic, const QString& senderName, bool,
    std::optional<qint64> global_id, std::optional<qint64>, std::optional<qint64> server_time,
    database::Connection& db) {
  // 1
  if (payloadDic.isEmpty()) return;
  const QString account = userName();
  if (!receiving::reminderFromExpectedSender(payloadDic, senderName, account)) return;

  // 2, 3
  const QString topic = stringExistForKey(payloadDic, QStringLiteral("topic"));
  // The whole payload, and not just its text, is kept as the content of the list entry.
  const QString content = MiscUtil::dictionaryToString(payloadDic);
  if (senderName.isEmpty() || topic.isNull() || !global_id || !server_time) return;
  const double time = static_cast<double>(*server_time) / 1000.0;

  // 4
  std::optional<qint64> topicGroupId;
  // The group comes from the payload's topic, not from the record's group id. "chatroom/42" gives
  // 42; "chatroom" or "chatroom/abc" gives no group, and the reminder is then listed without a
  // notification.
  if (topic.startsWith(QLatin1String("chatroom"))) {
    const QStringList parts = topic.split(QLatin1Char('/'));
    bool numeric = false;
    const qint64 id = parts.size() > 1 ? parts.at(1).toLongLong(&numeric) : 0;
    if (numeric) {
      topicGroupId = id;
      // Added before the duplicate check below, so a repeated delivery adds the key too.
      addRemindOthersKey(platform::stringWithFormat(kReminderKeyFormat, id));
    }
  }

  // 5; a delivery already listed is not notified again.
  if (!receiving::listReminder(senderName, *global_id, time, content, account, db)) return;

  // 6
  const std::optional<qint64> messageId = integerExistForKey(payloadDic, QStringLiteral("messageId"));
  // Without a message or a group to point to, the reminder stays in the list but raises no
  // notification.
  if (!messageId || !topicGroupId) return;
  const GroupInfoPtr group = GroupInfo::readByGroupID(topicGroupId, db);
  if (!group) return;
  QString message;
  // If the message is not found the text stays empty, and the notification is scheduled all the
  // same.
  if (const GroupChatPtr row = GroupChat::readByGlobalID(*messageId, 1, db)) message = row->getMessageString();
  receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(
      receiving::reminderNotification(group->getServerChatroomFormat(), kWireReminder, message, senderName, *global_id,
                                      time, account),
      db);
}

bool DNMRIMMessageReceiveServicer::processGroupMessage_processGroupAnnounceMessage(
    qint64 groupId, const QString&, const QJsonObject& payloadDic, std::optional<qint64> global_id,
    std::optional<qint64> topicSequenceId, std::optional<qint64> server_time, database::Connection& db) {
  static const char* const kOperation = "processGroupMessage_processGroupAnnounceMessage";
  // 1
  const QJsonObject content =
      foundation::dictionaryExistForKey(payloadDic, QStringLiteral("content")).value_or(QJsonObject());
  // Missing content was replaced by an empty object, so the type is empty here. It then equals no
  // known type and ends at the log line of step 5.
  const std::optional<qint64> noticeType = integerExistForKey(content, QStringLiteral("type"));

  // 2
  const GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
  if (!group) return true;

  // 3: the group's data changed on the service.
  if (noticeType == kReloadGroupNotice) {
    const auto retained = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
        DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(userName()));
    // Null when there is no servicer for the account or when it does not offer this interface. The
    // reload is then skipped, and the notice still counts as handled.
    if (retained) {
      retained->getChatRoomInfoAndUpdateByObject(group);
    } else {
      DLogDebug(kNoRetainedLog, kOperation, userName());
    }
    return true;
  }

  // 4
  if (checkAnnounceCanSave(noticeType)) {
    // Stops a repeated delivery from adding the notice twice. A notice without a global id cannot
    // be checked and is stored each time.
    if (global_id && GroupChat::readByGlobalID(*global_id, 1, db)) {
      DLogInfo(kAnnounceExistLog);
      return true;
    }
    auto row = std::make_shared<GroupChat>();
    row->setGroupID(static_cast<int>(groupId));
    row->setText(MiscUtil::dictionaryToString(content));
    row->sender = QStringLiteral("system");
    if (global_id) row->global_id = global_id;
    if (server_time) {
      row->server_time = static_cast<double>(*server_time) / 1000.0;
      row->time = row->server_time;
    }
    row->show = 1;
    row->messageType = GroupChat::kTypeAnnouncement;
    row->topicSequenceId = topicSequenceId;
    // For announcement rows this field carries the notice type instead of a sending state. The
    // dereference holds because checkAnnounceCanSave refuses an empty type.
    row->sendStatus = static_cast<int>(*noticeType);
    const QString actor = stringExistForKey(content, QStringLiteral("actor"));
    // A notice about the account's own action counts as read. The null check keeps a notice
    // without an actor from matching an empty account name.
    row->readCount = !actor.isNull() && actor == userName() ? 1 : 0;
    if (!row->createWithDB(db)) {
      DLogWarn("%s -- notice %@ not stored", kOperation, idArg(global_id));
      return false;
    }
    // Done only after the row was created, so the group never points to a notice that failed to be
    // stored.
    group->updateLastMessageID(row, db);
    return true;
  }

  // 5
  DLogInfo(kInvalidTypeLog, kOperation, idArg(noticeType));
  // An unsupported type returns true, so that it does not block the records behind it.
  return true;
}
