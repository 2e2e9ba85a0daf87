/*
 * Finds a sticker's still picture in the image cache, the local file or the network, in that
 * order, and loads its animation by a separate, shorter path. A load that misses the cache
 * registers its callback under the address text, looks at the file on a global queue, then returns
 * to the main queue to store the result or go on to the fetch. Requests for the same address join
 * the load under way and are answered together by finishLoad().
 */
#include "ui/stickers/StickerStorePictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"

namespace stickerstore {
namespace {

using cells::StickerLocation;
using PictureDone = std::function<void(const QImage& picture)>;

using cells::rowpictures::sameHost;

void fetchRemote(const QUrl& url, const QString& path, const PictureDone& done) {
  const QString key = url.toString();
  cells::rowpictures::fetchBytes(url, sameHost(url), [key, path, done](const QByteArray& bytes) {
    if (bytes.isEmpty()) {
      done(QImage());
      return;
    }
    // Decoding and writing stay off the GUI thread. The file gets the bytes as received, only
    // after they have decoded to a picture, and an existing file is left as it is.
    platform::DispatchQueue::global()->async([key, path, bytes, done] {
      const QImage picture = QImage::fromData(bytes);
      if (!picture.isNull() && !path.isEmpty()) {
        StickerLocation::noteFileWork();
        if (!QFileInfo::exists(path) && !StickerLocation::writeFile(path, bytes))
          DLogWarn("write sticker image to file fail");
      }
      platform::DispatchQueue::main()->async([key, picture, done] {
        if (!picture.isNull()) DNMRMediaFileManager::instance().storeImage(picture, key);
        done(picture);
      });
    });
  });
}

// Loads under way by key, so that rows painted again while their picture is on its way wait for
// the same load. GUI thread.
QHash<QString, QList<PictureDone>>& pendingLoads() {
  static QHash<QString, QList<PictureDone>> pending;
  return pending;
}

void finishLoad(const QString& key, const QImage& picture) {
  // take() removes the entry before the callbacks run, so one that asks for the same key again
  // starts a new load instead of altering the list being walked.
  const QList<PictureDone> waiting = pendingLoads().take(key);
  for (const PictureDone& done : waiting) done(picture);
}

}  // namespace

QString reloadKeyOf(const StickerPtr& sticker) {
  return sticker ? sticker->URL().toString() : QString();
}

QImage cachedPicture(const StickerPtr& sticker) {
  const QString key = reloadKeyOf(sticker);
  return key.isEmpty() ? QImage() : DNMRMediaFileManager::instance().imageFromCacheForKey(key);
}

void loadPicture(const StickerPtr& sticker, std::function<void(const QImage& picture)> done) {
  if (!done) return;
  const QUrl url = sticker ? sticker->URL() : QUrl();
  if (!url.isValid() || url.isEmpty()) {
    platform::DispatchQueue::main()->async([done] { done(QImage()); });
    return;
  }
  const QImage cached = cachedPicture(sticker);
  if (!cached.isNull()) {
    // A hit answers before loadPicture() returns, unlike the other cases, so the caller must be
    // ready for done by then.
    done(cached);
    return;
  }
  const QString key = url.toString();
  QList<PictureDone>& waiting = pendingLoads()[key];
  waiting.append(std::move(done));
  // The first caller alone starts the work; from there each path must end in finish, or the key
  // stays pending and later callers wait for nothing.
  if (waiting.size() > 1) return;
  const PictureDone finish = [key](const QImage& picture) { finishLoad(key, picture); };
  const QString path = sticker->filePath();
  // The file is looked at off the GUI thread.
  platform::DispatchQueue::global()->async([path, url, finish] {
    StickerLocation::noteFileWork();
    QImage local;
    if (!path.isEmpty() && StickerLocation::isInsideStickerFolder(path) && QFileInfo::exists(path)) local.load(path);
    platform::DispatchQueue::main()->async([url, path, local, finish] {
      if (local.isNull()) {
        fetchRemote(url, path, finish);
        return;
      }
      DNMRMediaFileManager::instance().storeImage(local, url.toString());
      finish(local);
    });
  });
}

void loadAnimation(const StickerPtr& sticker,
                   std::function<void(const foundation::AnimatedPicturePtr& animation)> done) {
  if (!done) return;
  // A null sticker or one of another type gets an empty address and so a null animation, still
  // delivered later through the main queue.
  const QUrl url = sticker && sticker->stickerType() == 2 ? sticker->lottieURL() : QUrl();
  if (url.isEmpty()) {
    platform::DispatchQueue::main()->async([done] { done(nullptr); });
    return;
  }
  cells::rowpictures::loadAnimatedPicture(
      url, cells::rowpictures::PictureFormat::Lottie, sameHost(url),
      [done](const foundation::AnimatedPicturePtr& animation, const QByteArray&) { done(animation); });
}

}  // namespace stickerstore
