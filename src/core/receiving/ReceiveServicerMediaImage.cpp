// Image payloads: a single image row is stored and finished by the completion; a photo of an
// album becomes an item of its album row and its own row goes.
#include <QJsonObject>
#include <algorithm>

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
  ChatRoomPtr room;
  if (inAlbum && !row->isGroup()) {
    room = getChatroomFromCacheOrDB(row->chatroomId, db);
    if (!room) return;
  }

  // Stored text.
  QJsonValue thumbKey = foundation::objectExistForKey(info, kThumbKey);
  QJsonValue imageKey = foundation::objectExistForKey(info, kImageKey);
  QJsonValue gifKey = foundation::objectExistForKey(info, kGifKey);
  if (!record.scheduleFileKey(1).isEmpty()) {
    thumbKey = record.scheduleFileKey(1);
    imageKey = keyOf(info, kImageKey, record.scheduleFileKey(2));
    gifKey = keyOf(info, kGifKey, record.scheduleFileKey(3));
  }
  const QJsonValue previewUrl = foundation::objectExistForKey(info, kPreviewUrl);
  const QJsonValue originalUrl = foundation::objectExistForKey(info, kOriginalUrl);

  QJsonObject stored;
  bool usable = true;
  if (!thumbKey.isUndefined() && !imageKey.isUndefined()) {
    stored = {{kThumbKey, thumbKey}, {kThumbPath, QString("")}, {kImageKey, imageKey}, {kImagePath, QString("")}};
  } else if (!previewUrl.isUndefined() && !originalUrl.isUndefined()) {
    stored = {
        {kPreviewUrl, previewUrl}, {kThumbPath, QString("")}, {kOriginalUrl, originalUrl}, {kImagePath, QString("")}};
  } else {
    usable = false;
  }
  if (!usable) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  if (present(info, kZipPassword)) stored.insert(kZipPassword, info.value(kZipPassword));
  addForwardKeys(*this, row, info, stored, db);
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
  const QString text = MiscUtil::dictionaryToString(stored);

  if (!inAlbum) {
    row->setText(text);
    row->sendStatus = kStatusPending;
    downloadSuccess_receiveThumbPhotDownloadCompleteChat(row, db);
    return;
  }

  const QString albumId = albumIdValue.toString();
  const qint64 albumIndex = platform::checkedInt64(albumIndexValue).value_or(0);
  const QString emptyObject = MiscUtil::dictionaryToString(QJsonObject());
  RowPtr album;
  QString ownName;
  GroupInfoPtr group;
  if (row->isGroup()) {
    group = getGroupInfoFromCacheOrDB(row->chatroomId, db);
    if (!group) {
      DLogDebug(kGroupCloseLog);
      deleteChat(row, db);
      return;
    }
    ownName = ownNameInAnonymousGroup(userName(), group);
    GroupChatPtr albumRow = GroupChat::readByUniqueID(albumId, std::nullopt, db);
    if (albumRow) {
      albumRow->messageType = kTypeAlbum;
      albumRow->show = 1;
      albumRow->setText(emptyObject);
      albumRow->updateMsgTypeAndTextAndShowWithDB(db);
    } else {
      albumRow = std::make_shared<GroupChat>();
      albumRow->setText(emptyObject);
      albumRow->time = row->time;
      albumRow->tr_time = record.group->tr_time;
      albumRow->sendStatus = kStatusAlbumDone;
      albumRow->messageType = kTypeAlbum;
      albumRow->setGroupID(row->chatroomId);
      albumRow->readCount = 1;
      albumRow->show = 1;
      albumRow->hash_type = 1;
      albumRow->fromDevice = row->fromDevice;
      albumRow->readToDeleteTime = 0;
      albumRow->fromUUID = record.group->fromUUID;
      albumRow->receivedMemeber = QString("");
      albumRow->playStatus = 1;
      albumRow->sender = row->sender;
      albumRow->receiver = record.group->receiver;
      albumRow->server_time = row->server_time;
      albumRow->dueDate = row->dueDate;
      albumRow->unique_id = albumId;
      if (!albumRow->createWithDB(db)) {
        keepForRetry(*row, kAlbumNotStoredLog);
        return;
      }
    }
    album = albumRow;
  } else {
    ownName = userName();
    ChatPtr albumRow = Chat::readByUniqueID(albumId, std::nullopt, db);
    if (albumRow) {
      albumRow->messageType = kTypeAlbum;
      albumRow->show = 1;
      albumRow->setText(emptyObject);
      albumRow->updateMsgTypeAndTextAndShowWithDB(db);
    } else {
      albumRow = std::make_shared<Chat>();
      albumRow->setText(emptyObject);
      albumRow->time = row->time;
      albumRow->tr_time = record.chat->tr_time;
      albumRow->sendStatus = kStatusAlbumDone;
      albumRow->messageType = kTypeAlbum;
      albumRow->chatroomId = row->chatroomId;
      albumRow->readCount = 1;
      albumRow->show = 1;
      albumRow->hash_type = 1;
      albumRow->fromDevice = 0;
      albumRow->readToDeleteTime = 0;
      albumRow->fromUUID = record.chat->fromUUID;
      albumRow->playStatus = 1;
      albumRow->sender = row->sender;
      albumRow->server_time = row->server_time;
      albumRow->dueDate = row->dueDate;
      albumRow->unique_id = albumId;
      if (!albumRow->createWithDB(db)) {
        keepForRetry(*row, kAlbumNotStoredLog);
        return;
      }
    }
    album = albumRow;
  }
  const bool mine = !row->sender.isNull() && row->sender == ownName;

  const bool known = row->global_id && AlbumMedia::readByGlobalId(*row->global_id, std::nullopt, db);
  if (!known) {
    if (record.noReadToDelete() && !mine) {
      const QString topic = row->isGroup() ? groupTopic(*row) : userTopic(*row);
      row->readCount = readOnOtherDevice(userName(), *row, topic) ? 1 : 0;
    }
    const AlbumMediaPtr item = AlbumMedia::createMedia(stored, kTypeImage, album->chatroomId.value_or(0), row->sender,
                                                       kStatusAlbumDone, albumId, albumIndex, row->isGroup());
    item->global_id = row->global_id;
    item->server_time = row->server_time;
    if (!row->isGroup()) item->topicSequenceId = row->topicSequenceId;
    item->show = 1;
    item->readCount = row->readCount;
    if (!item->createWithDB(db)) {
      keepForRetry(*row, kAlbumPhotoNotStoredLog);
      return;
    }

    auto& medias = row->isGroup() ? std::static_pointer_cast<GroupChat>(album)->medias
                                  : std::static_pointer_cast<Chat>(album)->medias;
    medias.append(item);
    std::stable_sort(medias.begin(), medias.end(), [](const auto& a, const auto& b) {
      return a->album_index.value_or(0) < b->album_index.value_or(0);
    });
    if (group) {
      group->updateLastMessageID(std::static_pointer_cast<GroupChat>(album), db);
    } else if (room) {
      room->updateLastMessageID(std::static_pointer_cast<Chat>(album), db);
    }
    if (needUIUpdate()) IMManager::instance().pushMessageIncommingInQueue(album);
  }
  deleteChat(row, db);
}
