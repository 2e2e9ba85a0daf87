// DNMRIMMessageReceiveServicer, processGroupMessage_: group content envelopes turned into stored,
// still encrypted rows of table GroupMessage, handed on to decryption.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace {

using foundation::integerExistForKey;
using foundation::numberExistForKey;
using foundation::stringExistForKey;

constexpr const char* kDroppedLog = "message %@ drop by sync deleted";
constexpr const char* kEchoLog = "self device sendStatus inprogress, update to sent";
constexpr const char* kPlaceholderRemovedLog = "placeholder of %@ for message %@ of %@ removed";

// How a control type is stored: its kind and the per-kind read state.
struct KindRule {
  int messageType = GroupChat::kTypeText;
  std::optional<int> readCount;  // nullopt: 1 for own messages, else 0
  bool keepReadToDelete = true;  // false: read-to-delete time 0
  bool playStatusOwn = false;    // true: 1 for own messages, else 0 (unplayed)
};

KindRule ruleForControlType(int controlType) {
  KindRule rule;
  switch (controlType) {
    case 4:
    case 604:
      rule.messageType = GroupChat::kTypeImage;
      break;
    case 5:
    case 605:
      rule.messageType = GroupChat::kTypeVoice;
      rule.playStatusOwn = true;
      break;
    case 6:
    case 606:
      rule.messageType = GroupChat::kTypeVideo;
      break;
    case 7:
      rule.messageType = GroupChat::kTypeGif;
      break;
    case 8:
    case 608:
      rule.messageType = GroupChat::kTypeFile;
      break;
    case 30:
      rule.messageType = GroupChat::kTypePin;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      break;
    case 33:
      rule.messageType = GroupChat::kTypeSticker;
      break;
    case 34:
      rule.messageType = GroupChat::kTypeContactCard;
      break;
    case 130:
      rule.messageType = GroupChat::kTypeConference;
      rule.keepReadToDelete = false;
      break;
    case 200:
      rule.messageType = 200;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      break;
    case 700:
    case 710:
    case 711:
    case 712:
    case 713:
    case 714:
    case 715:
    case 900:
    case 901:
    case 902:
    case 906:
    case 907:
    case 909:
      rule.messageType = controlType;
      rule.keepReadToDelete = false;
      break;
    case 701:
    case 702:
      rule.messageType = controlType;
      break;
    case 903:
    case 904:
      rule.messageType = controlType;
      rule.readCount = 0;
      rule.keepReadToDelete = false;
      break;
    case 905:
      rule.messageType = controlType;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      break;
    default:
      break;
  }
  return rule;
}

platform::FormatArg idArg(std::optional<qint64> id) {
  return id ? platform::FormatArg(*id) : platform::FormatArg(QString());
}

// A key read as a date: milliseconds to seconds with their fraction.
std::optional<double> secondsForKey(const QJsonObject& envelope, const QString& key) {
  const QVariant value = numberExistForKey(envelope, key);
  if (!value.isValid()) return std::nullopt;
  return value.toDouble() / 1000.0;
}

// Deleted for everyone, or older than a clearing of all history or of this group.
bool deletedElsewhere(std::optional<qint64> globalId, std::optional<qint64> serverTime, qint64 groupId,
                      database::Connection& db) {
  if (globalId && DeletedMessage::loadByGlobalID(*globalId, db)) return true;
  const qint64 receivedAt = serverTime.value_or(0);
  if (const DeletedChatroomPtr all = DeletedChatroom::loadClearHistoryWithDB(db))
    if (receivedAt < all->delete_time.value_or(0)) return true;
  const QString name = QString::fromLatin1(DeletedChatroom::kGroupPrefix) + QString::number(groupId);
  if (const DeletedChatroomPtr group = DeletedChatroom::loadByChatroomName(name, db))
    if (receivedAt < group->delete_time.value_or(0)) return true;
  return false;
}

// A deletion mark left by a delete that arrived before its message stands only when it was made
// by the message's sender or by an admin delete of a member holding a position.
bool placeholderStands(const GroupChat& mark, const QString& messageSender, qint64 groupId, database::Connection& db) {
  if (mark.messageType != GroupChat::kTypeHidden || mark.sender == messageSender) return true;
  if (!mark.isAdminDelete()) return false;
  const GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
  return group && group->isAdmin(mark.sender);
}

}  // namespace

void DNMRIMMessageReceiveServicer::processGroupMessage_processMessageWithControlType(
    int controlType, qint64 groupId, bool forceRead, const QString& accountOwner, const QJsonObject& payloadDic,
    const QString& senderName, bool selfMsg, std::optional<qint64> global_id, std::optional<qint64> topicSequenceId,
    std::optional<qint64> server_time, database::Connection& db) {
  // 1
  const std::optional<double> time = secondsForKey(payloadDic, QStringLiteral("time"));
  const qint64 trId = integerExistForKey(payloadDic, QStringLiteral("id")).value_or(-1);
  const qint64 fromDevice = integerExistForKey(payloadDic, QStringLiteral("from")).value_or(0);
  const std::optional<double> sendTime = secondsForKey(payloadDic, QStringLiteral("send_time"));
  const QString receiver = stringExistForKey(payloadDic, QStringLiteral("receiver"));
  QString fromUUID = stringExistForKey(payloadDic, QStringLiteral("uuid"));
  if (fromUUID.isNull()) fromUUID = QStringLiteral("");
  const qint64 readToDelete =
      integerExistForKey(payloadDic, QStringLiteral("read_to_delete_millisecond")).value_or(0) / 1000;
  const qint64 envelopeCheckMode = integerExistForKey(payloadDic, QStringLiteral("duplicate_check_mode")).value_or(1);
  const QString hashContent = stringExistForKey(payloadDic, QStringLiteral("hash_content"));
  QString hashContentKey = stringExistForKey(payloadDic, QStringLiteral("hash_content_key"));
  if (hashContentKey.isNull()) hashContentKey = QStringLiteral("");
  const std::optional<qint64> hashId = integerExistForKey(payloadDic, QStringLiteral("hash_id"));
  const std::optional<qint64> hashType = integerExistForKey(payloadDic, QStringLiteral("hash_type"));
  const bool own = !accountOwner.isEmpty() ? (!senderName.isNull() && senderName == accountOwner) : selfMsg;

  // 2
  if (deletedElsewhere(global_id, server_time, groupId, db)) {
    DLogInfo(kDroppedLog, idArg(global_id));
    return;
  }

  // 3, 4: the service's copy of what this device sent only confirms the row it holds.
  std::optional<qint64> checkMode;
  const QString deviceUuid = uuid();
  if (own && !deviceUuid.isEmpty() && fromUUID == deviceUuid) {
    if (controlType == 200) {
      checkMode = 0;
    } else if (controlType == 600) {
      checkMode = 1;
    } else {
      const GroupChatPtr row = GroupChat::readEvenHide(trId, db);
      // The local id names a row of this device: it must be the sender's own row of this group.
      if (!row || row->groupID() != static_cast<int>(groupId) || row->sender != senderName) return;
      if ((!row->global_id || !row->server_time) && global_id && server_time) {
        row->global_id = global_id;
        row->server_time = static_cast<double>(*server_time) / 1000.0;
        row->updateGlobalIdAndServerTimeWithDB(db);
      }
      DLogInfo(kEchoLog);
      const int finished = receiving::finishedStatusForKind(row->messageType.value_or(-1));
      // A status is only ever raised: a row already read stays read.
      if (row->sendStatus.value_or(-1) < finished) {
        row->sendStatus = finished;
        row->updateSendStatusAndTextWithDB(db);
      }
      return;
    }
  }
  if (!checkMode) checkMode = controlType == 600 ? 1 : (controlType == 200 ? 0 : envelopeCheckMode);

  // 5
  if (*checkMode == 1) {
    if (global_id) {
      GroupChatPtr existing = GroupChat::readByGlobalID(*global_id, std::nullopt, db);
      if (existing && !placeholderStands(*existing, senderName, groupId, db)) {
        DLogWarn(kPlaceholderRemovedLog, existing->sender, *global_id, senderName);
        existing->deleteWithDB(db);
        existing = nullptr;
      }
      if (existing || AlbumMedia::readByGlobalId(*global_id, std::nullopt, db)) return;
    }
  } else if (*checkMode == 0) {
    if (const GroupChatPtr existing = GroupChat::readTrid(trId, time.value_or(0), senderName, db)) {
      if (global_id && server_time && existing->global_id.value_or(0) < *global_id) {
        // Refreshed later, outside the page's unit of work.
        std::weak_ptr<DNMRIMMessageReceiveServicer> weak = weak_from_this();
        const qint64 newGlobalId = *global_id;
        const double newServerTime = static_cast<double>(*server_time) / 1000.0;
        platform::DispatchQueue::global()->async([weak, existing, newGlobalId, newServerTime] {
          const auto self = weak.lock();
          if (!self) return;
          const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(self->userName());
          if (!queue) return;
          queue->inDatabase([&](database::Connection& conn) {
            existing->global_id = newGlobalId;
            existing->server_time = newServerTime;
            existing->updateGlobalIdAndServerTimeWithDB(conn);
          });
          if (self->needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(existing);
        });
      }
      return;
    }
  }

  // 6: the row, still encrypted.
  auto row = std::make_shared<GroupChat>();
  row->setGroupID(static_cast<int>(groupId));
  row->sender = senderName;
  row->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}}));
  row->show = 1;
  row->time = time;
  row->tr_time = time;
  row->tr_id = trId;
  row->sendStatus = -2;
  row->hash_id = hashId;
  row->hashContentKey = hashContentKey;
  row->hash_type = hashType ? std::optional<int>(static_cast<int>(*hashType)) : std::nullopt;
  row->receiver = receiver;
  row->send_time = sendTime;
  row->receivedMemeber = QStringLiteral("");
  row->fromDevice = static_cast<int>(fromDevice);
  row->dueDate = processGroupMessage_duedateWithMessage(payloadDic, server_time, groupId, db);
  row->fromUUID = fromUUID;
  row->playStatus = 1;
  row->readToDeleteTime = readToDelete;
  row->topicSequenceId = topicSequenceId;
  if (global_id) row->global_id = global_id;
  if (server_time) row->server_time = static_cast<double>(*server_time) / 1000.0;

  const KindRule rule = ruleForControlType(controlType);
  row->messageType = rule.messageType;
  row->readCount = rule.readCount ? *rule.readCount : (own ? 1 : 0);
  if (!rule.keepReadToDelete) row->readToDeleteTime = 0;
  if (rule.playStatusOwn) row->playStatus = own ? 1 : 0;
  if (forceRead) row->readCount = 1;

  // 7
  const QString fileKey1 = stringExistForKey(payloadDic, QStringLiteral("fileKey1"));
  if (!fileKey1.isNull()) {
    row->scheduleFileKey1 = fileKey1;
    const QString fileKey2 = stringExistForKey(payloadDic, QStringLiteral("fileKey2"));
    if (!fileKey2.isNull()) row->scheduleFileKey2 = fileKey2;
    const QString fileKey3 = stringExistForKey(payloadDic, QStringLiteral("fileKey3"));
    if (!fileKey3.isNull()) row->scheduleFileKey3 = fileKey3;
  }

  // 8: stored, then decrypted (a row without its key stays stored for a later retry).
  row->createWithDB(db);
  decode_decodeGroupChat(row, true, db);
}
