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
#include "core/sending/SendAlbum.h"
#include "core/sending/SendMediaFiles.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using MediaFiles = DNMRMediaFileManager;
using filetransfer::MediaUploadObjectPtr;

bool inLoginDatabase(const std::function<void(database::Connection&)>& block) {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return false;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  return queue && queue->inDatabase(block);
}

}  // namespace

void PersistentIMManager::sendMediaObjects(const QList<MediaUploadObjectPtr>& objects, const QString& accountName,
                                           bool unGroupSend) {
  if (objects.isEmpty()) return;
  immediateQueue_->async([this, objects, accountName, unGroupSend] {
    const ChatRoomPtr room = getChatroomFromCacheOrDBByName(accountName);
    if (sendalbum::goesSingly(objects, unGroupSend, readToDeleteSecondForReceiver(room) != 0)) {
      sendalbum::sendEachAlone(*this, objects, accountName);
      return;
    }
    if (!room || !room->chatRoomId()) {
      DLogWarn("1v1 album send: no chat room for %@", accountName);
      return;
    }

    const QString account = LoginManager::instance().loginAccountName();
    const QString albumId = sendmedia::newAlbumId(account);
    const QString password = HashKey::createRandomAESKeyString();
    const std::optional<sendalbum::StoredItems> stored =
        sendalbum::storeItems(objects, static_cast<int>(*room->chatRoomId()), account, albumId, password, false,
                              [&](const filetransfer::MediaUploadObject& video) {
                                sendVideoByData(video.videoData, video.videoPathURL, accountName);
                              });
    if (!stored) return;
    const QList<std::shared_ptr<AlbumMedia>>& items = stored->items;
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
    if (stored->handled < objects.size()) sendMediaObjects(objects.mid(stored->handled), accountName, unGroupSend);
  });
}
