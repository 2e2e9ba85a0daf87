// DNMRIMMessageReceiveServicer, decodeSuccess_: reactions. A reaction arrives as a hidden row of
// kind 200; it becomes a reaction record, the summary of the message reacted to is rebuilt from
// all stored records, and the carrier row goes. Runs inside the account's unit of work.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>
#include <cmath>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/BVIMMessageReceiveServicerEmojiInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "platform/Numbers.h"

namespace {

constexpr int kFeedbackTypeEmoji = 1;
constexpr int kFeedbackValueWithdrawn = 4;

using foundation::kNotificationListReaction;

const QString kFeedbackType = QStringLiteral("feedback_type");
const QString kFeedbackGlobalId = QStringLiteral("feedback_global_id");
const QString kFeedbackComment = QStringLiteral("feedback_comment");
const QString kFeedbackValue = QStringLiteral("feedback_value");

std::optional<qint64> numberOf(const QJsonValue& value) {
  if (value.isDouble() || value.isString()) return platform::checkedInt64(value);
  return std::nullopt;
}

// The stored summary of a message reacted to, for the classes that carry one.
bool updateSummary(const std::shared_ptr<MessageProtocol>& target, database::Connection& db) {
  if (const auto chat = std::dynamic_pointer_cast<Chat>(target)) return chat->updateFeedbackRecordWithDB(db);
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(target)) return group->updateFeedbackRecordWithDB(db);
  if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(target)) return media->updateFeedbackRecordWithDB(db);
  return false;
}

// The message reacted to, among shown rows: of the carrier's class, else a photo of an album.
std::shared_ptr<MessageProtocol> reactedMessage(std::optional<qint64> reactedGlobalId, bool groupReaction,
                                                database::Connection& db) {
  std::shared_ptr<MessageProtocol> target;
  if (reactedGlobalId) {
    if (groupReaction) {
      target = GroupChat::readByGlobalID(*reactedGlobalId, 1, db);
    } else {
      target = Chat::readByGlobalID(*reactedGlobalId, 1, db);
    }
    if (!target) target = AlbumMedia::readByGlobalId(*reactedGlobalId, 1, db);
  }
  return target;
}

// The reaction record of the payload and its carrier row, not yet stored; it takes the due date
// of the message reacted to.
FeedbackMessagePtr reactionRecord(const MessageProtocol& row, const QJsonObject& info, bool groupReaction,
                                  const std::shared_ptr<MessageProtocol>& target) {
  QVariantMap fields = info.toVariantMap();
  if (row.global_id) fields.insert(QStringLiteral("global_id"), *row.global_id);
  if (row.server_time) fields.insert(QStringLiteral("sever_time"), *row.server_time);
  if (!row.sender.isNull()) fields.insert(QStringLiteral("owner"), row.sender);
  if (row.chatroomId) {
    fields.insert(groupReaction ? FeedbackGroupMessge::DBChatroomIDName() : FeedbackMessage::DBChatroomIDName(),
                  *row.chatroomId);
  }
  fields.insert(QStringLiteral("duedate"), target ? target->dueDate.value_or(0) : 0.0);
  const FeedbackMessagePtr record =
      groupReaction ? FeedbackMessagePtr(std::make_shared<FeedbackGroupMessge>()) : std::make_shared<FeedbackMessage>();
  record->initWithDictionary(fields);
  return record;
}

// A reaction as the notification list sees it.
struct Reaction {
  FeedbackMessagePtr record;
  bool emoji = false;
  std::optional<qint64> value;
  std::optional<qint64> reactedGlobalId;
};

// The account's name as the reaction's owner would show it: in a group its anonymous name.
QString ownNameIn(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::GroupInfoPtr& group) {
  return group && !group->anonymous_name.isEmpty() ? group->anonymous_name : servicer.userName();
}

// 5.2: the in-app list holds the latest emoji reaction of each other account to a message.
void listReaction(DNMRIMMessageReceiveServicer& servicer, const Reaction& reaction, const QString& ownName,
                  std::optional<qint64> groupId, database::Connection& db) {
  const FeedbackMessagePtr& record = reaction.record;
  if (record->owner == ownName || !reaction.emoji || !reaction.value || *reaction.value < 1) return;
  if (reaction.reactedGlobalId)
    receiving::ReceiveNotifications::deleteByGlobalId(*reaction.reactedGlobalId, record->owner, db);
  if (*reaction.value == kFeedbackValueWithdrawn) return;
  receiving::NotificationListEntry entry;
  entry.type = kNotificationListReaction;
  entry.sender = record->owner;
  entry.globalId = reaction.reactedGlobalId;
  entry.groupId = groupId.value_or(0);
  if (record->sever_time) entry.time = std::floor(*record->sever_time);
  entry.content = QString::number(*reaction.value);
  entry.dbAccountName = servicer.userName();
  receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
}

std::optional<qint64> roomIdOf(std::optional<int> id) {
  return id ? std::optional<qint64>(*id) : std::nullopt;
}

// 4: the summary of the message reacted to, from every stored record, newest per owner; handed to
// the views when it is a message's. False when the summary was not stored.
bool updateReactionSummary(const std::shared_ptr<MessageProtocol>& target, const FeedbackMessagePtr& record,
                           qint64 reactedGlobalId, bool groupReaction, database::Connection& db) {
  const QList<FeedbackMessagePtr> records = groupReaction ? FeedbackGroupMessge::readWithDB(db, reactedGlobalId, false)
                                                          : FeedbackMessage::readWithDB(db, reactedGlobalId, false);
  BVIMMessageReceiveServicerEmojiInfo tally;
  tally.setupEmojiInfoWithFeedbackMessage(records);
  std::optional<QJsonObject> summary;
  if (tally.allRecordEmpty()) {
    target->setFeedback_record(QString());
  } else {
    QJsonObject counts;
    for (auto it = tally.emojiInfo()->cbegin(); it != tally.emojiInfo()->cend(); ++it) {
      counts.insert(it.key(), it.value());
    }
    summary = IMManager::feedbackRecordWithType(kFeedbackTypeEmoji, counts);
    target->setFeedback_record(MiscUtil::ObjToString(*summary));
  }
  const bool stored = updateSummary(target, db);
  const bool message = std::dynamic_pointer_cast<Chat>(target) || std::dynamic_pointer_cast<GroupChat>(target);
  if (message && summary) IMManager::instance().pushFeedbackMessageIncomming(record, summary);
  return stored;
}

// Only reactions to the account's own messages are listed.
void listReactionToOwnMessage(DNMRIMMessageReceiveServicer& servicer, const Reaction& reaction,
                              const std::shared_ptr<MessageProtocol>& target, database::Connection& db) {
  if (target->isGroup()) {
    const auto targetGroup = std::dynamic_pointer_cast<GroupChat>(target);
    const std::optional<int> groupId = targetGroup ? targetGroup->groupID() : target->chatroomId;
    const DNMRIMMessageReceiveServicer::GroupInfoPtr group = servicer.getGroupInfoFromCacheOrDB(roomIdOf(groupId), db);
    if (group && target->sender == ownNameIn(servicer, group))
      listReaction(servicer, reaction, ownNameIn(servicer, group), group->groupId, db);
  } else if (servicer.getChatroomFromCacheOrDB(roomIdOf(target->chatroomId), db) &&
             target->sender == servicer.userName()) {
    listReaction(servicer, reaction, servicer.userName(), std::nullopt, db);
  }
}

}  // namespace

void DNMRIMMessageReceiveServicer::decodeSuccess_handleFeedbackMessageDeocdeSuccess(const RowPtr& row,
                                                                                    const QJsonObject& info,
                                                                                    database::Connection& db) {
  if (!row) return;
  const auto carrierChat = std::dynamic_pointer_cast<Chat>(row);
  const auto carrierGroup = std::dynamic_pointer_cast<GroupChat>(row);
  if (!carrierChat && !carrierGroup) return;
  const bool groupReaction = static_cast<bool>(carrierGroup);

  // 1: every key must be there (a JSON null counts).
  if (!info.contains(kFeedbackType) || !info.contains(kFeedbackGlobalId) || !info.contains(kFeedbackComment) ||
      !info.contains(kFeedbackValue)) {
    deleteChat(row, db);
    return;
  }
  const std::optional<qint64> reactedGlobalId = numberOf(info.value(kFeedbackGlobalId));
  const std::optional<qint64> feedbackType = numberOf(info.value(kFeedbackType));
  const std::optional<qint64> feedbackValue = numberOf(info.value(kFeedbackValue));
  const bool emoji = feedbackType == kFeedbackTypeEmoji;

  // 2: the message reacted to, among shown rows.
  const std::shared_ptr<MessageProtocol> target = reactedMessage(reactedGlobalId, groupReaction, db);

  // 3, 7: the record.
  const Reaction reaction{reactionRecord(*row, info, groupReaction, target), emoji, feedbackValue, reactedGlobalId};
  bool stepDone = reaction.record->createWithDB(db);

  if (!target) {
    // 7, 8: the message may arrive later and then finds its reactions recorded.
    if (groupReaction) {
      if (const GroupInfoPtr group = getGroupInfoFromCacheOrDB(roomIdOf(row->chatroomId), db))
        listReaction(*this, reaction, ownNameIn(*this, group), group->groupId, db);
    } else if (getChatroomFromCacheOrDB(roomIdOf(row->chatroomId), db)) {
      listReaction(*this, reaction, userName(), std::nullopt, db);
    }
    deleteChat(row, db);
    return;
  }

  // 4: the summary.
  if (emoji && stepDone && reactedGlobalId) {
    stepDone = updateReactionSummary(target, reaction.record, *reactedGlobalId, groupReaction, db);
  }

  // 6: the record stays; the carrier goes.
  if (!stepDone) {
    deleteChat(row, db);
    return;
  }

  // 5
  if (carrierChat) {
    carrierChat->deleteNoNotifyWithDB(db);
  } else {
    carrierGroup->deleteNoNotifyWithDB(db);
  }
  listReactionToOwnMessage(*this, reaction, target, db);
  if (needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(target);
}
