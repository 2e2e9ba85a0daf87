#pragma once
// What one-to-one and group albums share: the photos and GIFs of a picked batch stored as the
// items of one new album, and the delivery of one album photo, which the album's row follows.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/rooms/AlbumMedia.h"

namespace sendalbum {

// Whether a picked batch goes one message per item rather than as albums: a single item, the
// caller's flag, a chat whose messages burn, or any item with a caption.
bool goesSingly(const QList<filetransfer::MediaUploadObjectPtr>& objects, bool unGroupSend, bool burns);

// Hands each item of a batch to the manager's entry point of its kind (video, GIF photo, photo)
// for the chat target. Each entry point queues its own task behind the caller's, in list order.
template <class Manager, class Target>
void sendEachAlone(Manager& manager, const QList<filetransfer::MediaUploadObjectPtr>& objects, const Target& target) {
  for (const filetransfer::MediaUploadObjectPtr& object : objects) {
    if (!object) continue;
    if (object->isVideo())
      manager.sendVideoByData(object->videoData, object->videoPathURL, target);
    else if (!object->gifData.isEmpty())
      manager.sendGIFPhoto(object->image, object->gifData, object->msg, target);
    else
      manager.sendPhoto(object->image, target, object->msg);
  }
}

struct StoredItems {
  QList<std::shared_ptr<AlbumMedia>> items;
  qsizetype handled = 0;  // how many of the batch's objects were dealt with, items or not
};

// Stores up to ten photos and GIFs of objects, in order, as items of the album albumId in a chat
// room or group (isGroup) sent as sender, their files written under password. A video met on the
// way goes to sendVideo. Nothing (logged) when a file or an item could not be written.
std::optional<StoredItems> storeItems(const QList<filetransfer::MediaUploadObjectPtr>& objects, int roomId,
                                      const QString& sender, const QString& albumId, const QString& password,
                                      bool isGroup,
                                      const std::function<void(const filetransfer::MediaUploadObject&)>& sendVideo);

// The delivery of an album photo: an item not yet past status 2 climbs to finishedStatus, and the
// album's row (a Row, read by the item's album id) gets its due date from lifetime() and follows
// the item's status while it is not past 2 and takes its server time when it has none.
template <class Row>
void finishAlbumMedia(database::DatabaseQueue& queue, qint64 albumMediaId, int finishedStatus,
                      const std::function<double()>& lifetime) {
  AlbumMediaPtr item;
  std::shared_ptr<Row> album;
  queue.inDatabase([&](database::Connection& db) {
    item = AlbumMedia::read(albumMediaId, db);
    if (!item || item->sendStatus.value_or(0) > 2) {
      item.reset();
      return;
    }
    item->sendStatus = finishedStatus;
    item->updateSendStatus(db);
    album = Row::readByUniqueID(item->album_id, 1, db);
  });
  if (!item) return;
  if (album) {
    album->updateDuedateByAddingTimeInterval(lifetime());
    queue.inDatabase([&](database::Connection& db) {
      if (album->sendStatus.value_or(0) <= 2) {
        album->sendStatus = item->sendStatus;
        album->updateSendStatusWithDB(db);
      }
      if (!album->server_time && item->server_time) {
        album->server_time = item->server_time;
        album->updateServerTimeWithDB(db);
      }
    });
  }
  MessageHooks::pushMessageNeedUpdateInQueue(item);
}

}  // namespace sendalbum
