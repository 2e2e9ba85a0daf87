// The forward builders: when several messages are forwarded to several chats, each chosen contact's
// rows are built here first (stored, with their own file copies, shown) and then published
// together by the batch publishing. They run on the caller's thread.
#include <QFileInfo>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/ForwardFiles.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

// Builds and stores the rows of a batch forward and returns them without publishing. A message's
// payload is made from the source's media info without its old forward marks, with the extra
// fields laid over it; then its files are renamed and copied and the row is stored with a status
// chosen by kind. Album photos are handled one at a time: each is stored under an album id made
// for its contact, and an album row is added when none with that id exists yet. A null result
// means there is no row to publish.
const QString kMsg = QStringLiteral("msg");
const QString kThumbPath = QStringLiteral("thumb_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kGifPath = QStringLiteral("gif_path");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kFilePath = QStringLiteral("file_path");
const QString kUserName = QStringLiteral("user_name");
const QString kAlbumId = QStringLiteral("album_id");
const QString kAlbumIndex = QStringLiteral("album_index");
const QString kForwardFrom = QStringLiteral("forward_from");
const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");

using foundation::kTypeAlbum;
using foundation::kTypeContactCard;
using foundation::kTypeFile;
using foundation::kTypeImage;
using foundation::kTypePin;
using foundation::kTypeReaction;
using foundation::kTypeText;
using foundation::kTypeVideo;
using foundation::kTypeVoice;

constexpr int kAlbumPhotoStatus = 2;
constexpr int kAlbumRowStatus = 3;

using forwardfiles::Folder;
using CopyList = QList<PersistentIMManager::CopyEntry>;

QString imageName(const QString&) {
  return DNMRMediaFileManager::createRadonImageName();
}
QString gifName(const QString&) {
  return DNMRMediaFileManager::createRadonGifFileName();
}
QString videoName(const QString&) {
  return DNMRMediaFileManager::createRadonVideoFileName();
}
QString sameExtensionName(const QString& sourceName) {
  const QString suffix = QFileInfo(sourceName).suffix();
  return DNMRMediaFileManager::createRadonFileNameWithExtension(suffix.isEmpty() ? QString() : suffix);
}

// Both arguments must be set. Callers get here only with a row from createChatWithMediaInfo, which
// gives none without a room.
void showAsLast(const PersistentIMManager::ChatRoomPtr& room, const ChatPtr& row) {
  room->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, 0);
}

}  // namespace

namespace forwardfiles {

// The starting status depends on the kind alone, and a kind that is not listed starts at 0.
int builtStatus(int kind) {
  switch (kind) {
    case kTypeText:
    case kTypeVoice:
    case kTypeFile:
    // Pins and call notices count as sending only at 1: at 0 the batch would never finish them.
    case MessageProtocol::kTypePin:
    case MessageProtocol::kTypeConference:
      return 1;
    case kTypeImage:
      return 2;
    case kTypeVideo:
      return 3;
    default:
      return 0;
  }
}

QJsonObject builtPayload(const QJsonObject& mediaInfo, const std::optional<QJsonObject>& extraInfo) {
  QJsonObject payload = mediaInfo;
  payload.remove(kForwardFrom);
  payload.remove(kForwardFromDisplayName);
  // Laid over after the old marks were removed, so a forward mark from extraInfo survives while
  // one from the source does not. With source "a" in the media info and "b" in extraInfo the
  // payload says "b"; without extraInfo it has no source at all. For equal keys extraInfo wins.
  if (extraInfo) {
    for (auto it = extraInfo->begin(); it != extraInfo->end(); ++it) payload.insert(it.key(), it.value());
  }
  return payload;
}

void prepareBuiltImage(QJsonObject& payload, CopyList& copies) {
  forwardfiles::rewrite(payload, copies, kThumbPath, {Folder::Media}, imageName);
  forwardfiles::rewrite(payload, copies, kImagePath, {Folder::Media}, imageName);
  forwardfiles::rewrite(payload, copies, kGifPath, {Folder::Media}, gifName, true);
}

BuiltAlbumPhoto builtAlbumPhoto(const QJsonObject& source, const std::optional<QJsonObject>& extraInfo,
                                int contactIndex, CopyList& copies) {
  BuiltAlbumPhoto built;
  built.payload = builtPayload(source, extraInfo);
  prepareBuiltImage(built.payload, copies);
  // Contact index 2 and source album "abc" give "F_2_abc". Photos of one source album thus meet
  // again under one id for a contact, while contacts with different indexes get separate albums.
  built.albumId = platform::stringWithFormat("F_%d_%@", contactIndex, source.value(kAlbumId).toVariant().toString());
  built.albumIndex = platform::checkedInt64(source.value(kAlbumIndex)).value_or(0);
  // Written last, so neither the source's album id nor one from extraInfo can stay in the payload
  // and disagree with the id the photo is stored under.
  built.payload.insert(kAlbumId, built.albumId);
  // If the source has no index, the value is undefined and Qt's insert removes the key instead of
  // adding it, while albumIndex above falls back to 0.
  built.payload.insert(kAlbumIndex, source.value(kAlbumIndex));
  return built;
}

namespace {

// The contact card's person as the signed-in account knows it; false when there is none to show.
bool fillContactCard(QJsonObject& payload) {
  const QJsonValue userNameValue = payload.value(kUserName);
  if (!userNameValue.isString()) return false;
  sendquote::addCardPerson(payload, userNameValue.toString());
  return true;
}

}  // namespace

// Changes payload in place and fills copies. Only a contact card can give false, when its user
// name is no string; kinds without files pass through unchanged and give true.
bool prepareBuilt(int messageType, QJsonObject& payload, CopyList& copies) {
  switch (messageType) {
    case kTypeImage:
      prepareBuiltImage(payload, copies);
      break;
    case kTypeVoice:
      // The voice copy keeps its source's extension here, unlike the image and video copies, whose
      // names ignore the source name.
      forwardfiles::rewrite(payload, copies, kVoicePath, {Folder::Media}, sameExtensionName);
      break;
    case kTypeVideo:
      forwardfiles::rewrite(payload, copies, kThumbPath, {Folder::Media}, imageName);
      forwardfiles::rewrite(payload, copies, kVideoPath, {Folder::Media}, videoName);
      break;
    case kTypeFile:
      forwardfiles::rewrite(payload, copies, kFilePath, {Folder::Media}, sameExtensionName);
      break;
    case kTypeContactCard:
      return fillContactCard(payload);
    default:
      break;
  }
  return true;
}

}  // namespace forwardfiles

// Text takes the short path only if it is not null; a text kind with null text is handled below
// like media and needs mediaInfo.
PersistentIMManager::ChatPtr PersistentIMManager::createMessage(const QString& text, const QString& accountName,
                                                                int messageType,
                                                                const std::optional<QJsonObject>& mediaInfo,
                                                                const std::optional<QJsonObject>& extraInfo,
                                                                int /*contactIndex*/) {
  if (messageType == kTypeText && !text.isNull()) {
    // Text of nothing but white space makes no row. The trimming serves this test only: other text
    // is stored with its outer spaces.
    if (text.trimmed().isEmpty()) return nullptr;
    const ChatRoomPtr room = getChatroomFromCacheOrDBByName(accountName);
    QJsonObject payload = extraInfo.value_or(QJsonObject());
    // Inserted after the extra fields, so the given text replaces a message text that extraInfo
    // might hold.
    payload.insert(kMsg, text);
    // The text row is the media row of kind 0 with status 1 and the room's read-to-delete period.
    const ChatPtr row = createChatWithMediaInfo(payload, forwardfiles::builtStatus(kTypeText), kTypeText, room, false);
    if (!row) return nullptr;
    showAsLast(room, row);
    return row;
  }

  // The forwarding passes no media info for kinds it cannot forward: nothing to store.
  if (!mediaInfo) return nullptr;
  if (messageType == kTypeContactCard && (accountName.isEmpty() || !mediaInfo->value(kUserName).isString()))
    return nullptr;

  const ChatRoomPtr room = getChatroomFromCacheOrDBByName(accountName);
  QJsonObject payload = forwardfiles::builtPayload(*mediaInfo, extraInfo);
  CopyList copies;
  // Leaving here comes before copying, so a card that cannot be filled leaves no files behind.
  if (!forwardfiles::prepareBuilt(messageType, payload, copies)) return nullptr;
  if (!copies.isEmpty()) copyData(copies, nullptr);

  const ChatPtr row =
      createChatWithMediaInfo(payload, forwardfiles::builtStatus(messageType), messageType, room, false);
  if (!row) return nullptr;
  // A pin is announced but does not become the room's last message, and a reaction does neither
  // here. The other kinds do both.
  if (messageType == kTypePin) {
    MessageHooks::postMessageUpdateNotification(row, 0);
  } else if (messageType != kTypeReaction) {
    showAsLast(room, row);
  }
  return row;
}

PersistentIMManager::RowPtr PersistentIMManager::createAlbumMessage(const QString& /*text*/, const QString& accountName,
                                                                    int messageType,
                                                                    const std::optional<QJsonObject>& mediaInfo,
                                                                    const std::optional<QJsonObject>& extraInfo,
                                                                    int contactIndex) {
  if (!mediaInfo) DLogWarn("createAlbumMessage oriMediaInfo nil");
  if (messageType != kTypeImage) DLogWarn("createAlbumMessage msgType != CHAT_MSG_TYPE_IMG");
  const QJsonObject source = mediaInfo.value_or(QJsonObject());
  const ChatRoomPtr room = getChatroomFromCacheOrDBByName(accountName);
  if (!room || !room->chatRoomId()) {
    DLogWarn("1v1 send: no chat room for a forwarded album photo");
    return nullptr;
  }

  // An album photo carries no read-to-delete period: to a peer whose messages burn, the photo
  // goes as a single image that does.
  if (readToDeleteSecondForReceiver(room) != 0) {
    // Without its album fields the photo is an ordinary image, and createMessage gives it the
    // room's period. extraInfo is passed on untouched because createMessage merges it itself.
    QJsonObject single = source;
    single.remove(kAlbumId);
    single.remove(kAlbumIndex);
    return createMessage(QString(), accountName, kTypeImage, single, extraInfo, contactIndex);
  }

  CopyList copies;
  const forwardfiles::BuiltAlbumPhoto built = forwardfiles::builtAlbumPhoto(source, extraInfo, contactIndex, copies);
  if (!copies.isEmpty()) copyData(copies, nullptr);
  const QString& albumId = built.albumId;

  const QString account = LoginManager::instance().loginAccountName();
  const AlbumMediaPtr item = AlbumMedia::createMedia(built.payload, kTypeImage, static_cast<int>(*room->chatRoomId()),
                                                     account, kAlbumPhotoStatus, albumId, built.albumIndex, false);
  item->show = 1;
  item->readCount = 1;
  bool stored = false;
  ChatPtr albumRow;
  // The results are written to locals and read right after, so this relies on inWriteQueue
  // finishing before it returns. The look-up finds the album row that an earlier photo of the same
  // album may have made.
  records::inWriteQueue([&](database::Connection& db) {
    stored = item->createWithDB(db);
    albumRow = Chat::readByUniqueID(albumId, 1, db);
  });
  // Checked before the album row is made, so a photo that was not stored does not bring up an
  // empty album.
  if (!stored) {
    DLogWarn("1v1 send: forwarded album photo not stored for room %lld", *room->chatRoomId());
    return nullptr;
  }

  // Of three photos with the id "F_0_abc", the first finds no row and makes it; the second and
  // third find it and add only themselves.
  if (!albumRow) {
    albumRow = createChatWithMediaInfo(QJsonObject(), kAlbumRowStatus, kTypeAlbum, room, true);
    if (albumRow) {
      albumRow->unique_id = albumId;
      albumRow->time = platform::NetworkClock::sharedNetworkClock().networkDate();
      // The id has to reach the database before the next photo is built, because that photo's
      // look-up goes by it; otherwise a second album row would appear.
      records::inWriteQueue([&albumRow](database::Connection& db) { albumRow->updateUniqueId(db); });
      showAsLast(room, albumRow);
    }
  }
  // The caller gets the photo, not the album row.
  return item;
}
