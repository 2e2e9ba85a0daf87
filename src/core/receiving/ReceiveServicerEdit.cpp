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

// Applies only when the edited message is already stored: an envelope without hash_type then
// writes 2, one with hash_type 3 writes 3.
constexpr int kDefaultEditHashType = 2;

constexpr const char* kSelfReceiverLog = "error self msg but receiver is self";
// The arguments go in this order: operation, the sender vouched for, the author on the stored row,
// the message id. Swapping the two names would make the log blame the wrong account.
constexpr const char* kNotAuthorLog = "%s -- %@ is not the author %@ of message %@ -- drop";
constexpr const char* kNotOwnDeviceLog = "%s -- own message from %@ -- drop";

// The nine placeholders are filled by position from the list in writeEdit, with the row id last
// for the WHERE clause. A column added here needs its value at the same place there.
const char kUpdateEditSQL[] =
    "UPDATE Message SET msg = ?, show = ?, hash_type = ?, hash_id = ?, hash_content_key = ?, edited = ?, "
    "send_time = ?, status = ? WHERE id = ?";

// Bots are named with a leading "@" and have rooms of their own type.
qint64 roomTypeFor(const QString& accountName) {
  return accountName.startsWith(QLatin1Char('@')) ? ChatRoom::kTypeBusiness : ChatRoom::kTypePerson;
}

// The row of the message, hidden rows included.
ChatPtr storedMessage(std::optional<qint64> globalId, database::Connection& db) {
  // Without an id there is no lookup at all; the null result sends the caller down its "not
  // stored" path.
  return globalId ? Chat::readByGlobalID(*globalId, std::nullopt, db) : nullptr;
}

// Wraps the payload as {"hash_content": "..."}. The stored row and the newly built row both get
// their text from here, so decode_decodeChat is handed the same shape whichever way the edit was
// applied.
QString encryptedText(const QString& hashContent) {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}});
}

bool writeEdit(const Chat& row, database::Connection& db) {
  // The UPDATE finds its row by local id, so a row without one cannot be written and counts as a
  // failed write.
  if (!row.chatId()) return false;
  return db.executeUpdate(
      QString::fromLatin1(kUpdateEditSQL),
      {records::bindValue(row.text()), records::bindValue(row.show), records::bindValue(row.hash_type),
       records::bindValue(row.hashID), records::bindValue(row.hashContentKey), records::bindValue(row.edited),
       records::bindValue(row.send_time), records::bindValue(row.sendStatus), records::bindValue(row.chatId())});
}

// What an edit envelope carries: the message edited and its new payload.
struct EditEnvelope {
  // Two ids travel together: this one names the message being edited, while envelopeId is the id
  // of the envelope that carries the edit.
  qint64 editGlobalId = 0;
  QString hashContent;
  QString hashContentKey;  // empty when absent
  std::optional<qint64> hashId;
  std::optional<qint64> hashType;
  std::optional<qint64> envelopeId;
  // Stays unset when the caller has no server time, so send_time is then unset too.
  std::optional<double> editTime;  // the server time, in seconds
};

// Nullopt without the edited message's id or the new payload.
std::optional<EditEnvelope> readEdit(const QJsonObject& payloadDic, std::optional<qint64> server_time) {
  const std::optional<qint64> editGlobalId = integerExistForKey(payloadDic, QStringLiteral("edit_global_id"));
  const QString hashContent = stringExistForKey(payloadDic, QStringLiteral("hash_content"));
  // The test is for null, not empty: a hash_content that is present but "" still passes as a
  // payload.
  if (!editGlobalId || hashContent.isNull()) return std::nullopt;
  EditEnvelope edit;
  edit.editGlobalId = *editGlobalId;
  edit.hashContent = hashContent;
  edit.hashContentKey = stringExistForKey(payloadDic, QStringLiteral("hash_content_key"));
  // QString tells null from empty; turning null into "" here keeps the field's promise, so later
  // code need not test for null.
  if (edit.hashContentKey.isNull()) edit.hashContentKey = QStringLiteral("");
  edit.hashId = integerExistForKey(payloadDic, QStringLiteral("hash_id"));
  edit.hashType = integerExistForKey(payloadDic, QStringLiteral("hash_type"));
  edit.envelopeId = integerExistForKey(payloadDic, QStringLiteral("id"));
  // Milliseconds become seconds, and dividing by 1000.0 keeps the fraction: 12500 gives 12.5.
  edit.editTime = server_time ? std::optional<double>(static_cast<double>(*server_time) / 1000.0) : std::nullopt;
  return edit;
}

// The row of a message edited before it arrived: the edited message takes the place of the one it
// replaces. Its room and due date are left to the caller.
ChatPtr editedMessageRow(const QJsonObject& payloadDic, const EditEnvelope& edit, const QString& senderName,
                         bool selfMsg, qint64 topicSequenceId) {
  // The original sending time as the envelope gives it, or 0 when it is absent.
  const double time = secondsForKey(payloadDic, QStringLiteral("time")).value_or(0.0);
  QString fromUUID = stringExistForKey(payloadDic, QStringLiteral("uuid"));
  if (fromUUID.isNull()) fromUUID = QStringLiteral("");

  auto row = std::make_shared<Chat>();
  row->sender = senderName;
  row->sendStatus = foundation::kSendStatusNotDecoded;
  // The row takes the envelope's own id here, with -1 standing for none; the edited message's id
  // goes into global_id below, which is what later lookups use.
  row->tr_id = edit.envelopeId.value_or(-1);
  row->time = time;
  row->tr_time = time;
  row->show = 1;
  row->setText(encryptedText(edit.hashContent));
  row->hash_type = edit.hashType;
  row->hashContentKey = edit.hashContentKey;
  row->hashID = edit.hashId;
  row->fromDevice = platform::checkedInt32(integerExistForKey(payloadDic, QStringLiteral("from"))).value_or(0);
  row->send_time = edit.editTime;
  row->fromUUID = fromUUID;
  // Integer division drops the fraction: 1999 ms becomes 1, and a missing key becomes 0.
  row->readToDeleteTime =
      integerExistForKey(payloadDic, QStringLiteral("read_to_delete_millisecond")).value_or(0) / 1000;
  row->playStatus = 1;
  row->topicSequenceId = topicSequenceId;
  row->edited = 1;
  row->global_id = edit.editGlobalId;
  // The message must not appear to have reached the server later than it was sent because of the
  // edit. With time 100 and edit time 160, server_time is 100 while send_time is 160; without an
  // edit time the field is left alone.
  if (edit.editTime) row->server_time = std::min(time, *edit.editTime);
  row->messageType = Chat::kTypeText;
  // The account's own message starts out as read, anyone else's as unread.
  row->readCount = selfMsg ? 1 : 0;
  return row;
}

constexpr const char* kDeleteOperation = "process_DeleteMessage";

// 2b: a photo of an album is hidden when the deleter sent it.
void deleteAlbumPhoto(DNMRIMMessageReceiveServicer& servicer, const AlbumMediaPtr& media, const QString& senderName,
                      qint64 globalId, database::Connection& db) {
  // A photo with no recorded sender matches nobody, so it stays visible rather than being hidden
  // on an unproven claim.
  if (!media->sender.isNull() && media->sender == senderName) {
    media->hideNoNotifyWithDB(db);
    if (servicer.needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(media);
    MessageHooks::postMessageReadUpdate();
  } else {
    DLogWarn(kNotAuthorLog, kDeleteOperation, senderName, media->sender, globalId);
  }
}

// 2c: a stored message of the deleter becomes a deletion mark.
void deleteStoredMessage(DNMRIMMessageReceiveServicer& servicer, const ChatPtr& row, const QString& senderName,
                         qint64 globalId, bool showMark, database::Connection& db) {
  // An unknown author is treated like a wrong one: the row is left untouched.
  if (row->sender.isNull() || row->sender != senderName) {
    DLogWarn(kNotAuthorLog, kDeleteOperation, senderName, row->sender, globalId);
    return;
  }
  // With marks switched on, show keeps its present value, so a row that was already hidden is not
  // brought back by its deletion.
  if (!showMark) row->show = 0;
  row->clearWithDB(db);
  row->messageType = Chat::kTypeHidden;
  row->dueDate = platform::NetworkClock::sharedNetworkClock().now();
  // Both update calls receive only the database handle and take their values from the row, so
  // show, type and due date have to be set before them.
  row->updateMsgTypeAndTextAndShowWithDB(db);
  row->updateDuedateWithDB(db);
  if (servicer.needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(row);
  MessageHooks::postMessageReadUpdate();
}

// 2d: the mark of a message not stored yet, which keeps it from being shown when it arrives. Its
// room is left to the caller.
ChatPtr deletionMark(const QJsonObject& item, const QString& senderName, bool showMark) {
  // One time from the item fills all four time fields of the mark; if it is missing, all four stay
  // unset.
  const std::optional<double> time = secondsForKey(item, QStringLiteral("time"));
  const std::optional<qint64> msgFrom = integerExistForKey(item, QStringLiteral("msg_from"));
  auto mark = std::make_shared<Chat>();
  mark->sender = senderName;
  mark->sendStatus = 1;
  mark->tr_id = integerExistForKey(item, QStringLiteral("id"));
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
  // This id lets storedMessage find the mark later. When the same deletion arrives twice, the
  // second pass finds the mark, whose sender matches, and updates it instead of adding another.
  mark->global_id = integerExistForKey(item, QStringLiteral("global_id"));
  mark->messageType = Chat::kTypeHidden;
  mark->dueDate = platform::NetworkClock::sharedNetworkClock().now();
  return mark;
}

}  // namespace

// True means the envelope is dealt with, which includes edits that are dropped or incomplete.
// False is returned only when the row could not be written or its room could not be determined.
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
  const std::optional<EditEnvelope> edit = readEdit(payloadDic, server_time);
  if (!edit) return true;

  // 2 to 5: the message is stored.
  if (const ChatPtr row = storedMessage(edit->editGlobalId, db)) {
    // Asked before any field is changed, because the decision compares the edit with the row as
    // stored. A refusal leaves the row as it was and still counts as handled.
    if (!receiving::editReplaces(*row, kOperation, idArg(edit->envelopeId), senderName, edit->editGlobalId,
                                 edit->editTime))
      return true;
    row->setText(encryptedText(edit->hashContent));
    row->hashContentKey = edit->hashContentKey;
    row->hashID = edit->hashId;
    row->show = 0;
    row->hash_type = edit->hashType ? *edit->hashType : kDefaultEditHashType;
    row->edited = 1;
    // The new payload is still encrypted, so the row goes back to "not decoded", and with show at
    // 0, until decode_decodeChat has run on it.
    row->sendStatus = foundation::kSendStatusNotDecoded;
    row->send_time = edit->editTime;
    // Decoding starts only once the new payload is in the database; a failed write ends here.
    if (!writeEdit(*row, db)) {
      DLogWarn("%s -- edit of %@ not stored", kOperation, edit->editGlobalId);
      return false;
    }
    decode_decodeChat(row, false, db, sn, false);
    return true;
  }

  // 6: not stored (yet); a message deleted for everyone stays deleted.
  if (DeletedMessage::loadByGlobalID(edit->editGlobalId, db)) return true;

  // The room is named after the other party. For account A, an edit from A's own device with
  // receiver B belongs to room B, and so does an edit sent by B.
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

  const ChatPtr row = editedMessageRow(payloadDic, *edit, senderName, selfMsg, topicSequenceId);
  const ChatRoomPtr room =
      ChatRoom::getOrCreateChatRoomByAccountName(roomAccountName, roomTypeFor(roomAccountName), db);
  // The id is set before the insert, and the room is also an input to the due date on the next
  // line. Without a room, chatroomId stays unset and the check below stops before inserting.
  if (room && room->chatRoomId()) row->chatroomId = static_cast<int>(*room->chatRoomId());
  row->dueDate = processMessage_duedateWithMessage(payloadDic, server_time, room, selfMsg);

  if (!row->chatroomId || !row->createWithDB(db)) {
    DLogWarn("%s -- edited message %@ not stored", kOperation, edit->editGlobalId);
    return false;
  }
  // The second argument is true for a row just created and false for the stored row that was
  // updated above.
  decode_decodeChat(row, true, db, sn, false);
  return true;
}

// Each item is tried as an album photo, then as a stored message, and otherwise leaves a mark for
// a message still to come. False is returned only when such a mark could not be stored.
bool DNMRIMMessageReceiveServicer::process_DeleteMessage(const QJsonObject& payloadDic, const QString& senderName,
                                                         bool selfMsg, std::optional<qint64> server_time,
                                                         database::Connection& db, const QString&) {
  const QString account = userName();
  if (selfMsg && senderName != account) {
    DLogWarn(kNotOwnDeviceLog, kDeleteOperation, senderName);
    return true;
  }

  // 1
  const QJsonDocument document =
      MiscUtil::receiveJsonObject(stringExistForKey(payloadDic, QStringLiteral("delete_msgs")));
  if (!document.isArray()) return true;
  const QJsonArray items = document.array();
  QString roomAccountName = stringExistForKey(payloadDic, QStringLiteral("receiver"));
  // For an own delete the sender is the account itself, so a missing receiver ends at the
  // self-receiver check below instead of creating a room with oneself.
  if (roomAccountName.isNull()) roomAccountName = senderName;
  // Read once, so all items of one envelope are treated alike.
  const bool showMark = FeatureControl::instance().showDeleteMsg();

  // 2
  for (const QJsonValue& value : items) {
    if (!value.isObject()) continue;
    const QJsonObject item = value.toObject();
    const std::optional<qint64> globalId = integerExistForKey(item, QStringLiteral("global_id"));

    // A photo match does not finish the item: the message row with the same id is still looked up
    // afterwards.
    if (const AlbumMediaPtr media = globalId ? AlbumMedia::readByGlobalId(*globalId, std::nullopt, db) : nullptr) {
      deleteAlbumPhoto(*this, media, senderName, *globalId, db);
    }
    if (const ChatPtr row = storedMessage(globalId, db)) {
      deleteStoredMessage(*this, row, senderName, *globalId, showMark, db);
      // Also reached when the author did not match, so a refused delete never goes on to create a
      // mark for that message.
      continue;
    }

    // d: not stored yet.
    const QString markRoomName = selfMsg ? roomAccountName : senderName;
    if (selfMsg && markRoomName == account) {
      DLogInfo(kSelfReceiverLog);
      // Leaves the whole envelope, since the receiver is the same for all of its items; items
      // handled earlier in the loop keep their changes.
      return true;
    }
    const ChatPtr mark = deletionMark(item, senderName, showMark);
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(markRoomName, roomTypeFor(markRoomName), db);
    if (room && room->chatRoomId()) mark->chatroomId = static_cast<int>(*room->chatRoomId());
    // Without its mark the message would be shown when it arrives.
    if (!mark->chatroomId || !mark->createWithDB(db)) {
      DLogWarn("%s -- deletion mark of %@ not stored", kDeleteOperation, idArg(globalId));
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
  // One entry stands for the whole batch: for three deletions it carries the first item's id and
  // the count 3. The count is the length of the array as received, including entries the loop
  // skipped.
  entry.globalId = integerExistForKey(items.first().toObject(), QStringLiteral("global_id"));
  entry.groupId = 0;
  if (server_time) entry.time = static_cast<double>(*server_time) / 1000.0;
  entry.dbAccountName = account;
  receiving::listDeletedMessages(entry, items.size(), db);
  return true;
}
