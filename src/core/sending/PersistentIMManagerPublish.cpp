// Publishing one-to-one rows: the outgoing envelope, single and batch publishing through the
// signed-in account's web servicer, and the send-status ladder that the service's confirmations
// climb. Completions read every row again: nothing of publishing is kept in memory.
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantList>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendDelivery.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NetworkClock.h"

namespace {

// The peer's receipt can come before this computer hears that the service took the row (the peer
// reads at once, the confirmation is slow); it then found the row still sending. The room keeps
// the peer's read moment, so a confirmed row it covers is read now, its countdown started.
void takeEarlierPeerRead(const Chat& row, const ContactPtr& contact) {
  // The comparison needs the time the service gave the row and the room it belongs to, so a row
  // missing either is left as it is.
  if (!row.server_time || !row.chatroomId || !contact) return;
  const ChatRoomPtr room = ChatRoom::readByID(static_cast<qint64>(*row.chatroomId));
  // The bound is inclusive: with a server_time of 100, a lastReadTime of 100 or 105 covers the
  // row, while 99 returns here.
  if (!room || !room->lastReadTime || *room->lastReadTime < *row.server_time) return;
  // The receiver gets the room's stored read moment, not the row's time, so the receipt is handled
  // as if it had arrived just now.
  if (const auto receiver = DNMRIMMessageReceiveServicer::forAccount(LoginManager::instance().loginAccountName()))
    receiver->processMessage_processRceiveReadTimeOverWholeRoom(*room->lastReadTime, contact->accountName);
}

// Wire types (MSG_CONTROL_TYPE) and kinds the envelope treats apart.
using foundation::kTypePin;
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypeReaction;
using foundation::kTypeText;
using foundation::kWireEdit;
using foundation::kWireImage;
using foundation::kWireVoice;

// Send statuses of the ladder.
constexpr int kStatusSent = 2;
// An album photo ends one step above kStatusSent, at the same value getSendStatusFinishSending
// gives for an image row.
constexpr int kStatusAlbumItemSent = 3;
constexpr int kStatusBotSent = 4;

// This text and the three below it are the reasons publishChatsToServer passes to its completion
// along with false.
const QString kRoomOrContactNil = QStringLiteral("1v1 publishMessage room is nil, or contact nil");
const QString kSendChatsEmpty = QStringLiteral("send chats empty");
const QString kNothingToSend = QStringLiteral("send chats nothing to send");
const QString kNoWebServicer = QStringLiteral("send chats no web servicer");
const QString kFeedbackMsgOwner = QStringLiteral("feedback_msg_owner");

// A range test, so it relies on the numbers from kTypePostAdded to kTypePostCommented belonging to
// post notices; another kind numbered inside the range would be sent with its own wire type and no
// read-to-delete period.
bool isPostNotice(int kind) {
  return kind >= kTypePostAdded && kind <= kTypePostCommented;
}

// Asked anew at each call, so a completion that runs after an account switch compares the row's
// sender with the account signed in at that moment.
QString loginName() {
  return LoginManager::instance().loginAccountName();
}

// The keys every envelope shares, from the row's id and time, the peer and the cipher result.
QJsonObject commonEnvelope(qint64 id, double time, int wireType, int from, const ChatRoomPtr& room,
                           const QJsonObject& cipher) {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString displayName = login.loginDisplayName();
  const QVariant keyCreateDate = AccountPreferenceManager::instance().getDefaultKeyCreateDateByAccountName(account);
  QJsonObject envelope;
  // The key is spelled "chiperText" in the cipher result and must be read that way. A key that is
  // not there gives an undefined value, and inserting that into a QJsonObject leaves the entry
  // out.
  envelope.insert(QStringLiteral("hash_content"), cipher.value(QStringLiteral("chiperText")));
  envelope.insert(QStringLiteral("type"), wireType);
  envelope.insert(QStringLiteral("id"), id);
  // This is the row's own time, while send_time below is the network clock at the moment the
  // envelope is built; the two drift apart for a row that waited or is sent again.
  envelope.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(time));
  envelope.insert(QStringLiteral("user_id"), account);
  envelope.insert(QStringLiteral("display_name"), displayName.isEmpty() ? account : displayName);
  envelope.insert(QStringLiteral("hash_content_key"), cipher.value(QStringLiteral("hashContentKey")));
  envelope.insert(QStringLiteral("hash_id"), cipher.value(QStringLiteral("hashID")));
  envelope.insert(QStringLiteral("hash_type"), cipher.value(QStringLiteral("encodeType")));
  envelope.insert(QStringLiteral("from"), from);
  // Dereferenced without a test: both publishing methods and singleEnvelope return early when the
  // room or its ownContact is null, and a new caller must do the same.
  envelope.insert(QStringLiteral("receiver"), room->ownContact->accountName);
  envelope.insert(QStringLiteral("send_time"),
                  MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().now()));
  // The value for a new message; singleEnvelope replaces it with 0 for an edit.
  envelope.insert(QStringLiteral("duplicate_check_mode"), 1);
  envelope.insert(QStringLiteral("default_key_create_date"),
                  keyCreateDate.isValid() ? QJsonValue::fromVariant(keyCreateDate) : QJsonValue(0));
  return envelope;
}

// A reaction carries the owner of the message it reacts to, when its text names one.
void copyFeedbackOwner(const MessageProtocol& row, int wireType, QJsonObject& envelope) {
  // Comparing the wire type works because both the single and the batch envelope leave a
  // reaction's kind unchanged. When the text is not JSON or lacks the owner, the key is left out.
  if (wireType != kTypeReaction) return;
  const std::optional<QJsonObject> text = row.txtDict();
  if (text && text->contains(kFeedbackMsgOwner)) envelope.insert(kFeedbackMsgOwner, text->value(kFeedbackMsgOwner));
}

// The envelope of a message row in a batch: "from" 0, media kinds as their wire types.
QJsonObject batchChatEnvelope(const Chat& row, const ChatRoomPtr& room, const QJsonObject& cipher) {
  // Only voice and image are mapped here; other kinds go out under their stored number, and a
  // missing kind as 0. singleEnvelope differs: it sends most kinds as text.
  int wireType = row.messageType.value_or(0);
  if (wireType == Chat::kTypeVoice)
    wireType = kWireVoice;
  else if (wireType == Chat::kTypeImage)
    wireType = kWireImage;
  QJsonObject envelope = commonEnvelope(row.chatId().value_or(0), row.time.value_or(0), wireType, 0, room, cipher);
  envelope.insert(QStringLiteral("uuid"), row.fromUUID.isNull() ? QStringLiteral("") : row.fromUUID);
  // The row keeps seconds and the envelope carries milliseconds: 30 becomes 30000, and a missing
  // period becomes 0.
  envelope.insert(QStringLiteral("read_to_delete_millisecond"),
                  static_cast<double>(row.readToDeleteTime.value_or(0)) * 1000.0);
  copyFeedbackOwner(row, wireType, envelope);
  return envelope;
}

// The envelope of an album photo in a batch: no read-to-delete time, this device's UUID.
QJsonObject batchAlbumEnvelope(const AlbumMedia& item, const ChatRoomPtr& room, const QJsonObject& cipher) {
  int wireType = item.messageType.value_or(0);
  if (wireType == AlbumMedia::kTypeImage) wireType = kWireImage;
  QJsonObject envelope = commonEnvelope(item.chatId().value_or(0), item.time.value_or(0), wireType, 0, room, cipher);
  envelope.insert(QStringLiteral("uuid"), LoginManager::instance().loginUUID());
  copyFeedbackOwner(item, wireType, envelope);
  return envelope;
}

// A row the service took carries its global id (written when the delivery was reported).
bool takenByService(const MessageProtocol& row) {
  // A missing global id and a stored 0 mean the same: not taken.
  return row.global_id.value_or(0) != 0;
}

// One pass of the batch completion over a message row.
void finishBatchChat(const ChatPtr& passed, bool botPeer, const ContactPtr& contact) {
  const ChatPtr row = Chat::read(passed->chatId().value_or(0));
  // The row may have been removed, or another account signed in, while the request was under way;
  // in either case nothing is written.
  if (!row || row->sender != loginName()) return;
  DLogInfo("publish chat to messagebox server completed %d", row->chatId().value_or(0));
  // The completion is handed all rows of the batch, including those left out when building stopped
  // early. Without this test they would be marked as sent too.
  if (!takenByService(*row)) return;
  // A kind whose finished status is 0 ends at 2 for a person.
  int finished = botPeer ? kStatusBotSent : PersistentIMManager::getSendStatusFinishSending(row);
  if (finished == 0) finished = kStatusSent;
  // Climb only: a later pass must not pull a row back from a higher status such as read.
  if (row->sendStatus.value_or(0) >= finished) return;
  row->sendStatus = finished;
  row->updateSendStatus();
  row->updateDuedateByAddingTimeInterval(delivery::messageLifetime(delivery::currentContact(contact)));
  // For a bot the read-to-delete countdown starts with the delivery itself. For a person this pass
  // starts none.
  if (botPeer && row->isReadToDeleteMsg()) delivery::startBurnTimer(row);
  MessageHooks::pushMessageNeedUpdateInQueue(row);
}

// One pass of the batch completion over an album photo; the album row follows its photos' time.
void finishBatchAlbumItem(const AlbumMediaPtr& passed, bool botPeer) {
  const AlbumMediaPtr item = AlbumMedia::read(passed->chatId().value_or(0));
  if (!item || item->sender != loginName()) return;
  DLogInfo("publish chat to messagebox server completed %d", item->chatId().value_or(0));
  if (!takenByService(*item)) return;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginName());
  if (!queue) return;
  bool changed = false;
  queue->inDatabase([&](database::Connection& db) {
    // Statuses 0, 1 and 2, and a missing one, climb to 3, or to 4 for a bot. An item already at 3
    // or above keeps its status, so a repeated pass does not write it again.
    if (item->sendStatus.value_or(0) <= 2) {
      item->sendStatus = botPeer ? kStatusBotSent : kStatusAlbumItemSent;
      item->updateSendStatus(db);
      changed = true;
    }
    // The album's time only moves forward: with the album at 100 and photos at 105 and then 103,
    // it becomes 105 and stays there. An album without a time takes the first one it meets. This
    // runs even when the photo's status did not change.
    const ChatPtr album = Chat::readByUniqueID(item->album_id, 1, db);
    if (album && item->server_time && (!album->server_time || *album->server_time < *item->server_time)) {
      album->server_time = item->server_time;
      album->updateServerTimeWithDB(db);
    }
    if (!botPeer && item->sendStatus.value_or(-1) == 0) {
      item->sendStatus = kStatusSent;
      item->updateSendStatus(db);
      changed = true;
    }
  });
  // The flag is set inside the block and read here, so this relies on inDatabase finishing the
  // block before it returns. Posting the update outside the block keeps it out of the database
  // work.
  if (changed) MessageHooks::pushMessageNeedUpdateInQueue(item);
}

}  // namespace

// The short form publishes the row as a new message, not as an edit.
void PersistentIMManager::publishChatToServer(const ChatPtr& row, std::optional<qint64> roomId, bool notify) {
  publishChatToServer(row, roomId, notify, false);
}

void PersistentIMManager::publishChatToServer(const ChatPtr& row, std::optional<qint64> roomId, bool /*notify*/,
                                              bool isEdited) {
  if (!row) return;
  // All checks run inside the queued block, so they judge the row and room as they are when its
  // turn comes. An early return gives the caller no signal, and this method writes no send status
  // before the service answers.
  internalQueue_->async([this, row, roomId, isEdited] {
    if (row->checkChatIsExpired()) return;
    const ChatRoomPtr room = ChatRoom::readByID(roomId);
    if (!room || !room->ownContact) {
      DLogWarn("1v1 publishMessage room is nil, or contact nil");
      return;
    }
    const QString payload = messageSendPreProcess(row);
    // Null means there is nothing to send, for example a reaction whose text is not JSON or a
    // non-text row with an empty text.
    if (payload.isNull()) return;
    const std::optional<QJsonObject> cipher = getChiperInfo(payload, room);
    if (!cipher) return;
    const QString text = MiscUtil::dictionaryToString(singleEnvelope(row, room, *cipher, isEdited));
    if (text.isNull()) return;

    const QString account = loginName();
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) {
      DLogWarn("1v1 publishMessage no web servicer for %@", account);
      return;
    }
    // The callback takes the id instead of the row, because the row may have changed in the
    // database by the time the service answers.
    const qint64 chatId = row->chatId().value_or(0);
    const ContactPtr contact = room->ownContact;
    web->message_send1v1Message(text, contact->accountName, [chatId, contact](int) {
      const ChatPtr stored = Chat::read(chatId);
      if (!stored || stored->sender != loginName()) return;
      DLogInfo("publish chat to messagebox server completed %d", chatId);
      const bool botPeer = contact->isBotAccount();
      // Only a row still at exactly 1 climbs here, to 2 for a person or 4 for a bot, and has its
      // due date moved. A row that went higher in the meantime is not pulled back.
      if (stored->sendStatus == 1) {
        stored->sendStatus = botPeer ? kStatusBotSent : kStatusSent;
        stored->updateSendStatus();
        stored->updateDuedateByAddingTimeInterval(delivery::messageLifetime(delivery::currentContact(contact)));
        MessageHooks::pushMessageNeedUpdateInQueue(stored);
      }
      // A row still at 0 goes straight to 2 for a person, without a new due date; for a bot it
      // stays at 0. The step above cannot lead into this one, since it leaves 2 or 4.
      if (!botPeer && stored->sendStatus == 0) {
        stored->sendStatus = kStatusSent;
        stored->updateSendStatus();
        MessageHooks::pushMessageNeedUpdateInQueue(stored);
      }
      // Must come after the status is written: the receipt handling should find the row as sent,
      // not as still sending.
      takeEarlierPeerRead(*stored, contact);
    });
  });
}

QJsonObject PersistentIMManager::singleEnvelope(const ChatPtr& row, const ChatRoomPtr& room, const QJsonObject& cipher,
                                                bool isEdited) {
  // An empty object stands for missing input and keeps commonEnvelope from dereferencing a null
  // contact.
  if (!row || !room || !room->ownContact) return {};
  const int kind = row->messageType.value_or(0);
  // Pins, reactions and post notices keep their own number; everything else, photos and files
  // included, travels as text, and its payload tells what it is. The 1 passed on below as "from"
  // also sets this envelope apart from a batch one, which has 0.
  const int wireType = (kind == kTypePin || kind == kTypeReaction || isPostNotice(kind)) ? kind : kTypeText;
  QJsonObject envelope = commonEnvelope(row->chatId().value_or(0), row->time.value_or(0), wireType, 1, room, cipher);
  envelope.insert(QStringLiteral("uuid"), row->fromUUID.isNull() ? QStringLiteral("") : row->fromUUID);
  // A post notice carries no read-to-delete period, even when its row has one stored.
  envelope.insert(QStringLiteral("read_to_delete_millisecond"),
                  isPostNotice(kind) ? 0.0 : static_cast<double>(row->readToDeleteTime.value_or(0)) * 1000.0);
  copyFeedbackOwner(*row, wireType, envelope);

  // These inserts replace values set above under the same keys, so the block has to stay after
  // commonEnvelope and the other inserts.
  if (isEdited) {
    envelope.insert(QStringLiteral("type"), kWireEdit);
    if (row->fromDevice) envelope.insert(QStringLiteral("msg_from"), *row->fromDevice);
    envelope.insert(QStringLiteral("duplicate_check_mode"), 0);
    // A received row is named by the id its author gave it.
    if (row->fromDevice == 0 && row->sender == loginName() && row->tr_id)
      envelope.insert(QStringLiteral("id"), *row->tr_id);
    // Names the message being edited by its id at the service; a row that has none yet goes out
    // without the key.
    if (row->global_id) envelope.insert(QStringLiteral("edit_global_id"), *row->global_id);
  }
  return envelope;
}

void PersistentIMManager::publishChatsToServer(const QList<RowPtr>& rows, std::optional<qint64> roomId, bool /*notify*/,
                                               BatchCompletion completion) {
  internalQueue_->async([this, rows, roomId, completion] {
    // Each early return below reports false and a reason to the completion, if one was given, so
    // the caller is not left waiting.
    if (rows.isEmpty()) {
      DLogWarn("send chats empty");
      if (completion) completion(false, kSendChatsEmpty);
      return;
    }
    const ChatRoomPtr room = ChatRoom::readByID(roomId);
    if (!room || !room->ownContact) {
      DLogWarn("1v1 publishMessage room is nil, or contact nil");
      if (completion) completion(false, kRoomOrContactNil);
      return;
    }

    QVariantList items;
    for (const RowPtr& element : rows) {
      if (const auto row = std::dynamic_pointer_cast<Chat>(element)) {
        if (row->checkChatIsExpired()) {
          DLogWarn("1v1 publishMessage chat is expired %d", row->chatId().value_or(0));
          // Leaves the loop, not just the switch to the next row. If the third of four rows has
          // expired, the first two are still sent and the fourth is not tried, so no later row
          // overtakes the one that stopped. A failed cipher or an empty envelope text stops the
          // loop the same way.
          break;
        }
        QString payload;
        const QJsonObject stored = row->txtDict().value_or(QJsonObject());
        // Video, voice and file payloads are rebuilt from the stored JSON by the IMManager
        // helpers; other kinds share the path of a single publish. A text that is not JSON reaches
        // the helpers as an empty object.
        switch (row->messageType.value_or(-1)) {
          case Chat::kTypeVideo:
            payload = MiscUtil::dictionaryToString(IMManager::msgInfo_videoMessageInfo(stored));
            break;
          case Chat::kTypeVoice:
            payload = MiscUtil::dictionaryToString(IMManager::msgInfo_voiceMessageInfo(stored));
            break;
          case Chat::kTypeFile:
            payload = MiscUtil::dictionaryToString(IMManager::msgInfo_fileMessageInfo(stored));
            break;
          default:
            payload = messageSendPreProcess(row);
        }
        // A null payload skips the cipher, so both failures end at the one test below.
        const std::optional<QJsonObject> cipher = payload.isNull() ? std::nullopt : getChiperInfo(payload, room);
        if (!cipher) break;
        const QString text = MiscUtil::dictionaryToString(batchChatEnvelope(*row, room, *cipher));
        if (text.isNull()) break;
        // The AlbumMedia flag tells the two record types apart for the web servicer: 0 for a
        // message row, 1 for an album photo.
        items.append(QVariantMap{{QStringLiteral("JSONString"), text}, {QStringLiteral("AlbumMedia"), 0}});
      } else if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(element)) {
        // An album photo's stored text is enciphered as it is, without messageSendPreProcess.
        const std::optional<QJsonObject> cipher = getChiperInfo(item->text(), room);
        if (!cipher) break;
        const QString text = MiscUtil::dictionaryToString(batchAlbumEnvelope(*item, room, *cipher));
        if (text.isNull()) break;
        items.append(QVariantMap{{QStringLiteral("JSONString"), text}, {QStringLiteral("AlbumMedia"), 1}});
      }
    }

    // The web servicer would not call back for an empty request, nor without a servicer.
    if (items.isEmpty()) {
      DLogWarn("1v1 publishMessage nothing to send");
      if (completion) completion(false, kNothingToSend);
      return;
    }
    const QString account = loginName();
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) {
      DLogWarn("1v1 publishMessage no web servicer for %@", account);
      if (completion) completion(false, kNoWebServicer);
      return;
    }
    const ContactPtr contact = room->ownContact;
    // The whole input list is captured, not just the rows that made it into items; the finishing
    // passes sort out which were taken.
    web->message_send1v1Messages(items, contact->accountName, [rows, contact, completion](int) {
      const bool botPeer = contact->isBotAccount();
      for (const RowPtr& element : rows) {
        if (const auto row = std::dynamic_pointer_cast<Chat>(element))
          finishBatchChat(row, botPeer, contact);
        else if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(element))
          finishBatchAlbumItem(item, botPeer);
      }
      // True means the request was answered, not that each row was taken; that can be read from
      // the rows' global ids.
      if (completion) completion(true, QStringLiteral("success"));
    });
  });
}

int PersistentIMManager::getSendStatusFinishSending(const RowPtr& row) {
  if (!row) return 0;
  // Each listed value is one above the status from which userResendChat publishes the kind: text 1
  // to 2, image 2 to 3, video 3 to 4, file 1 to 2, sticker and contact card 0 to 1. Changing one
  // side means changing the other. Unlisted kinds give 0, which finishBatchChat turns into 2.
  switch (row->messageType.value_or(-1)) {
    case Chat::kTypeText:
      return 2;
    case Chat::kTypeImage:
      return 3;
    case Chat::kTypeVoice:
      return 2;
    case Chat::kTypeVideo:
      return 4;
    case Chat::kTypeFile:
      return 2;
    case Chat::kTypeSticker:
      return 1;
    case Chat::kTypeContactCard:
      return 1;
    default:
      return 0;
  }
}
