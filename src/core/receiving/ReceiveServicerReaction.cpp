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
  std::shared_ptr<MessageProtocol> target;
  if (reactedGlobalId) {
    if (groupReaction) {
      target = GroupChat::readByGlobalID(*reactedGlobalId, 1, db);
    } else {
      target = Chat::readByGlobalID(*reactedGlobalId, 1, db);
    }
    if (!target) target = AlbumMedia::readByGlobalId(*reactedGlobalId, 1, db);
  }

  // 3, 7: the record.
  QVariantMap fields = info.toVariantMap();
  if (row->global_id) fields.insert(QStringLiteral("global_id"), *row->global_id);
  if (row->server_time) fields.insert(QStringLiteral("sever_time"), *row->server_time);
  if (!row->sender.isNull()) fields.insert(QStringLiteral("owner"), row->sender);
  if (row->chatroomId) {
    fields.insert(groupReaction ? FeedbackGroupMessge::DBChatroomIDName() : FeedbackMessage::DBChatroomIDName(),
                  *row->chatroomId);
  }
  fields.insert(QStringLiteral("duedate"), target ? target->dueDate.value_or(0) : 0.0);
  const FeedbackMessagePtr record =
      groupReaction ? FeedbackMessagePtr(std::make_shared<FeedbackGroupMessge>()) : std::make_shared<FeedbackMessage>();
  record->initWithDictionary(fields);
  bool stepDone = record->createWithDB(db);

  // The account's name as the reaction's owner would show it: in a group its anonymous name.
  const auto ownNameIn = [this](const GroupInfoPtr& group) {
    return group && !group->anonymous_name.isEmpty() ? group->anonymous_name : userName();
  };
  // 5.2: the in-app list holds the latest emoji reaction of each other account to a message.
  const auto notifyList = [&](const QString& ownName, std::optional<qint64> groupId) {
    if (record->owner == ownName || !emoji || !feedbackValue || *feedbackValue < 1) return;
    if (reactedGlobalId) receiving::ReceiveNotifications::deleteByGlobalId(*reactedGlobalId, record->owner, db);
    if (*feedbackValue == kFeedbackValueWithdrawn) return;
    receiving::NotificationListEntry entry;
    entry.type = kNotificationListReaction;
    entry.sender = record->owner;
    entry.globalId = reactedGlobalId;
    entry.groupId = groupId.value_or(0);
    if (record->sever_time) entry.time = std::floor(*record->sever_time);
    entry.content = QString::number(*feedbackValue);
    entry.dbAccountName = userName();
    receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
  };

  if (!target) {
    // 7, 8: the message may arrive later and then finds its reactions recorded.
    if (groupReaction) {
      const std::optional<int> groupId = row->chatroomId;
      if (const GroupInfoPtr group =
              getGroupInfoFromCacheOrDB(groupId ? std::optional<qint64>(*groupId) : std::nullopt, db))
        notifyList(ownNameIn(group), group->groupId);
    } else if (getChatroomFromCacheOrDB(row->chatroomId ? std::optional<qint64>(*row->chatroomId) : std::nullopt, db)) {
      notifyList(userName(), std::nullopt);
    }
    deleteChat(row, db);
    return;
  }

  // 4: the summary, from every stored record, newest per owner.
  if (emoji && stepDone && reactedGlobalId) {
    const QList<FeedbackMessagePtr> records = groupReaction
                                                  ? FeedbackGroupMessge::readWithDB(db, *reactedGlobalId, false)
                                                  : FeedbackMessage::readWithDB(db, *reactedGlobalId, false);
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
    stepDone = updateSummary(target, db);
    const bool message = std::dynamic_pointer_cast<Chat>(target) || std::dynamic_pointer_cast<GroupChat>(target);
    if (message && summary) IMManager::instance().pushFeedbackMessageIncomming(record, summary);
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
  // Only reactions to the account's own messages are listed.
  if (target->isGroup()) {
    const auto targetGroup = std::dynamic_pointer_cast<GroupChat>(target);
    const std::optional<int> groupId = targetGroup ? targetGroup->groupID() : target->chatroomId;
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId ? std::optional<qint64>(*groupId) : std::nullopt, db);
    if (group && target->sender == ownNameIn(group)) notifyList(ownNameIn(group), group->groupId);
  } else if (getChatroomFromCacheOrDB(target->chatroomId ? std::optional<qint64>(*target->chatroomId) : std::nullopt,
                                      db) &&
             target->sender == userName()) {
    notifyList(userName(), std::nullopt);
  }
  if (needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(target);
}
