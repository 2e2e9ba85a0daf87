// Picked media batches: videos always go singly; photos and GIFs go singly or as albums of at most
// ten items that share one album row (kind 9, never published itself) and one zip password. The
// decision runs on the immediate queue too, so the interface's thread never waits for the
// database, and singles, albums and the rest of a long batch keep the picked order.
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QUuid>
#include <chrono>

#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/Log.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using MediaFiles = DNMRMediaFileManager;
using filetransfer::MediaUploadObjectPtr;

// "<account>_<UUID>_<device clock in ms, with its fraction>".
QString newAlbumId(const QString& account) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  const double millis = double(micros.count()) / 1000.0;
  return QStringLiteral("%1_%2_%3")
      .arg(account, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString::number(millis, 'f', 3));
}

// Writes data under a bare name of the signed-in account's media folder, replacing a file there.
bool saveReplacing(const std::optional<QByteArray>& data, const QString& name) {
  const QString path = MediaFiles::getFilePathByFileName(name);
  if (!data || path.isEmpty()) return false;
  return MediaFiles::instance().saveData(*data, path, true);
}

bool inLoginDatabase(const std::function<void(database::Connection&)>& block) {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return false;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  return queue && queue->inDatabase(block);
}

// The media info of one album item with its files written; nothing when a write failed.
std::optional<QJsonObject> writeItemFiles(const filetransfer::MediaUploadObject& object, bool asGif,
                                          const QString& password) {
  const QString imageName = MediaFiles::createRadonImageName();
  const QString thumbName = MediaFiles::createRadonImageName();
  const std::optional<QByteArray> full = MediaFiles::compressAndResizeImage(object.image, 0);
  const std::optional<QByteArray> thumb = MediaFiles::compressAndResizeImage(object.image, 1);
  // Every write is made before any result is looked at.
  const bool fullSaved = saveReplacing(full, imageName);
  const bool thumbSaved = saveReplacing(thumb, thumbName);
  QString gifName;
  bool gifSaved = true;
  if (asGif) {
    gifName = MediaFiles::createRadonGifFileName();
    gifSaved = saveReplacing(object.gifData, gifName);
  }
  if (!fullSaved || !thumbSaved || !gifSaved) {
    if (!asGif) DLogError("save image error !!!!");
    return std::nullopt;
  }
  QJsonObject info{{"thumb_path", thumbName}, {"image_path", imageName}, {"thumb_key", ""}, {"image_key", ""}};
  const QImage stored = QImage::fromData(*full, "JPEG");
  if (!stored.isNull()) {
    info.insert("image_height", double(stored.height()));
    info.insert("image_width", double(stored.width()));
  }
  if (asGif) {
    info.insert("gif_path", gifName);
    info.insert("gif_key", "");
  }
  info.insert("zip_password", password);
  return info;
}

}  // namespace

void PersistentIMManager::sendMediaObjects(const QList<MediaUploadObjectPtr>& objects, const QString& accountName,
                                           bool unGroupSend) {
  if (objects.isEmpty()) return;
  immediateQueue_->async([this, objects, accountName, unGroupSend] {
    const ChatRoomPtr room = getChatroomFromCacheOrDBByName(accountName);
    bool singly = objects.size() == 1 || unGroupSend || readToDeleteSecondForReceiver(room) != 0;
    for (const MediaUploadObjectPtr& object : objects)
      if (object && !object->msg.isEmpty()) singly = true;

    if (singly) {
      // Each entry point queues its own task behind this one, in array order.
      for (const MediaUploadObjectPtr& object : objects) {
        if (!object) continue;
        if (object->isVideo())
          sendVideoByData(object->videoData, object->videoPathURL, accountName);
        else if (!object->gifData.isEmpty())
          sendGIFPhoto(object->image, object->gifData, object->msg, accountName);
        else
          sendPhoto(object->image, accountName, object->msg);
      }
      return;
    }
    if (!room || !room->chatRoomId()) {
      DLogWarn("1v1 album send: no chat room for %@", accountName);
      return;
    }

    const QString account = LoginManager::instance().loginAccountName();
    const QString albumId = newAlbumId(account);
    const QString password = HashKey::createRandomAESKeyString();
    QList<std::shared_ptr<AlbumMedia>> items;
    qsizetype handled = 0;
    bool failed = false;
    for (const MediaUploadObjectPtr& object : objects) {
      if (items.size() >= kMaxAlbumItems) break;
      if (!object) {
        ++handled;
        continue;
      }
      if (object->isVideo()) {
        sendVideoByData(object->videoData, object->videoPathURL, accountName);
        ++handled;
        continue;
      }
      const bool asGif = !object->gifData.isEmpty() && object->gifData.size() < kMaxGifDataLength;
      const std::optional<QJsonObject> info = writeItemFiles(*object, asGif, password);
      if (!info) {
        failed = true;
        break;
      }
      auto item = AlbumMedia::createMedia(*info, Chat::kTypeImage, static_cast<int>(*room->chatRoomId()), account, 0,
                                          albumId, items.size(), false);
      item->show = 1;
      item->readCount = 1;
      bool inserted = false;
      inLoginDatabase([&](database::Connection& db) { inserted = item->createWithDB(db); });
      if (!inserted) {
        failed = true;
        break;
      }
      items.append(item);
      ++handled;
    }

    if (failed) {
      DLogError("save ablum error");
      return;
    }
    if (!items.isEmpty()) {
      const ChatPtr album = createChatWithMediaInfo(QJsonObject(), 3, Chat::kTypeAlbum, room, true);
      if (!album) return;
      album->unique_id = albumId;
      inLoginDatabase([&](database::Connection& db) { album->updateUniqueId(db); });
      album->medias = items;
      if (auto hub = filetransfer::DataTransferHandler::hubHandler()) {
        for (const auto& item : items) hub->uploadPhotoByMessageModel(item);
      } else {
        // The items stay pending; the reprocessing after a reconnect uploads them.
        DLogWarn("1v1 album send: no transfer hub");
      }
      room->updateLastMessageID(album);
      MessageHooks::postMessageUpdateNotification(album, 0);
    }

    // More than ten photos and GIFs: the rest is decided anew, behind this task.
    if (handled < objects.size()) sendMediaObjects(objects.mid(handled), accountName, unGroupSend);
  });
}
