// DNMRIMMessageReceiveServicer, process_: edits and deletes for everyone of one-to-one messages.
// Both run inside the account's unit of work on the handle passed in. Only the author of a
// message changes it: the sender compared is the one the service vouched for, never a name the
// envelope carries.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedMessage.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

using foundation::integerExistForKey;
using foundation::stringExistForKey;
using receiving::idArg;
using receiving::secondsForKey;

using foundation::kNotificationListDeleted;

constexpr int kDefaultEditHashType = 2;

constexpr const char* kSelfReceiverLog = "error self msg but receiver is self";
constexpr const char* kNotAuthorLog = "%s -- %@ is not the author %@ of message %@ -- drop";
constexpr const char* kNotOwnDeviceLog = "%s -- own message from %@ -- drop";

const char kUpdateEditSQL[] =
    "UPDATE Message SET msg = ?, show = ?, hash_type = ?, hash_id = ?, hash_content_key = ?, edited = ?, "
    "send_time = ?, status = ? WHERE id = ?";

// Bots are named with a leading "@" and have rooms of their own type.
qint64 roomTypeFor(const QString& accountName) {
  return accountName.startsWith(QLatin1Char('@')) ? ChatRoom::kTypeBusiness : ChatRoom::kTypePerson;
}

// The row of the message, hidden rows included.
ChatPtr storedMessage(std::optional<qint64> globalId, database::Connection& db) {
  return globalId ? Chat::readByGlobalID(*globalId, std::nullopt, db) : nullptr;
}

QString encryptedText(const QString& hashContent) {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}});
}

bool writeEdit(const Chat& row, database::Connection& db) {
  if (!row.chatId()) return false;
  return db.executeUpdate(
      QString::fromLatin1(kUpdateEditSQL),
      {records::bindValue(row.text()), records::bindValue(row.show), records::bindValue(row.hash_type),
       records::bindValue(row.hashID), records::bindValue(row.hashContentKey), records::bindValue(row.edited),
       records::bindValue(row.send_time), records::bindValue(row.sendStatus), records::bindValue(row.chatId())});
}

}  // namespace

bool DNMRIMMessageReceiveServicer::process_EditMessage(const QJsonObject& payloadDic, const QString& senderName,
                                                       bool selfMsg, std::optional<qint64>, qint64 topicSequenceId,
                                                       std::optional<qint64> server_time, database::Connection& db,
                                                       const QString& sn) {
  static const char* const kOperation = "process_EditMessage";
  const QString account = userName();
  // The own flag claims the account wrote this; only the account's devices may claim it.
  if (selfMsg && senderName != account) {
    DLogWarn(kNotOwnDeviceLog, kOperation, senderName);
    return true;
  }

  // 1: the edited message and its new payload are required.
  const std::optional<qint64> editGlobalId = integerExistForKey(payloadDic, QStringLiteral("edit_global_id"));
  const QString hashContent = stringExistForKey(payloadDic, QStringLiteral("hash_content"));
  if (!editGlobalId || hashContent.isNull()) return true;
  QString hashContentKey = stringExistForKey(payloadDic, QStringLiteral("hash_content_key"));
  if (hashContentKey.isNull()) hashContentKey = QStringLiteral("");
  const std::optional<qint64> hashId = integerExistForKey(payloadDic, QStringLiteral("hash_id"));
  const std::optional<qint64> hashType = integerExistForKey(payloadDic, QStringLiteral("hash_type"));
  const std::optional<qint64> envelopeId = integerExistForKey(payloadDic, QStringLiteral("id"));
  const std::optional<double> editTime =
      server_time ? std::optional<double>(static_cast<double>(*server_time) / 1000.0) : std::nullopt;

  // 2 to 5: the message is stored.
  if (const ChatPtr row = storedMessage(editGlobalId, db)) {
    if (!receiving::editReplaces(*row, kOperation, idArg(envelopeId), senderName, *editGlobalId, editTime)) return true;
    row->setText(encryptedText(hashContent));
    row->hashContentKey = hashContentKey;
    row->hashID = hashId;
    row->show = 0;
    row->hash_type = hashType ? *hashType : kDefaultEditHashType;
    row->edited = 1;
    row->sendStatus = -2;
    row->send_time = editTime;
    if (!writeEdit(*row, db)) {
      DLogWarn("%s -- edit of %@ not stored", kOperation, *editGlobalId);
      return false;
    }
    decode_decodeChat(row, false, db, sn, false);
    return true;
  }

  // 6: not stored (yet); a message deleted for everyone stays deleted.
  if (DeletedMessage::loadByGlobalID(*editGlobalId, db)) return true;

  QString roomAccountName;
  if (selfMsg) {
    roomAccountName = stringExistForKey(payloadDic, QStringLiteral("receiver"));
    if (roomAccountName.isNull()) return true;
    if (roomAccountName == account) {
      DLogInfo(kSelfReceiverLog);
      return true;
    }
  } else {
    roomAccountName = senderName;
  }

  const double time = secondsForKey(payloadDic, QStringLiteral("time")).value_or(0.0);
  QString fromUUID = stringExistForKey(payloadDic, QStringLiteral("uuid"));
  if (fromUUID.isNull()) fromUUID = QStringLiteral("");

  // The edited message takes the place of the one it replaces.
  auto row = std::make_shared<Chat>();
  row->sender = senderName;
  row->sendStatus = -2;
  row->tr_id = envelopeId.value_or(-1);
  row->time = time;
  row->tr_time = time;
  row->show = 1;
  row->setText(encryptedText(hashContent));
  row->hash_type = hashType;
  row->hashContentKey = hashContentKey;
  row->hashID = hashId;
  row->fromDevice = platform::checkedInt32(integerExistForKey(payloadDic, QStringLiteral("from"))).value_or(0);
  row->send_time = editTime;
  row->fromUUID = fromUUID;
  row->readToDeleteTime =
      integerExistForKey(payloadDic, QStringLiteral("read_to_delete_millisecond")).value_or(0) / 1000;
  row->playStatus = 1;
  row->topicSequenceId = topicSequenceId;
  row->edited = 1;
  row->global_id = editGlobalId;
  if (editTime) row->server_time = std::min(time, *editTime);
  row->messageType = Chat::kTypeText;
  row->readCount = selfMsg ? 1 : 0;

  const ChatRoomPtr room =
      ChatRoom::getOrCreateChatRoomByAccountName(roomAccountName, roomTypeFor(roomAccountName), db);
  if (room && room->chatRoomId()) row->chatroomId = static_cast<int>(*room->chatRoomId());
  row->dueDate = processMessage_duedateWithMessage(payloadDic, server_time, room, selfMsg);

  if (!row->chatroomId || !row->createWithDB(db)) {
    DLogWarn("%s -- edited message %@ not stored", kOperation, *editGlobalId);
    return false;
  }
  decode_decodeChat(row, true, db, sn, false);
  return true;
}

bool DNMRIMMessageReceiveServicer::process_DeleteMessage(const QJsonObject& payloadDic, const QString& senderName,
                                                         bool selfMsg, std::optional<qint64> server_time,
                                                         database::Connection& db, const QString&) {
  static const char* const kOperation = "process_DeleteMessage";
  const QString account = userName();
  if (selfMsg && senderName != account) {
    DLogWarn(kNotOwnDeviceLog, kOperation, senderName);
    return true;
  }

  // 1
  const QJsonDocument document =
      MiscUtil::receiveJsonObject(stringExistForKey(payloadDic, QStringLiteral("delete_msgs")));
  if (!document.isArray()) return true;
  const QJsonArray items = document.array();
  QString roomAccountName = stringExistForKey(payloadDic, QStringLiteral("receiver"));
  if (roomAccountName.isNull()) roomAccountName = senderName;
  const bool showMark = FeatureControl::instance().showDeleteMsg();

  // 2
  for (const QJsonValue& value : items) {
    if (!value.isObject()) continue;
    const QJsonObject item = value.toObject();
    const std::optional<double> time = secondsForKey(item, QStringLiteral("time"));
    const std::optional<qint64> msgFrom = integerExistForKey(item, QStringLiteral("msg_from"));
    const std::optional<qint64> trId = integerExistForKey(item, QStringLiteral("id"));
    const std::optional<qint64> globalId = integerExistForKey(item, QStringLiteral("global_id"));

    // b: a photo of an album.
    if (const AlbumMediaPtr media = globalId ? AlbumMedia::readByGlobalId(*globalId, std::nullopt, db) : nullptr) {
      if (!media->sender.isNull() && media->sender == senderName) {
        media->hideNoNotifyWithDB(db);
        if (needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(media);
        MessageHooks::postMessageReadUpdate();
      } else {
        DLogWarn(kNotAuthorLog, kOperation, senderName, media->sender, *globalId);
      }
    }

    // c: a stored message becomes a deletion mark.
    if (const ChatPtr row = storedMessage(globalId, db)) {
      if (row->sender.isNull() || row->sender != senderName) {
        DLogWarn(kNotAuthorLog, kOperation, senderName, row->sender, *globalId);
        continue;
      }
      if (!showMark) row->show = 0;
      row->clearWithDB(db);
      row->messageType = Chat::kTypeHidden;
      row->dueDate = platform::NetworkClock::sharedNetworkClock().now();
      row->updateMsgTypeAndTextAndShowWithDB(db);
      row->updateDuedateWithDB(db);
      if (needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(row);
      MessageHooks::postMessageReadUpdate();
      continue;
    }

    // d: not stored yet; the mark keeps the message from being shown when it arrives.
    const QString markRoomName = selfMsg ? roomAccountName : senderName;
    if (selfMsg && markRoomName == account) {
      DLogInfo(kSelfReceiverLog);
      return true;
    }
    auto mark = std::make_shared<Chat>();
    mark->sender = senderName;
    mark->sendStatus = 1;
    mark->tr_id = trId;
    mark->time = time;
    mark->tr_time = time;
    mark->send_time = time;
    mark->server_time = time;
    mark->readCount = 0;
    mark->show = showMark ? 1 : 0;
    mark->setText(QStringLiteral(""));
    mark->hash_type = 0;
    mark->hashContentKey = QStringLiteral("");
    mark->hashID = 0;
    mark->fromDevice = platform::checkedInt32(msgFrom);
    mark->fromUUID = QStringLiteral("");
    mark->readToDeleteTime = 0;
    mark->playStatus = 1;
    mark->global_id = globalId;
    mark->messageType = Chat::kTypeHidden;
    mark->dueDate = platform::NetworkClock::sharedNetworkClock().now();
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(markRoomName, roomTypeFor(markRoomName), db);
    if (room && room->chatRoomId()) mark->chatroomId = static_cast<int>(*room->chatRoomId());
    // Without its mark the message would be shown when it arrives.
    if (!mark->chatroomId || !mark->createWithDB(db)) {
      DLogWarn("%s -- deletion mark of %@ not stored", kOperation, idArg(globalId));
      return false;
    }
  }

  // 3: the in-app notification list, for deletes of other accounts.
  if (items.isEmpty() || senderName == LoginManager::instance().loginAccountName() || !items.first().isObject()) {
    return true;
  }
  receiving::NotificationListEntry entry;
  entry.type = kNotificationListDeleted;
  entry.sender = senderName;
  entry.globalId = integerExistForKey(items.first().toObject(), QStringLiteral("global_id"));
  entry.groupId = 0;
  if (server_time) entry.time = static_cast<double>(*server_time) / 1000.0;
  entry.dbAccountName = account;
  receiving::listDeletedMessages(entry, items.size(), db);
  return true;
}
