/*
 * Finds a message's thumbnail by trying the cheapest source first and stopping at the one that
 * settles the request. The overload taking a global id reads the row on the global queue, then
 * hands it to the overload taking a message, which tries the file and the download servicer. An
 * image decoded from either is stored in the shared cache under the same key, so a later request
 * can end at the first check. Results go through one helper that posts the completion to the main
 * queue.
 */
#include "core/summary/BVMessagePhotoUtil.h"

#include <QDebug>
#include <mutex>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/summary/SummaryTexts.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace st = summarytexts;

namespace {

std::mutex& loaderMutex() {
  static std::mutex m;
  return m;
}
// Read or replace the slot only while holding loaderMutex(); the returned reference carries no
// protection of its own.
BVMessagePhotoUtil::NamedImageLoader& loaderSlot() {
  static BVMessagePhotoUtil::NamedImageLoader loader;
  return loader;
}

// An empty completion is dropped here, so callers need not test theirs. Posting even a cache hit
// means the completion does not run inside the request on the caller's stack.
void deliver(const BVMessagePhotoUtil::Completion& completion, const QImage& image, bool expired) {
  if (!completion) return;
  platform::DispatchQueue::main()->async([completion, image, expired] { completion(image, expired); });
}

QImage expiredImage() {
  return BVMessagePhotoUtil::namedImage(QString::fromLatin1(st::kExpiredImage));
}

}  // namespace

void BVMessagePhotoUtil::setNamedImageLoader(NamedImageLoader loader) {
  std::lock_guard lock(loaderMutex());
  loaderSlot() = std::move(loader);
}

QImage BVMessagePhotoUtil::namedImage(const QString& name) {
  NamedImageLoader loader;
  {
    // The loader is copied under the lock and called after it is released: a slow loader then
    // blocks nobody, and one that calls back into this class does not deadlock.
    std::lock_guard lock(loaderMutex());
    loader = loaderSlot();
  }
  return loader ? loader(name) : QImage();
}

void BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(const QString& key, qint64 globalId,
                                                             const QString& dbAccountName, Completion completion) {
  platform::DispatchQueue::global()->async([key, globalId, dbAccountName, completion] {
    // Tested before the database is touched. The overload called below tests again, which serves
    // its direct callers and also catches an image stored while the row was being read.
    const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(key);
    if (!cached.isNull()) {
      deliver(completion, cached, false);
      return;
    }
    std::shared_ptr<MessageProtocol> message;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(dbAccountName)) {
      queue->inDatabase([&](database::Connection& db) {
        // Both tables are read with the same id and the one-to-one row wins if both have one.
        // Without a database queue the message stays null.
        ChatPtr chat = Chat::readByGlobalID(globalId, 1, db);
        GroupChatPtr group = GroupChat::readByGlobalID(globalId, 1, db);
        if (chat)
          message = chat;
        else
          message = group;
      });
    }
    message_getPhotoImageThumbnailByKey(key, message, dbAccountName, completion);
  });
}

void BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(const QString& key,
                                                             const std::shared_ptr<MessageProtocol>& message,
                                                             const QString& dbAccountName, Completion completion) {
  DNMRMediaFileManager& media = DNMRMediaFileManager::instance();
  const QImage cached = media.imageFromCacheForKey(key);
  if (!cached.isNull()) {
    deliver(completion, cached, false);
    return;
  }
  const QString path = key.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(key, dbAccountName);
  if (!path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    // Decoded off the GUI thread; only the result moves to the main queue.
    media.getDatabyPath(
        path, false,
        [key, completion](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
          // Missing data, a reported error and bytes that are no image all become a null image, so
          // one branch handles every failed read. That branch ends the request: no download is
          // tried for a file that exists but cannot be decoded.
          const QImage image = data && !error ? QImage::fromData(*data) : QImage();
          if (image.isNull()) {
            qWarning().noquote() << platform::stringWithFormat(st::kReadErrorLog, "message_getPhotoImageThumbnailByKey",
                                                               error ? error->message : QStringLiteral("not an image"));
            deliver(completion, expiredImage(), false);
            return;
          }
          DNMRMediaFileManager::instance().storeImage(image, key);
          deliver(completion, image, false);
        },
        platform::DispatchQueue::global());
    return;
  }
  // The downloader only fetches thumbnails of image and video messages.
  const int kind = message ? message->messageType.value_or(-1) : -1;
  if (kind != foundation::kTypeImage && kind != foundation::kTypeVideo) return;
  // The cast gives null both when the account has no servicer and when it has one of another type.
  // Either case is logged with state -1 and answered as a failed download.
  const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(dbAccountName));
  if (!servicer) {
    qWarning().noquote() << platform::stringWithFormat(st::kDownloadFailLog, "message_getPhotoImageThumbnailByKey",
                                                       static_cast<long>(-1));
    deliver(completion, expiredImage(), true);
    return;
  }
  servicer->downLoadThumbPhotoByMessageModel(
      message, [key, completion](const std::optional<QByteArray>& data, int state, const QString&) {
        // Data is decoded only for state 1; any other state, or bytes that do not decode, takes
        // the failure branch.
        const QImage image = state == 1 && data ? QImage::fromData(*data) : QImage();
        if (image.isNull()) {
          qWarning().noquote() << platform::stringWithFormat(
              st::kDownloadFailLog, "message_getPhotoImageThumbnailByKey", static_cast<long>(state));
          deliver(completion, expiredImage(), true);
          return;
        }
        // Stored before the delivery, so a view that asks again from its completion can be
        // answered from the cache.
        DNMRMediaFileManager::instance().storeImage(image, key);
        deliver(completion, image, false);
      });
}
