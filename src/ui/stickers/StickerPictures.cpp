/*
 * Finds a sticker's addresses and loads its still or moving picture, trying the nearest source
 * first. loadStill looks in the memory cache, then reads the local file on the global queue, then
 * returns to the main queue to start the fetch; decoding and writing go back to the global queue
 * and the result to the main one. loadMoving checks the shared animation cache and leaves the rest
 * to loadAnimatedPicture. Late results pass an owner check, are cached, and reach the caller only
 * if still wanted.
 */
#include "ui/stickers/StickerPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "core/foundation/Log.h"
#include "core/stickers/Sticker.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"
#include "ui/stickers/StickerSetPageTexts.h"

namespace stickerpictures {

using cells::rowpictures::sameHost;

std::optional<cells::StickerLocation> locationOf(const Sticker& sticker) {
  return cells::StickerLocation::make(sticker.stickerSetID(), sticker.stickerID());
}

QString stillKey(const Sticker& sticker) {
  const std::optional<cells::StickerLocation> location = locationOf(sticker);
  return location ? location->URL.toString() : QString();
}

QUrl movingURL(const Sticker& sticker) {
  const std::optional<cells::StickerLocation> location = locationOf(sticker);
  if (!location) return {};
  // Any type other than 2 gets the GIF address.
  return location->stickerType == 2 ? location->lottieURL : location->customGifURL;
}

void loadStill(const std::shared_ptr<Sticker>& sticker, QObject* owner, Wanted wanted,
               std::function<void(const QImage&)> apply, bool writeFile) {
  if (!sticker || !apply) return;
  const std::optional<cells::StickerLocation> location = locationOf(*sticker);
  if (!location) return;
  const QUrl remote = location->URL;
  const QString key = remote.toString();
  const QString path = location->fileURL.toLocalFile();
  const QString fileKey = location->fileURL.toString();
  DNMRMediaFileManager& media = DNMRMediaFileManager::instance();
  // Two keys are tried because a still read from disk is cached under its file's address and a
  // fetched one under its remote address. A hit is applied at once, without asking wanted.
  for (const QString& cached : {fileKey, key}) {
    if (cached.isEmpty()) continue;
    const QImage hit = media.imageFromCacheForKey(cached);
    if (hit.isNull()) continue;
    apply(hit);
    return;
  }
  QPointer<QObject> guard(owner);
  // Runs on the main queue for both the file and the network path. The picture is cached before
  // wanted is asked, so a load that its cell no longer needs still serves the next request. An
  // empty wanted accepts every picture.
  auto show = [guard, wanted, apply, key](const QImage& image, const QString& cacheKey) {
    if (!guard || image.isNull()) return;
    DNMRMediaFileManager::instance().storeImage(image, cacheKey);
    if (!wanted || wanted(key)) apply(image);
  };
  platform::DispatchQueue::global()->async([guard, show, remote, key, path, fileKey, writeFile] {
    cells::StickerLocation::noteFileWork();
    // A path outside the sticker folder is not read, and a file that does not decode falls through
    // to the fetch.
    if (!path.isEmpty() && cells::StickerLocation::isInsideStickerFolder(path) && QFileInfo(path).isFile()) {
      const QImage image(path);
      if (!image.isNull()) {
        platform::DispatchQueue::main()->async([show, image, fileKey] { show(image, fileKey); });
        return;
      }
    }
    if (remote.isEmpty()) return;
    platform::DispatchQueue::main()->async([guard, show, remote, key, path, writeFile] {
      // The owner may have gone while the disk was checked; then no request is made.
      if (!guard) return;
      cells::rowpictures::fetchBytes(remote, sameHost(remote), [show, key, path, writeFile](const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        platform::DispatchQueue::global()->async([show, key, path, writeFile, bytes] {
          const QImage image = QImage::fromData(bytes);
          if (image.isNull()) return;
          // A failed write is only logged: the decoded picture is still shown, and no local file
          // is relied on here.
          if (writeFile && !cells::StickerLocation::writeStill(path, image)) DLogWarn("%s", stickerpage::kWriteFailLog);
          platform::DispatchQueue::main()->async([show, image, key] { show(image, key); });
        });
      });
    });
  });
}

void loadMoving(const QUrl& url, bool lottie, QObject* owner, Wanted wanted,
                std::function<void(const foundation::AnimatedPicturePtr&)> apply) {
  if (url.isEmpty() || !apply) return;
  const QString key = url.toString();
  if (const foundation::AnimatedPicturePtr hit = cells::AnimatedPictureCache::shared().objectForKey(key)) {
    hit->setLoopsForever(true);
    apply(hit);
    return;
  }
  QPointer<QObject> guard(owner);
  cells::rowpictures::loadAnimatedPicture(
      url, lottie ? cells::rowpictures::PictureFormat::Lottie : cells::rowpictures::PictureFormat::Image, sameHost(url),
      [guard, wanted, apply, key](const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes) {
        if (!guard || !picture) return;
        picture->setLoopsForever(true);
        // Cached with the size of its bytes as the cost, also when wanted then refuses it.
        cells::AnimatedPictureCache::shared().setObject(picture, key, bytes.size());
        if (!wanted || wanted(key)) apply(picture);
      });
}

}  // namespace stickerpictures
