// Image payloads: a single image row is stored and finished by the completion; a photo of an
// album becomes an item of its album row and its own row goes.
#include <QJsonObject>
#include <algorithm>
#include <type_traits>

#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Numbers.h"

using namespace receiving::media;

namespace {

using foundation::kTypeAlbum;
using foundation::kTypeImage;

constexpr int kStatusPending = -1;
constexpr int kStatusAlbumDone = 3;

const QString kThumbKey = QStringLiteral("thumb_key");
const QString kImageKey = QStringLiteral("image_key");
const QString kThumbPath = QStringLiteral("thumb_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kPreviewUrl = QStringLiteral("preview_image_url");
const QString kOriginalUrl = QStringLiteral("original_image_url");
const QString kZipPassword = QStringLiteral("zip_password");
const QString kGifKey = QStringLiteral("gif_key");
const QString kGifPath = QStringLiteral("gif_path");
const QString kWidth = QStringLiteral("image_width");
const QString kHeight = QStringLiteral("image_height");
const QString kMsg = QStringLiteral("msg");
const QString kFullDisplay = QStringLiteral("image_full_display");
const QString kTapAction = QStringLiteral("tap_action");
const QString kType = QStringLiteral("type");
const QString kLabel = QStringLiteral("label");
const QString kAlbumId = QStringLiteral("album_id");
const QString kAlbumIndex = QStringLiteral("album_index");

constexpr const char* kAlbumNotStoredLog = "album of photo %@ not stored; the photo waits for a retry";
constexpr const char* kAlbumPhotoNotStoredLog = "album photo %@ not stored; it waits for a retry";

// A photo whose album rows were not stored keeps its own row as it was stored, still encrypted, so
// the next retry of undecoded rows takes it up again.
void keepForRetry(const MessageProtocol& row, const char* log) {
  DLogWarn(log, receiving::idArg(row.global_id));
}

bool validTapAction(const QJsonValue& value) {
  if (!value.isObject()) return false;
  const QJsonObject action = value.toObject();
  if (!action.value(kLabel).isString()) return false;
  const QString type = action.value(kType).toString();
  if (type == QLatin1String("uri")) return action.value(QStringLiteral("uri")).isString();
  if (type == QLatin1String("postback") || type == QLatin1String("open_text_input"))
    return action.value(QStringLiteral("data")).isString();
  return false;
}

// A scheduled message's key replaces the payload's when set.
QJsonValue keyOf(const QJsonObject& payload, const QString& key, const QString& scheduleKey) {
  if (!scheduleKey.isEmpty()) return scheduleKey;
  return foundation::objectExistForKey(payload, key);
}

// The file keys of the payload; a scheduled message's own keys replace them.
struct ImageKeys {
  QJsonValue thumb;
  QJsonValue image;
  QJsonValue gif;
};

ImageKeys imageKeysOf(const QJsonObject& info, const RowRecord& record) {
  ImageKeys keys{foundation::objectExistForKey(info, kThumbKey), foundation::objectExistForKey(info, kImageKey),
                 foundation::objectExistForKey(info, kGifKey)};
  if (!record.scheduleFileKey(1).isEmpty()) {
    keys.thumb = record.scheduleFileKey(1);
    keys.image = keyOf(info, kImageKey, record.scheduleFileKey(2));
    keys.gif = keyOf(info, kGifKey, record.scheduleFileKey(3));
  }
  return keys;
}

// Where the image is fetched from: its file keys, else its two addresses; nullopt for a payload
// with neither.
std::optional<QJsonObject> imageLocations(const QJsonObject& info, const ImageKeys& keys) {
  const QJsonValue previewUrl = foundation::objectExistForKey(info, kPreviewUrl);
  const QJsonValue originalUrl = foundation::objectExistForKey(info, kOriginalUrl);
  if (!keys.thumb.isUndefined() && !keys.image.isUndefined()) {
    return QJsonObject{
        {kThumbKey, keys.thumb}, {kThumbPath, QString("")}, {kImageKey, keys.image}, {kImagePath, QString("")}};
  }
  if (!previewUrl.isUndefined() && !originalUrl.isUndefined()) {
    return QJsonObject{
        {kPreviewUrl, previewUrl}, {kThumbPath, QString("")}, {kOriginalUrl, originalUrl}, {kImagePath, QString("")}};
  }
  return std::nullopt;
}

// The optional parts of the stored text that follow the forwarding keys.
void addImageDetails(const QJsonObject& info, const QJsonValue& gifKey, QJsonObject& stored) {
  if (info.value(kWidth).isDouble() && info.value(kHeight).isDouble()) {
    stored.insert(kWidth, info.value(kWidth));
    stored.insert(kHeight, info.value(kHeight));
  }
  if (!presentText(info, kMsg).isNull()) stored.insert(kMsg, info.value(kMsg));
  if (validTapAction(info.value(kTapAction))) stored.insert(kTapAction, info.value(kTapAction));
  if (info.value(kFullDisplay).isDouble()) stored.insert(kFullDisplay, info.value(kFullDisplay));
  if (gifKey.isString()) {
    stored.insert(kGifKey, gifKey);
    stored.insert(kGifPath, QString(""));
  }
}

// The album row of a photo, of the photo's own class: the stored one shown as an album, else a new
// one made after the photo. Null when a new row was not stored.
template <class Row>
std::shared_ptr<Row> albumOf(const std::shared_ptr<Row>& photo, const QString& albumId, const QString& emptyObject,
                             database::Connection& db) {
  constexpr bool kGroup = std::is_same_v<Row, GroupChat>;
  std::shared_ptr<Row> albumRow = Row::readByUniqueID(albumId, std::nullopt, db);
  if (albumRow) {
    albumRow->messageType = kTypeAlbum;
    albumRow->show = 1;
    albumRow->setText(emptyObject);
    albumRow->updateMsgTypeAndTextAndShowWithDB(db);
    return albumRow;
  }
  albumRow = std::make_shared<Row>();
  albumRow->setText(emptyObject);
  albumRow->time = photo->time;
  albumRow->tr_time = photo->tr_time;
  albumRow->sendStatus = kStatusAlbumDone;
  albumRow->messageType = kTypeAlbum;
  if constexpr (kGroup) {
    albumRow->setGroupID(photo->chatroomId);
  } else {
    albumRow->chatroomId = photo->chatroomId;
  }
  albumRow->readCount = 1;
  albumRow->show = 1;
  albumRow->hash_type = 1;
  if constexpr (kGroup) {
    albumRow->fromDevice = photo->fromDevice;
  } else {
    albumRow->fromDevice = 0;
  }
  albumRow->readToDeleteTime = 0;
  albumRow->fromUUID = photo->fromUUID;
  if constexpr (kGroup) albumRow->receivedMemeber = QString("");
  albumRow->playStatus = 1;
  albumRow->sender = photo->sender;
  if constexpr (kGroup) albumRow->receiver = photo->receiver;
  albumRow->server_time = photo->server_time;
  albumRow->dueDate = photo->dueDate;
  albumRow->unique_id = albumId;
  return albumRow->createWithDB(db) ? albumRow : nullptr;
}

// Where the photo goes: its album row, the album's position and the group or room whose last
// message the album becomes.
struct AlbumPlace {
  DNMRIMMessageReceiveServicer::RowPtr album;
  QString albumId;
  qint64 albumIndex = 0;
  DNMRIMMessageReceiveServicer::GroupInfoPtr group;
  DNMRIMMessageReceiveServicer::ChatRoomPtr room;
};

// The photo becomes an item of its album, which is sorted by position and handed to the views.
// False when the item was not stored.
bool addAlbumItem(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                  const QJsonObject& stored, const AlbumPlace& place, database::Connection& db) {
  const AlbumMediaPtr item =
      AlbumMedia::createMedia(stored, kTypeImage, place.album->chatroomId.value_or(0), row->sender, kStatusAlbumDone,
                              place.albumId, place.albumIndex, row->isGroup());
  item->global_id = row->global_id;
  item->server_time = row->server_time;
  if (!row->isGroup()) item->topicSequenceId = row->topicSequenceId;
  item->show = 1;
  item->readCount = row->readCount;
  if (!item->createWithDB(db)) return false;

  auto& medias = row->isGroup() ? std::static_pointer_cast<GroupChat>(place.album)->medias
                                : std::static_pointer_cast<Chat>(place.album)->medias;
  medias.append(item);
  std::stable_sort(medias.begin(), medias.end(), [](const auto& a, const auto& b) {
    return a->album_index.value_or(0) < b->album_index.value_or(0);
  });
  if (place.group) {
    place.group->updateLastMessageID(std::static_pointer_cast<GroupChat>(place.album), db);
  } else if (place.room) {
    place.room->updateLastMessageID(std::static_pointer_cast<Chat>(place.album), db);
  }
  if (servicer.needUIUpdate()) IMManager::instance().pushMessageIncommingInQueue(place.album);
  return true;
}

}  // namespace

void DNMRIMMessageReceiveServicer::decodeSuccess_handleImageMessageDeocdeSuccess(const RowPtr& row,
                                                                                 const QJsonObject& info,
                                                                                 database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;

  // Album membership decides which road the photo takes; the one-to-one road needs its room first.
  const QJsonValue albumIdValue = info.value(kAlbumId);
  const QJsonValue albumIndexValue = info.value(kAlbumIndex);
  const bool inAlbum = albumIdValue.isString() && albumIndexValue.isDouble();
  AlbumPlace place;
  if (inAlbum && !row->isGroup()) {
    place.room = getChatroomFromCacheOrDB(row->chatroomId, db);
    if (!place.room) return;
  }

  // Stored text.
  const ImageKeys keys = imageKeysOf(info, record);
  const std::optional<QJsonObject> locations = imageLocations(info, keys);
  if (!locations) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  QJsonObject stored = *locations;
  if (present(info, kZipPassword)) stored.insert(kZipPassword, info.value(kZipPassword));
  addForwardKeys(*this, row, info, stored, db);
  addImageDetails(info, keys.gif, stored);
  const QString text = MiscUtil::dictionaryToString(stored);

  if (!inAlbum) {
    row->setText(text);
    row->sendStatus = kStatusPending;
    downloadSuccess_receiveThumbPhotDownloadCompleteChat(row, db);
    return;
  }

  // The album row, found or made.
  place.albumId = albumIdValue.toString();
  place.albumIndex = platform::checkedInt64(albumIndexValue).value_or(0);
  const QString emptyObject = MiscUtil::dictionaryToString(QJsonObject());
  QString ownName;
  if (row->isGroup()) {
    place.group = getGroupInfoFromCacheOrDB(row->chatroomId, db);
    if (!place.group) {
      DLogDebug(kGroupCloseLog);
      deleteChat(row, db);
      return;
    }
    ownName = ownNameInAnonymousGroup(userName(), place.group);
    place.album = albumOf(record.group, place.albumId, emptyObject, db);
  } else {
    ownName = userName();
    place.album = albumOf(record.chat, place.albumId, emptyObject, db);
  }
  if (!place.album) {
    keepForRetry(*row, kAlbumNotStoredLog);
    return;
  }
  const bool mine = !row->sender.isNull() && row->sender == ownName;

  // The photo as an item of the album, once per global id; its own row goes.
  const bool known = row->global_id && AlbumMedia::readByGlobalId(*row->global_id, std::nullopt, db);
  if (!known) {
    if (record.noReadToDelete() && !mine) {
      const QString topic = row->isGroup() ? groupTopic(*row) : userTopic(*row);
      row->readCount = readOnOtherDevice(userName(), *row, topic) ? 1 : 0;
    }
    if (!addAlbumItem(*this, row, stored, place, db)) {
      keepForRetry(*row, kAlbumPhotoNotStoredLog);
      return;
    }
  }
  deleteChat(row, db);
}
