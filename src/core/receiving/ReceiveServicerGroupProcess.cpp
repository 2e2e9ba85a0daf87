// DNMRIMMessageReceiveServicer, processGroupMessage_: group content envelopes turned into stored,
// still encrypted rows of table GroupMessage, handed on to decryption.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveKindRules.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/receiving/ReceiveServicerGroupEnvelope.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using receiving::idArg;

constexpr const char* kDroppedLog = "message %@ drop by sync deleted";
constexpr const char* kEchoLog = "self device sendStatus inprogress, update to sent";
constexpr const char* kPlaceholderRemovedLog = "placeholder of %@ for message %@ of %@ removed";

// Deleted for everyone, or older than a clearing of all history or of this group.
bool deletedInGroup(std::optional<qint64> globalId, std::optional<qint64> serverTime, qint64 groupId,
                    receiving::PageChecks* page, database::Connection& db) {
  return receiving::deletedElsewhere(
      globalId, serverTime, QString::fromLatin1(DeletedChatroom::kGroupPrefix) + QString::number(groupId), page, db);
}

// A deletion mark left by a delete that arrived before its message stands only when it was made
// by the message's sender or by an admin delete of a member holding a position.
bool placeholderStands(const GroupChat& mark, const QString& messageSender, qint64 groupId, database::Connection& db) {
  if (mark.messageType != GroupChat::kTypeHidden || mark.sender == messageSender) return true;
  if (!mark.isAdminDelete()) return false;
  const GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
  return group && group->isAdmin(mark.sender);
}

// The service's copy of what this device sent: the row it holds takes the global id and server
// time it lacked and the status of a row the service took.
void confirmOwnGroupCopy(qint64 trId, qint64 groupId, const QString& senderName, std::optional<qint64> global_id,
                         std::optional<qint64> server_time, bool announce, database::Connection& db) {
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
    // The send's own answer then finds the row sent and tells nobody: the views learn it here.
    if (announce) MessageHooks::pushMessageNeedUpdateInQueue(row);
  }
}

// Whether the message is stored already: by global id (mode 1) or by local id and time (mode 0).
bool isStoredAlready(DNMRIMMessageReceiveServicer& servicer, qint64 checkMode, const receiving::GroupEnvelope& envelope,
                     qint64 groupId, const QString& senderName, std::optional<qint64> global_id,
                     std::optional<qint64> server_time, receiving::PageChecks* page, database::Connection& db) {
  if (checkMode == 1) {
    if (global_id) {
      GroupChatPtr existing = page && page->noStoredMessage(*global_id, db)
                                  ? nullptr
                                  : GroupChat::readByGlobalID(*global_id, std::nullopt, db);
      if (existing && !placeholderStands(*existing, senderName, groupId, db)) {
        DLogWarn(kPlaceholderRemovedLog, existing->sender, *global_id, senderName);
        existing->deleteWithDB(db);
        existing = nullptr;
      }
      if (existing) return true;
      if (!(page && page->noAlbumItem(*global_id, db)) && AlbumMedia::readByGlobalId(*global_id, std::nullopt, db))
        return true;
    }
  } else if (checkMode == 0) {
    if (const GroupChatPtr existing = GroupChat::readTrid(envelope.trId, envelope.time.value_or(0), senderName, db)) {
      if (global_id && server_time && existing->global_id.value_or(0) < *global_id) {
        receiving::refreshGlobalIdLater(servicer, existing, *global_id, static_cast<double>(*server_time) / 1000.0);
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool DNMRIMMessageReceiveServicer::processGroupMessage_processMessageWithControlType(
    int controlType, qint64 groupId, bool forceRead, const QString& accountOwner, const QJsonObject& payloadDic,
    const QString& senderName, bool selfMsg, std::optional<qint64> global_id, std::optional<qint64> topicSequenceId,
    std::optional<qint64> server_time, database::Connection& db) {
  return processGroupMessage_processMessageWithControlType(controlType, groupId, forceRead, accountOwner,
                                                           engine::EnvelopeFields::read(payloadDic), senderName,
                                                           selfMsg, global_id, topicSequenceId, server_time, db);
}

bool DNMRIMMessageReceiveServicer::processGroupMessage_processMessageWithControlType(
    int controlType, qint64 groupId, bool forceRead, const QString& accountOwner, const engine::EnvelopeFields& fields,
    const QString& senderName, bool selfMsg, std::optional<qint64> global_id, std::optional<qint64> topicSequenceId,
    std::optional<qint64> server_time, database::Connection& db) {
  using F = engine::EnvelopeFields;
  // 1
  const receiving::GroupEnvelope envelope = receiving::GroupEnvelope::read(fields);
  const std::optional<double> time = envelope.time;
  const qint64 trId = envelope.trId;
  const std::optional<double> sendTime = receiving::secondsOfValue(fields[F::SendTime]);
  const qint64 envelopeCheckMode = foundation::integerOfValue(fields[F::DuplicateCheckMode]).value_or(1);
  const bool own = receiving::isOwnGroupMessage(accountOwner, senderName, selfMsg);

  // 2
  receiving::PageChecks* const page = pageChecks();
  if (deletedInGroup(global_id, server_time, groupId, page, db)) {
    DLogInfo(kDroppedLog, idArg(global_id));
    return true;
  }

  // 3, 4: the service's copy of what this device sent only confirms the row it holds.
  std::optional<qint64> checkMode;
  const QString deviceUuid = uuid();
  if (own && !deviceUuid.isEmpty() && envelope.fromUUID == deviceUuid) {
    if (controlType == foundation::kTypeReaction) {
      checkMode = 0;
    } else if (controlType == foundation::kWireScheduledText) {
      checkMode = 1;
    } else {
      confirmOwnGroupCopy(trId, groupId, senderName, global_id, server_time, needUIUpdate(), db);
      return true;
    }
  }
  const receiving::KindRule rule = receiving::ruleForControlType(controlType, receiving::PageForm::Group);
  if (!checkMode) checkMode = rule.duplicateCheckMode ? *rule.duplicateCheckMode : envelopeCheckMode;

  // 5
  if (isStoredAlready(*this, *checkMode, envelope, groupId, senderName, global_id, server_time, page, db)) return true;

  // 6: the row, still encrypted.
  const GroupChatPtr row =
      receiving::encryptedGroupRow(envelope, groupId, senderName, time, 1, sendTime,
                                   processGroupMessage_duedateWithKindAndCap(
                                       foundation::integerOfValue(fields[F::Type]),
                                       foundation::integerOfValue(fields[F::DueDate]), server_time, groupId, db));
  row->topicSequenceId = topicSequenceId;
  if (global_id) row->global_id = global_id;
  if (server_time) row->server_time = static_cast<double>(*server_time) / 1000.0;

  row->messageType = rule.messageType;
  row->readCount = rule.readCount ? *rule.readCount : (own ? 1 : 0);
  if (!rule.keepReadToDelete) row->readToDeleteTime = 0;
  if (rule.playStatusOwn) row->playStatus = own ? 1 : 0;
  if (forceRead) row->readCount = 1;

  // 7
  receiving::takeScheduleFileKeys(*row, fields);

  // 8: stored, then decrypted (a row without its key stays stored for a later retry); a text
  // decrypted ahead with the key its decryption reads is stored once, decoded.
  if (page) page->noteWritten(global_id);
  const DecodedAhead ahead = decode_storeDecodedGroupChat(row, envelope.hashContent, db);
  if (ahead == DecodedAhead::NotStored) return false;
  if (ahead == DecodedAhead::Stored) return true;
  row->setText(receiving::encryptedText(envelope.hashContent));
  if (!row->createWithDB(db)) {
    DLogWarn("group message %@ not stored", idArg(global_id));
    return false;
  }
  decode_decodeGroupChat(row, true, db,
                         envelope.hashContent.isNull() ? std::nullopt : std::optional<QString>(envelope.hashContent));
  return true;
}
