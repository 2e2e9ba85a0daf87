// DNMRIMMessageReceiveServicer, process_: one-to-one envelopes turned into stored, still
// encrypted rows of table Message, handed on to decryption.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveKindRules.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/receiving/ReceiveServicerGroupEnvelope.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Numbers.h"

namespace {

using engine::EnvelopeFields;
using F = engine::EnvelopeFields;
using foundation::integerOfValue;
using foundation::stringOfValue;
using receiving::idArg;
using receiving::secondsOfValue;

// Messages of conversations or global ids that were deleted on one of the account's devices.
bool deletedInConversation(std::optional<qint64> globalId, std::optional<qint64> serverTime,
                           const QString& roomAccountName, receiving::PageChecks* page, database::Connection& db) {
  return receiving::deletedElsewhere(globalId, serverTime,
                                     QString::fromLatin1(DeletedChatroom::kPersonPrefix) + roomAccountName, page, db);
}

// The fields of a one-to-one envelope that the stored row is made of.
struct DirectEnvelope {
  std::optional<double> time;
  qint64 trId = -1;
  qint64 fromDevice = 0;
  QString fromUUID;      // empty when absent
  qint64 checkMode = 1;  // "duplicate_check_mode"
  std::optional<qint64> defaultKeyCreateDate;
  QString receiver;  // the sender when absent
  qint64 readToDeleteMs = 0;
  std::optional<double> sendTime;
};

DirectEnvelope readDirectEnvelope(const EnvelopeFields& fields, const QString& senderName) {
  DirectEnvelope envelope;
  envelope.time = secondsOfValue(fields[F::Time]);
  envelope.trId = integerOfValue(fields[F::Id]).value_or(-1);
  envelope.fromDevice = integerOfValue(fields[F::From]).value_or(0);
  const QString envelopeUuid = stringOfValue(fields[F::Uuid]);
  envelope.fromUUID = envelopeUuid.isNull() ? QString("") : envelopeUuid;
  envelope.checkMode = integerOfValue(fields[F::DuplicateCheckMode]).value_or(1);
  envelope.defaultKeyCreateDate = integerOfValue(fields[F::DefaultKeyCreateDate]);
  envelope.receiver = stringOfValue(fields[F::Receiver]);
  if (envelope.receiver.isNull()) envelope.receiver = senderName;
  envelope.readToDeleteMs = integerOfValue(fields[F::ReadToDeleteMs]).value_or(0);
  envelope.sendTime = secondsOfValue(fields[F::SendTime]);
  return envelope;
}

// The service's copy of what this device sent: the row it holds is marked as taken, with the
// global id and server time it lacked when the copy comes before the send's own answer.
void confirmOwnCopy(qint64 trId, const QString& account, std::optional<qint64> global_id,
                    std::optional<qint64> server_time, bool announce, database::Connection& db) {
  DLogInfo("receive self device send 1v1 message");
  const ChatPtr own = Chat::readEvenHide(trId, db);
  if (own && own->sender == account && own->checkIsSending()) {
    // Announced without its global id, the open view's row could not be deleted for everyone,
    // edited or pinned: that answer then finds the row sent and tells nobody.
    if ((!own->global_id || !own->server_time) && global_id && server_time) {
      own->global_id = global_id;
      own->server_time = static_cast<double>(*server_time) / 1000.0;
      own->updateGlobalIdAndServerTimeWithDB(db);
    }
    DLogInfo("self device sendStatus inprogress, update to sent");
    own->sendStatus = receiving::finishedStatusForKind(own->messageType.value_or(-1));
    own->updateSendStatusAndTextWithDB(db);
    // The send's own answer then finds the row sent and tells nobody: the views learn it here.
    if (announce) MessageHooks::pushMessageNeedUpdateInQueue(own);
  }
}

// Whether the message is stored already: by local id and time (mode 0) or by global id (mode 1).
bool isStoredAlready(DNMRIMMessageReceiveServicer& servicer, qint64 checkMode, const DirectEnvelope& envelope,
                     const QString& senderName, std::optional<qint64> global_id, std::optional<qint64> server_time,
                     receiving::PageChecks* page, database::Connection& db) {
  bool duplicate = false;
  if (checkMode == 0) {
    if (const ChatPtr existing = Chat::readTrid(envelope.trId, envelope.time.value_or(0), senderName, db)) {
      duplicate = true;
      if (global_id && server_time && existing->global_id.value_or(0) < *global_id) {
        receiving::refreshGlobalIdLater(servicer, existing, *global_id, static_cast<double>(*server_time) / 1000.0);
      }
    }
  } else if (checkMode == 1) {
    if (global_id) {
      ChatPtr existing =
          page && page->noStoredMessage(*global_id, db) ? nullptr : Chat::readByGlobalID(*global_id, std::nullopt, db);
      if (existing && existing->sender != senderName) {
        // An edit or delete that arrived before its message left a placeholder under this global
        // id. Only the author's controls count: another sender's placeholder gives way.
        DLogWarn("placeholder of %@ for message %@ of %@ removed", existing->sender, idArg(global_id), senderName);
        existing->deleteWithDB(db);
        existing = nullptr;
      }
      duplicate = existing || (!(page && page->noAlbumItem(*global_id, db)) &&
                               AlbumMedia::readByGlobalId(*global_id, std::nullopt, db));
    }
  }
  return duplicate;
}

// The encrypted payload and its content key; a missing key type or key id is 0.
struct EncryptedPayload {
  QString hashContent;
  QString hashContentKey;
  std::optional<qint64> hashType;
  std::optional<qint64> hashId;
};

// Nullopt (logged) when the payload or its content key is missing.
std::optional<EncryptedPayload> readEncryptedPayload(const EnvelopeFields& fields, std::optional<qint64> global_id) {
  EncryptedPayload payload;
  payload.hashContent = stringOfValue(fields[F::HashContent]);
  if (payload.hashContent.isNull()) {
    DLogInfo("receive hash_content not NSString global_id: %@ RETURN", idArg(global_id));
    return std::nullopt;
  }
  payload.hashContentKey = stringOfValue(fields[F::HashContentKey]);
  if (payload.hashContentKey.isNull()) {
    DLogInfo("receive hash_content_key not NSString global_id: %@ RETURN", idArg(global_id));
    return std::nullopt;
  }
  payload.hashType = integerOfValue(fields[F::HashType]);
  if (!payload.hashType) {
    DLogInfo("receive hash_type not NSNumber global_id: %@", idArg(global_id));
    payload.hashType = 0;
  }
  payload.hashId = integerOfValue(fields[F::HashId]);
  if (!payload.hashId) {
    DLogInfo("receive hash_id not NSNumber global_id: %@", idArg(global_id));
    payload.hashId = 0;
  }
  return payload;
}

// The row of the envelope, still encrypted, before its room and due date are known.
ChatPtr encryptedRow(const DirectEnvelope& envelope, const EncryptedPayload& payload, const receiving::KindRule& rule,
                     const EnvelopeFields& fields, const QString& senderName, bool selfMsg, qint64 topicSequenceId,
                     std::optional<qint64> global_id, std::optional<qint64> server_time) {
  auto row = std::make_shared<Chat>();
  row->sender = senderName;
  row->sendStatus = foundation::kSendStatusNotDecoded;
  row->tr_id = envelope.trId;
  row->time = envelope.time.value_or(0);
  row->tr_time = envelope.time.value_or(0);
  row->show = 1;
  row->hash_type = payload.hashType;
  row->hashContentKey = payload.hashContentKey;
  row->hashID = payload.hashId;
  // 2^32 + 1 is no 1
  row->fromDevice = platform::checkedInt32(std::optional<qint64>(envelope.fromDevice)).value_or(0);
  row->send_time = envelope.sendTime;
  row->fromUUID = envelope.fromUUID;
  row->readToDeleteTime = rule.keepReadToDelete ? envelope.readToDeleteMs / 1000 : 0;
  row->playStatus = rule.playStatusOwn ? (selfMsg ? 1 : 0) : 1;
  row->topicSequenceId = topicSequenceId;
  if (global_id) row->global_id = global_id;
  if (server_time) row->server_time = static_cast<double>(*server_time) / 1000.0;
  row->messageType = rule.messageType;
  row->readCount = rule.readCount ? *rule.readCount : (selfMsg ? 1 : 0);
  receiving::takeScheduleFileKeys(*row, fields);
  return row;
}

}  // namespace

bool DNMRIMMessageReceiveServicer::process_MessageWithControlType(int controlType, const EnvelopeFields& fields,
                                                                  const QString& senderName, bool selfMsg,
                                                                  std::optional<qint64> global_id,
                                                                  qint64 topicSequenceId,
                                                                  std::optional<qint64> server_time,
                                                                  database::Connection& db, const QString& sn) {
  const QString account = userName();
  const DirectEnvelope envelope = readDirectEnvelope(fields, senderName);

  // 1, 2: the other party of the conversation.
  const QString roomAccountName = selfMsg ? envelope.receiver : senderName;
  if (roomAccountName.isEmpty()) {
    DLogInfo("receive msg but chatroomAccountName.length = 0");
    return true;
  }
  if (selfMsg && roomAccountName == account) {
    DLogInfo("error self msg but receiver is self");
    return true;
  }

  // 3: deleted for everyone, or older than a clearing of the conversation or of all history.
  receiving::PageChecks* const page = pageChecks();
  if (deletedInConversation(global_id, server_time, roomAccountName, page, db)) {
    DLogInfo("message %@ drop by sync deleted", idArg(global_id));
    return true;
  }

  // 4, 5: the service's copy of what this device sent only confirms the row it holds.
  std::optional<qint64> checkMode;
  const QString deviceUuid = uuid();
  if (selfMsg && !deviceUuid.isEmpty() && envelope.fromUUID == deviceUuid) {
    if (controlType == foundation::kTypeReaction) {
      checkMode = 0;
    } else if (controlType == foundation::kWireScheduledText) {
      checkMode = 1;
    } else {
      confirmOwnCopy(envelope.trId, account, global_id, server_time, needUIUpdate(), db);
      return true;
    }
  }
  const receiving::KindRule rule = receiving::ruleForControlType(controlType, receiving::PageForm::OneToOne);
  if (!checkMode) checkMode = rule.duplicateCheckMode ? *rule.duplicateCheckMode : envelope.checkMode;

  // 6: duplicates.
  if (isStoredAlready(*this, *checkMode, envelope, senderName, global_id, server_time, page, db)) {
    DLogInfo("receive exist 1v1 message");
    return true;
  }

  // 7: the encrypted payload and its content key are required.
  const std::optional<EncryptedPayload> payload = readEncryptedPayload(fields, global_id);
  if (!payload) return true;

  // 8, 9: the row, still encrypted.
  const ChatPtr row =
      encryptedRow(envelope, *payload, rule, fields, senderName, selfMsg, topicSequenceId, global_id, server_time);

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
  row->dueDate = processMessage_duedateWithCap(integerOfValue(fields[F::DueDate]), server_time, room);

  // 12, 13: stored, then decrypted (a row without its key stays stored for a later retry); a text
  // decrypted ahead with the key its decryption reads is stored once, decoded.
  if (page) page->noteWritten(global_id);
  const DecodedAhead ahead = decode_storeDecodedChat(row, payload->hashContent, db);
  if (ahead == DecodedAhead::NotStored) return false;
  if (ahead == DecodedAhead::NotTaken) {
    // Only a row that waits encrypted needs its cipher text as its stored text.
    row->setText(receiving::encryptedText(payload->hashContent));
    if (!row->createWithDB(db)) {
      DLogWarn("message %@ not stored", idArg(global_id));
      return false;
    }
    decode_decodeChat(row, true, db, sn, false, payload->hashContent);
  }

  // 14: the peer renewed its default key.
  if (!selfMsg && envelope.defaultKeyCreateDate.value_or(0) > 0)
    handleDefaultKeyUpdateCheck(room, static_cast<double>(*envelope.defaultKeyCreateDate), db);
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
