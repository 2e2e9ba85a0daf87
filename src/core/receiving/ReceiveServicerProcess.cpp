// DNMRIMMessageReceiveServicer, process_: one-to-one envelopes turned into stored, still
// encrypted rows of table Message, handed on to decryption.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Numbers.h"

namespace {

using foundation::integerExistForKey;
using foundation::stringExistForKey;
using receiving::idArg;
using receiving::secondsForKey;

// How a control type is stored: its kind and the per-kind read state. A value of nullopt keeps
// what the envelope or the sender gave.
struct KindRule {
  int messageType = Chat::kTypeText;
  std::optional<int> readCount;           // nullopt: 1 for own messages, else 0
  bool keepReadToDelete = true;           // false: read-to-delete time 0
  bool playStatusOwn = false;             // true: 1 for own messages, else 0 (unplayed)
  std::optional<int> duplicateCheckMode;  // nullopt: the envelope's
};

KindRule ruleForControlType(int controlType) {
  KindRule rule;
  switch (controlType) {
    case foundation::kTypeText:
      break;
    case foundation::kWireImage:
    case foundation::kWireScheduledImage:
      rule.messageType = Chat::kTypeImage;
      break;
    case foundation::kWireVoice:
    case foundation::kWireScheduledVoice:
      rule.messageType = Chat::kTypeVoice;
      rule.playStatusOwn = true;
      break;
    case foundation::kTypeVideo:
    case foundation::kWireScheduledVideo:
      rule.messageType = Chat::kTypeVideo;
      break;
    case foundation::kTypeGif:
      rule.messageType = Chat::kTypeGif;
      break;
    case foundation::kTypeFile:
    case foundation::kWireScheduledFile:
      rule.messageType = Chat::kTypeFile;
      break;
    case foundation::kTypePin:
      rule.messageType = Chat::kTypePin;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      break;
    case foundation::kTypeSticker:
      rule.messageType = Chat::kTypeSticker;
      break;
    case foundation::kTypeContactCard:
      rule.messageType = Chat::kTypeContactCard;
      break;
    case foundation::kTypeCallHistory:
      rule.messageType = foundation::kTypeCallHistory;
      rule.keepReadToDelete = false;
      rule.duplicateCheckMode = 1;
      break;
    case foundation::kWireOtherText:
    case foundation::kWireScheduledText:
      rule.duplicateCheckMode = 1;
      break;
    case foundation::kWireOtherImage:
      rule.messageType = Chat::kTypeImage;
      rule.duplicateCheckMode = 1;
      break;
    case foundation::kTypeReaction:
      rule.messageType = foundation::kTypeReaction;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      rule.duplicateCheckMode = 0;
      break;
    case foundation::kTypePostAdded:
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
    case foundation::kTypeAlbumItemsDeleted:
    case foundation::kTypeAlbumDeleted:
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged:
    case foundation::kTypeTransferPoint:
    case foundation::kTypeKanbanCardAdded:
    case foundation::kTypeKanbanCardMoved:
    case foundation::kTypeKanbanCardEvent:
    case foundation::kTypeKanbanCardShared:
    case foundation::kTypeKanbanAllCardsMoved:
      rule.messageType = controlType;
      rule.keepReadToDelete = false;
      break;
    case foundation::kTypePostShared:
    case foundation::kTypePostCommented:
      rule.messageType = controlType;
      break;
    case foundation::kTypeKanbanDueSoon:
    case foundation::kTypeKanbanOverdue:
      rule.messageType = controlType;
      rule.readCount = 0;
      rule.keepReadToDelete = false;
      break;
    case foundation::kTypeKanbanDelegateSet:
    case foundation::kTypeKanbanShared:
    case foundation::kTypeKanbanDueDateAdded:
      rule.messageType = controlType;
      rule.readCount = 1;
      rule.keepReadToDelete = false;
      break;
    default:
      break;
  }
  return rule;
}

// Messages of conversations or global ids that were deleted on one of the account's devices.
bool deletedElsewhere(std::optional<qint64> globalId, std::optional<qint64> serverTime, const QString& roomAccountName,
                      database::Connection& db) {
  return receiving::deletedElsewhere(globalId, serverTime,
                                     QString::fromLatin1(DeletedChatroom::kPersonPrefix) + roomAccountName, db);
}

}  // namespace

bool DNMRIMMessageReceiveServicer::process_MessageWithControlType(int controlType, const QJsonObject& payloadDic,
                                                                  const QString& senderName, bool selfMsg,
                                                                  std::optional<qint64> global_id,
                                                                  qint64 topicSequenceId,
                                                                  std::optional<qint64> server_time,
                                                                  database::Connection& db, const QString& sn) {
  const QString account = userName();
  const std::optional<double> time = secondsForKey(payloadDic, QStringLiteral("time"));
  const qint64 trId = integerExistForKey(payloadDic, QStringLiteral("id")).value_or(-1);
  const qint64 fromDevice = integerExistForKey(payloadDic, QStringLiteral("from")).value_or(0);
  const QString envelopeUuid = stringExistForKey(payloadDic, QStringLiteral("uuid"));
  const QString fromUUID = envelopeUuid.isNull() ? QString("") : envelopeUuid;
  const qint64 envelopeCheckMode = integerExistForKey(payloadDic, QStringLiteral("duplicate_check_mode")).value_or(1);
  const std::optional<qint64> defaultKeyCreateDate =
      integerExistForKey(payloadDic, QStringLiteral("default_key_create_date"));
  QString receiver = stringExistForKey(payloadDic, QStringLiteral("receiver"));
  if (receiver.isNull()) receiver = senderName;
  const qint64 readToDeleteMs =
      integerExistForKey(payloadDic, QStringLiteral("read_to_delete_millisecond")).value_or(0);
  const std::optional<double> sendTime = secondsForKey(payloadDic, QStringLiteral("send_time"));

  // 1, 2: the other party of the conversation.
  const QString roomAccountName = selfMsg ? receiver : senderName;
  if (roomAccountName.isEmpty()) {
    DLogInfo("receive msg but chatroomAccountName.length = 0");
    return true;
  }
  if (selfMsg && roomAccountName == account) {
    DLogInfo("error self msg but receiver is self");
    return true;
  }

  // 3: deleted for everyone, or older than a clearing of the conversation or of all history.
  if (deletedElsewhere(global_id, server_time, roomAccountName, db)) {
    DLogInfo("message %@ drop by sync deleted", idArg(global_id));
    return true;
  }

  // 4, 5: the service's copy of what this device sent only confirms the row it holds.
  std::optional<qint64> checkMode;
  const QString deviceUuid = uuid();
  if (selfMsg && !deviceUuid.isEmpty() && fromUUID == deviceUuid) {
    if (controlType == foundation::kTypeReaction) {
      checkMode = 0;
    } else if (controlType == foundation::kWireScheduledText) {
      checkMode = 1;
    } else {
      DLogInfo("receive self device send 1v1 message");
      const ChatPtr own = Chat::readEvenHide(trId, db);
      if (own && own->sender == account && own->checkIsSending()) {
        DLogInfo("self device sendStatus inprogress, update to sent");
        own->sendStatus = receiving::finishedStatusForKind(own->messageType.value_or(-1));
        own->updateSendStatusAndTextWithDB(db);
      }
      return true;
    }
  }
  const KindRule rule = ruleForControlType(controlType);
  if (!checkMode) checkMode = rule.duplicateCheckMode ? *rule.duplicateCheckMode : envelopeCheckMode;

  // 6: duplicates.
  bool duplicate = false;
  if (*checkMode == 0) {
    if (const ChatPtr existing = Chat::readTrid(trId, time.value_or(0), senderName, db)) {
      duplicate = true;
      if (global_id && server_time && existing->global_id.value_or(0) < *global_id) {
        receiving::refreshGlobalIdLater(*this, existing, *global_id, static_cast<double>(*server_time) / 1000.0);
      }
    }
  } else if (*checkMode == 1) {
    if (global_id) {
      ChatPtr existing = Chat::readByGlobalID(*global_id, std::nullopt, db);
      if (existing && existing->sender != senderName) {
        // An edit or delete that arrived before its message left a placeholder under this global
        // id. Only the author's controls count: another sender's placeholder gives way.
        DLogWarn("placeholder of %@ for message %@ of %@ removed", existing->sender, idArg(global_id), senderName);
        existing->deleteWithDB(db);
        existing = nullptr;
      }
      duplicate = existing || AlbumMedia::readByGlobalId(*global_id, std::nullopt, db);
    }
  }
  if (duplicate) {
    DLogInfo("receive exist 1v1 message");
    return true;
  }

  // 7: the encrypted payload and its content key are required.
  const QString hashContent = stringExistForKey(payloadDic, QStringLiteral("hash_content"));
  if (hashContent.isNull()) {
    DLogInfo("receive hash_content not NSString global_id: %@ RETURN", idArg(global_id));
    return true;
  }
  const QString hashContentKey = stringExistForKey(payloadDic, QStringLiteral("hash_content_key"));
  if (hashContentKey.isNull()) {
    DLogInfo("receive hash_content_key not NSString global_id: %@ RETURN", idArg(global_id));
    return true;
  }
  std::optional<qint64> hashType = integerExistForKey(payloadDic, QStringLiteral("hash_type"));
  if (!hashType) {
    DLogInfo("receive hash_type not NSNumber global_id: %@", idArg(global_id));
    hashType = 0;
  }
  std::optional<qint64> hashId = integerExistForKey(payloadDic, QStringLiteral("hash_id"));
  if (!hashId) {
    DLogInfo("receive hash_id not NSNumber global_id: %@", idArg(global_id));
    hashId = 0;
  }

  // 8, 9: the row, still encrypted.
  auto row = std::make_shared<Chat>();
  row->sender = senderName;
  row->sendStatus = -2;
  row->tr_id = trId;
  row->time = time.value_or(0);
  row->tr_time = time.value_or(0);
  row->show = 1;
  row->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}}));
  row->hash_type = hashType;
  row->hashContentKey = hashContentKey;
  row->hashID = hashId;
  row->fromDevice = platform::checkedInt32(std::optional<qint64>(fromDevice)).value_or(0);  // 2^32 + 1 is no 1
  row->send_time = sendTime;
  row->fromUUID = fromUUID;
  row->readToDeleteTime = rule.keepReadToDelete ? readToDeleteMs / 1000 : 0;
  row->playStatus = rule.playStatusOwn ? (selfMsg ? 1 : 0) : 1;
  row->topicSequenceId = topicSequenceId;
  if (global_id) row->global_id = global_id;
  if (server_time) row->server_time = static_cast<double>(*server_time) / 1000.0;
  row->messageType = rule.messageType;
  row->readCount = rule.readCount ? *rule.readCount : (selfMsg ? 1 : 0);
  receiving::takeScheduleFileKeys(*row, payloadDic);

  // 10, 11: the room (service accounts have rooms of their own type; made when missing) and the
  // due date. Through the servicer's cache: reading the room from the database counts its unread
  // rows, which would cost a pass over the room for every message of a page.
  const ChatRoomPtr room = getChatroomFromCacheOrDBByName(roomAccountName, db);
  if (!room) {
    // Without its room the row would be dropped as an orphan when it is decoded.
    DLogWarn("room of message %@ not stored", idArg(global_id));
    return false;
  }
  row->chatroomId = static_cast<int>(*room->chatRoomId());
  row->dueDate = processMessage_duedateWithMessage(payloadDic, server_time, room, selfMsg);

  // 12, 13: stored, then decrypted (a row without its key stays stored for a later retry).
  if (!row->createWithDB(db)) {
    DLogWarn("message %@ not stored", idArg(global_id));
    return false;
  }
  decode_decodeChat(row, true, db, sn, false, hashContent);

  // 14: the peer renewed its default key.
  if (!selfMsg && defaultKeyCreateDate.value_or(0) > 0)
    handleDefaultKeyUpdateCheck(room, static_cast<double>(*defaultKeyCreateDate), db);
  return true;
}

void DNMRIMMessageReceiveServicer::handleDefaultKeyUpdateCheck(const ChatRoomPtr& room,
                                                               std::optional<double> defaultKeyCreateDate,
                                                               database::Connection& db) {
  if (!room || !defaultKeyCreateDate) return;
  const ContactPtr contact = room->ownContact;
  if (!contact) return;
  const std::optional<qint64> date = platform::checkedInt64(*defaultKeyCreateDate);
  if (!date) return;
  if (contact->default_key_create_date.value_or(0) >= *date) return;
  // The next message to the peer goes out under a new key.
  contact->default_key_create_date = *date;
  contact->encodeHashID.reset();
  contact->updateEncodeHashIDAndDefaultKeyCreateDateWithDB(db);
}

void DNMRIMMessageReceiveServicer::process_BusinessAccountMenuMessage(const QString& /*senderName*/, bool /*selfMsg*/,
                                                                      database::Connection& /*db*/,
                                                                      const QString& /*sn*/) {
  // A service account's menu changes nothing here; the entry only records it as processed.
}
