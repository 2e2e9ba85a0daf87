// Publishing media messages whose files are already on the storage: each kind's stored media
// description becomes its wire media info, is encrypted and goes out in the one-to-one envelope;
// the service's confirmation climbs the row to the finished status of its kind.
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <functional>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendAlbum.h"
#include "core/sending/SendDelivery.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NetworkClock.h"

namespace {

// A row still unconfirmed this long after its time is re-checked (and no longer published).
constexpr double kExpireRecheckSeconds = 302;

// These texts are passed to DLogWarn as its format argument, so they must stay free of percent
// signs.
const char* const kPhotoJsonFail = "send photo info message to mqtt fail, reason: send dict json format fail";
const char* const kVoiceJsonFail = "send voice info message to mqtt fail, reason: send dict json format fail";
const char* const kVideoJsonFail = "send video info message to mqtt fail, reason: send dict json format fail";
const char* const kFileJsonFail = "send file info message to mqtt fail, reason: send dict json format fail";

using ChatRoomPtr = PersistentIMManager::ChatRoomPtr;
using ContactPtr = PersistentIMManager::ContactPtr;
using RowPtr = PersistentIMManager::RowPtr;
using MediaInfoBuilder = std::function<std::optional<QJsonObject>(const QJsonObject& stored)>;

// What one kind of media message needs to be published and how its confirmation climbs.
struct MediaKind {
  // The kind is compared with the row's stored messageType, while wireType below is the number
  // written into the envelope. They are set separately and must not be swapped.
  int kind = 0;
  std::optional<int> neededStatus;  // none: published at any status
  // Receives the row's stored info and returns the payload to encrypt. An empty result stops the
  // message before encryption, without a log line.
  MediaInfoBuilder build;
  int wireType = 0;
  int from = 1;
  bool withDuplicateKeys = true;  // "duplicate_check_mode" and "default_key_create_date"
  int finishAtMost = 0;           // the confirmation changes a row at this status or below
  // The confirmed status depends on the peer. In the kinds below the bot value is 2 above the
  // person value, for example 3 and 5 for a photo.
  int personStatus = 0;
  int botStatus = 0;
  const char* jsonFailLog = nullptr;  // none: a JSON failure ends silently
  bool burnForBot = false;
};

// Adapts a builder that cannot fail to the optional result MediaKind expects. The contact card's
// builder is assigned without it.
MediaInfoBuilder always(QJsonObject (*builder)(const QJsonObject&)) {
  return [builder](const QJsonObject& stored) { return std::optional<QJsonObject>(builder(stored)); };
}

QString loginName() {
  return LoginManager::instance().loginAccountName();
}

// The one-to-one envelope of a media message; the image leaves out the duplicate keys.
QJsonObject mediaEnvelope(qint64 id, double time, int wireType, int from, const QString& uuid, double readToDeleteMs,
                          bool withDuplicateKeys, const ChatRoomPtr& room, const QJsonObject& cipher) {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString displayName = login.loginDisplayName();
  QJsonObject envelope;
  envelope.insert(QStringLiteral("type"), wireType);
  // The content enters the envelope in encrypted form only. The key spellings, "chiperText"
  // included, have to match what getChiperInfo returns, because a missing key would yield an
  // undefined value.
  envelope.insert(QStringLiteral("hash_content"), cipher.value(QStringLiteral("chiperText")));
  envelope.insert(QStringLiteral("hash_content_key"), cipher.value(QStringLiteral("hashContentKey")));
  envelope.insert(QStringLiteral("user_id"), account);
  envelope.insert(QStringLiteral("display_name"), displayName.isEmpty() ? account : displayName);
  envelope.insert(QStringLiteral("id"), id);
  // "time" is the row's own time and "send_time" the moment this envelope is built. A message
  // published again keeps the first and gets a new second.
  envelope.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(time));
  envelope.insert(QStringLiteral("from"), from);
  envelope.insert(QStringLiteral("hash_id"), cipher.value(QStringLiteral("hashID")));
  envelope.insert(QStringLiteral("hash_type"), cipher.value(QStringLiteral("encodeType")));
  // The contact is dereferenced without a test, so callers must have checked room->ownContact, as
  // both publishing paths do.
  envelope.insert(QStringLiteral("receiver"), room->ownContact->accountName);
  envelope.insert(QStringLiteral("send_time"),
                  MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().now()));
  envelope.insert(QStringLiteral("uuid"), uuid.isNull() ? QStringLiteral("") : uuid);
  envelope.insert(QStringLiteral("read_to_delete_millisecond"), readToDeleteMs);
  if (withDuplicateKeys) {
    const QVariant keyCreateDate = AccountPreferenceManager::instance().getDefaultKeyCreateDateByAccountName(account);
    envelope.insert(QStringLiteral("duplicate_check_mode"), 1);
    // An account with no stored creation date sends the number 0, so the key is present whenever
    // the duplicate check is asked for.
    envelope.insert(QStringLiteral("default_key_create_date"),
                    keyCreateDate.isValid() ? QJsonValue::fromVariant(keyCreateDate) : QJsonValue(0));
  }
  return envelope;
}

// A null result makes the publishers return before anything is sent, which leaves the row at its
// present status.
std::shared_ptr<DNMRIMWebServicer> loginWebServicer() {
  const QString account = loginName();
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
  if (!web) DLogWarn("1v1 publishMessage no web servicer for %@", account);
  return web;
}

// The confirmation of a message row: re-read, climb once, due date, burn timer, view update.
void finishChatMedia(qint64 chatId, const ContactPtr& contact, const MediaKind& kind) {
  // The row is read again because its status may have changed while the message was on its way.
  // The sender test then leaves the row alone if another account has signed in since.
  const ChatPtr stored = Chat::read(chatId);
  if (!stored || stored->sender != loginName()) return;
  // This makes a repeated confirmation harmless. A photo at 2 climbs to 3 for a person; a second
  // confirmation finds 3, which is above 2, and stops before the due date is moved. A row without
  // a status counts as 0.
  if (stored->sendStatus.value_or(0) > kind.finishAtMost) return;
  const bool botPeer = contact->isBotAccount();
  stored->sendStatus = botPeer ? kind.botStatus : kind.personStatus;
  stored->updateSendStatus();
  // The lifetime is taken from what currentContact returns at confirmation time, not directly from
  // the contact captured at publishing.
  stored->updateDuedateByAddingTimeInterval(delivery::messageLifetime(delivery::currentContact(contact)));
  if (kind.burnForBot && botPeer && stored->isReadToDeleteMsg()) delivery::startBurnTimer(stored);
  MessageHooks::pushMessageNeedUpdateInQueue(stored);
}

// Publishes a message row of the kind; runs on the manager's internal queue.
void publishChatMedia(PersistentIMManager& manager, const RowPtr& row, const MediaKind& kind) {
  // Callers may pass the result of a failed read, so null is accepted here and ends the publishing
  // quietly.
  if (!row || row->checkChatIsExpired()) return;
  // The re-check is requested before the kind and status tests, so a row that those tests turn
  // away has still been handed over for it.
  IMManager::instance().checkMessageExpired(row, kExpireRecheckSeconds);
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row);
  // RowPtr can hold a row that is not a Chat; the cast then gives null. The kind test keeps a row
  // from being built and confirmed by the rules of another kind.
  if (!chat || chat->messageType != kind.kind) return;
  const std::optional<qint64> roomId =
      chat->chatroomId ? std::optional<qint64>(*chat->chatroomId) : std::optional<qint64>();
  const ChatRoomPtr room = ChatRoom::readByID(roomId);
  if (!room || !room->ownContact) return;
  // Both sides are optionals, so a row with no status does not equal a needed status and is not
  // published. GIF, contact card and sticker set no needed status and pass at whatever status they
  // have.
  if (kind.neededStatus && chat->sendStatus != kind.neededStatus) return;

  // A row whose text gives no dictionary is passed on as an empty object, leaving it to the
  // builder to decide what comes of it.
  const std::optional<QJsonObject> info = kind.build(chat->txtDict().value_or(QJsonObject()));
  if (!info) return;
  const QString payload = MiscUtil::dictionaryToString(*info);
  if (payload.isNull()) return;
  // The payload is encrypted for this room before the envelope exists; without a cipher nothing is
  // sent and the row keeps its status.
  const std::optional<QJsonObject> cipher = manager.getChiperInfo(payload, room);
  if (!cipher) return;

  // Seconds become milliseconds: 30 is sent as 30000, and a row without a burn time sends 0.
  const double readToDeleteMs = static_cast<double>(chat->readToDeleteTime.value_or(0)) * 1000.0;
  const QString text = MiscUtil::dictionaryToString(
      mediaEnvelope(chat->chatId().value_or(0), chat->time.value_or(0), kind.wireType, kind.from, chat->fromUUID,
                    readToDeleteMs, kind.withDuplicateKeys, room, *cipher));
  if (text.isNull()) {
    if (kind.jsonFailLog) DLogWarn(kind.jsonFailLog);
    return;
  }
  const auto web = loginWebServicer();
  if (!web) return;
  const qint64 chatId = chat->chatId().value_or(0);
  const ContactPtr contact = room->ownContact;
  // The callback may run long after this function has returned, so it owns copies of the id, the
  // contact and the kind. It carries the id rather than the row because finishChatMedia reads the
  // row afresh.
  web->message_send1v1Message(text, contact->accountName,
                              [chatId, contact, kind](int) { finishChatMedia(chatId, contact, kind); });
}

// A photo is published at 2 and confirmed to 3 for a person or 5 for a bot. Both lie above
// finishAtMost, so the climb happens once.
MediaKind photoKind() {
  MediaKind k;
  k.kind = Chat::kTypeImage;
  k.neededStatus = 2;
  k.build = always(&IMManager::msgInfo_photoMessageInfo);
  k.wireType = foundation::kWireImage;
  k.withDuplicateKeys = false;
  k.finishAtMost = 2;
  k.personStatus = 3;
  k.botStatus = 5;
  k.jsonFailLog = kPhotoJsonFail;
  return k;
}

// A voice message needs status 1, one step fewer than a photo, and is confirmed to 2 or 4.
MediaKind voiceKind() {
  MediaKind k;
  k.kind = Chat::kTypeVoice;
  k.neededStatus = 1;
  k.build = always(&IMManager::msgInfo_voiceMessageInfo);
  k.wireType = foundation::kWireVoice;
  k.finishAtMost = 1;
  k.personStatus = 2;
  k.botStatus = 4;
  k.jsonFailLog = kVoiceJsonFail;
  return k;
}

// A video must have reached 3 before it is published. Raising neededStatus without finishAtMost
// would let the message go out but have its confirmation ignored.
MediaKind videoKind() {
  MediaKind k;
  k.kind = Chat::kTypeVideo;
  k.neededStatus = 3;
  k.build = always(&IMManager::msgInfo_videoMessageInfo);
  k.wireType = foundation::kTypeVideo;
  k.finishAtMost = 3;
  k.personStatus = 4;
  k.botStatus = 6;
  k.jsonFailLog = kVideoJsonFail;
  return k;
}

// sendFile stores its row at 0, so one climb to 1 has to happen before this kind lets it out.
MediaKind fileKind() {
  MediaKind k;
  k.kind = Chat::kTypeFile;
  k.neededStatus = 1;
  k.build = always(&IMManager::msgInfo_fileMessageInfo);
  k.wireType = foundation::kTypeFile;
  k.finishAtMost = 1;
  k.personStatus = 2;
  k.botStatus = 4;
  k.jsonFailLog = kFileJsonFail;
  return k;
}

// There is no needed status, because sendGIF publishes the row at -1 right after storing it.
// Confirmation takes it to 0 for a person or 2 for a bot, and for a bot it also starts the burn
// timer of a read-to-delete message.
MediaKind gifKind() {
  MediaKind k;
  k.kind = Chat::kTypeGif;
  k.build = always(&IMManager::msgInfo_gifMessageInfo);
  k.wireType = foundation::kTypeGif;
  k.from = 0;
  k.finishAtMost = -1;
  k.personStatus = 0;
  k.botStatus = 2;
  k.burnForBot = true;
  return k;
}

MediaKind contactCardKind() {
  MediaKind k;
  k.kind = Chat::kTypeContactCard;
  // This builder already returns an optional, so a card it cannot build is dropped before
  // encryption.
  k.build = &IMManager::msgInfo_contactMessageInfo;
  k.wireType = foundation::kTypeContactCard;
  k.finishAtMost = 0;
  k.personStatus = 1;
  k.botStatus = 3;
  return k;
}

// The row is stored at 0 and published at once, then confirmed to 1 or 3. No failure text is set,
// so an envelope that cannot be turned into JSON ends silently.
MediaKind stickerKind() {
  MediaKind k;
  k.kind = Chat::kTypeSticker;
  k.build = always(&IMManager::msgInfo_stickerMessageInfo);
  k.wireType = foundation::kTypeSticker;
  k.finishAtMost = 0;
  k.personStatus = 1;
  k.botStatus = 3;
  return k;
}

// The confirmation of an album photo: the item climbs, and the album's row follows it.
void finishAlbumMedia(qint64 albumMediaId, const ContactPtr& contact) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginName());
  if (!queue) return;
  // The statuses are those of photoKind(): 5 for a bot, 3 for a person. The callback holds contact
  // by reference, so it must be run before this function returns.
  sendalbum::finishAlbumMedia<Chat>(*queue, albumMediaId, contact->isBotAccount() ? 5 : 3, [&contact] {
    return delivery::messageLifetime(delivery::currentContact(contact));
  });
}

}  // namespace

void PersistentIMManager::sendPhotoMessageInfoByChat(const RowPtr& row) {
  internalQueue_->async([this, row] { publishChatMedia(*this, row, photoKind()); });
}

void PersistentIMManager::sendPhotoMessageInfoByChatID(qint64 chatId) {
  // The row is read on the caller's thread and only the publishing moves to the internal queue; an
  // unknown id queues nothing.
  const ChatPtr row = Chat::read(chatId);
  if (row) sendPhotoMessageInfoByChat(row);
}

void PersistentIMManager::sendAlbumMediaMessageInfoByAlbumeMediaId(qint64 albumMediaId) {
  internalQueue_->async([this, albumMediaId] {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginName());
    if (!queue) return;
    AlbumMediaPtr item;
    ChatRoomPtr room;
    ChatPtr album;
    // The item, its room and its album are read in one turn on the same connection. Encryption and
    // sending come after the block, so they do not hold up the database.
    queue->inDatabase([&](database::Connection& db) {
      item = AlbumMedia::read(albumMediaId, db);
      if (!item) return;
      const std::optional<qint64> roomId =
          item->chatroomId ? std::optional<qint64>(*item->chatroomId) : std::optional<qint64>();
      room = ChatRoom::readByID(roomId, db);
      album = Chat::readByUniqueID(item->album_id, 1, db);
    });
    // An item that was not found has left room and album null, so it is tested first. Group items
    // are turned away because this path builds the one-to-one envelope.
    if (!item || item->isGroup() || !album) return;
    if (item->checkChatIsExpired()) return;
    IMManager::instance().checkMessageExpired(item, kExpireRecheckSeconds);
    // The status test repeats photoKind()'s rule: an album photo goes out at exactly 2.
    if (item->messageType != AlbumMedia::kTypeImage || !room || !room->ownContact || item->sendStatus != 2) return;

    QJsonObject info = IMManager::msgInfo_photoMessageInfo(item->txtDict().value_or(QJsonObject()));
    info.insert(QStringLiteral("album_id"), item->album_id);
    // The test is for presence, not value, so a first photo with index 0 still sends its index.
    if (item->album_index) info.insert(QStringLiteral("album_index"), *item->album_index);
    const QString payload = MiscUtil::dictionaryToString(info);
    if (payload.isNull()) return;
    const std::optional<QJsonObject> cipher = getChiperInfo(payload, room);
    if (!cipher) return;
    // The envelope carries the item's own id and time but the album row's uuid. Unlike a single
    // photo it includes the duplicate keys, and its burn time is fixed at 0.
    const QString text = MiscUtil::dictionaryToString(
        mediaEnvelope(albumMediaId, item->time.value_or(0), 4, 1, album->fromUUID, 0.0, true, room, *cipher));
    if (text.isNull()) {
      DLogWarn(kPhotoJsonFail);
      return;
    }
    const auto web = loginWebServicer();
    if (!web) return;
    const ContactPtr contact = room->ownContact;
    web->message_send1v1Message(text, contact->accountName, true,
                                [albumMediaId, contact](int) { finishAlbumMedia(albumMediaId, contact); });
  });
}

void PersistentIMManager::sendVoiceMessageInfoByChatID(qint64 chatId) {
  // The read happens on the internal queue, so the status that is tested is the one the row has
  // when its turn comes, not when the call was made.
  internalQueue_->async([this, chatId] { publishChatMedia(*this, Chat::read(chatId), voiceKind()); });
}

void PersistentIMManager::sendVideoMessageInfoByChatID(qint64 chatId) {
  internalQueue_->async([this, chatId] {
    const ChatPtr row = Chat::read(chatId);
    if (!row) return;
    publishChatMedia(*this, row, videoKind());
  });
}

void PersistentIMManager::sendFileMessageInfoByChat(const RowPtr& row) {
  // The status tested is the one in the row object passed in, as the row is not read again before
  // publishing.
  internalQueue_->async([this, row] { publishChatMedia(*this, row, fileKind()); });
}

void PersistentIMManager::sendFileMessageInfoByChatID(qint64 chatId) {
  const ChatPtr row = Chat::read(chatId);
  if (row) sendFileMessageInfoByChat(row);
}

void PersistentIMManager::sendGIFMessageInfoByChat(const RowPtr& row) {
  internalQueue_->async([this, row] { publishChatMedia(*this, row, gifKind()); });
}

void PersistentIMManager::sendContactInfoMessageInfoByChat(const RowPtr& row) {
  internalQueue_->async([this, row] { publishChatMedia(*this, row, contactCardKind()); });
}

void PersistentIMManager::sendStickerMessageInfoByChat(const RowPtr& row) {
  internalQueue_->async([this, row] { publishChatMedia(*this, row, stickerKind()); });
}
