/*
 * Decides whether a picked batch goes item by item, and stores the photos and GIFs of an album.
 * For each item the files are written first and the row is inserted after, in the signed-in
 * account's database. The handled count tells the caller how far into the batch one call came.
 */
#include "core/sending/SendAlbum.h"

#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendMediaFiles.h"
#include "core/session/LoginManager.h"

namespace sendalbum {

namespace {

using foundation::kTypeImage;

bool inLoginDatabase(const std::function<void(database::Connection&)>& block) {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return false;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  return queue && queue->inDatabase(block);
}

}  // namespace

bool goesSingly(const QList<filetransfer::MediaUploadObjectPtr>& objects, bool unGroupSend, bool burns) {
  if (objects.size() == 1 || unGroupSend || burns) return true;
  for (const filetransfer::MediaUploadObjectPtr& object : objects)
    if (object && !object->msg.isEmpty()) return true;
  return false;
}

std::optional<StoredItems> storeItems(const QList<filetransfer::MediaUploadObjectPtr>& objects, int roomId,
                                      const QString& sender, const QString& albumId, const QString& password,
                                      bool isGroup,
                                      const std::function<void(const filetransfer::MediaUploadObject&)>& sendVideo) {
  StoredItems stored;
  for (const filetransfer::MediaUploadObjectPtr& object : objects) {
    // Only stored items count towards the limit, not videos or null entries. With a limit of ten,
    // one video followed by eleven photos stops at ten items and handled 11, leaving the last
    // photo for another call.
    if (stored.items.size() >= PersistentIMManager::kMaxAlbumItems) break;
    if (!object) {
      ++stored.handled;
      continue;
    }
    if (object->isVideo()) {
      sendVideo(*object);
      ++stored.handled;
      continue;
    }
    // GIF data at or above the size limit does not fail the batch; the item is still written, with
    // asGif false.
    const bool asGif = !object->gifData.isEmpty() && object->gifData.size() < PersistentIMManager::kMaxGifDataLength;
    const std::optional<QJsonObject> info = sendmedia::writeAlbumItemFiles(*object, asGif, password);
    if (!info) {
      DLogError("save ablum error");
      return std::nullopt;
    }
    // The number of items stored so far is passed, not the loop index, so skipped videos and nulls
    // leave no gap.
    auto item = AlbumMedia::createMedia(*info, kTypeImage, roomId, sender, 0, albumId, stored.items.size(), isGroup);
    item->show = 1;
    item->readCount = 1;
    bool inserted = false;
    // The flag starts false, so a block that never ran, for want of an account or a queue, counts
    // as a failed insert.
    inLoginDatabase([&](database::Connection& db) { inserted = item->createWithDB(db); });
    if (!inserted) {
      DLogError("save ablum error");
      return std::nullopt;
    }
    stored.items.append(item);
    ++stored.handled;
  }
  return stored;
}

}  // namespace sendalbum
