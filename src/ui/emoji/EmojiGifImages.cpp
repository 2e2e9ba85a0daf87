/*
 * Resolves an emoji name to a picture, answering at once from memory or the application's
 * resources and otherwise starting a background read whose end is told by imageArrived. It also
 * works out which frame of an animation belongs to a given time.
 */
#include "ui/emoji/EmojiGifImages.h"

#include <QFile>

#include "core/emoji/EmojiFiles.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/AnimatedImageCache.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"

namespace emojipicker {

EmojiGifImages& EmojiGifImages::instance() {
  static EmojiGifImages* images = new EmojiGifImages;  // lives as long as the process
  return *images;
}

foundation::AnimatedImagePtr EmojiGifImages::imageForName(const QString& name) {
  foundation::AnimatedImageCache& cache = foundation::ImageView::imageCache();
  if (foundation::AnimatedImagePtr cached = cache.objectForKey(name)) return cached;
  if (!emoji::EmojiFiles::isSafeName(name)) {
    // Such a name can be neither an image of ours nor a file of the emoji folder.
    cache.setObject(foundation::AnimatedImage::fromImage(QImage()), name);
    // The empty picture is cached too, so the next request for this name ends at the first lookup.
    return cache.objectForKey(name);
  }
  const QString gif = QStringLiteral(":/images/") + name + QStringLiteral(".gif");
  if (QFile::exists(gif)) {
    foundation::AnimatedImagePtr image = foundation::AnimatedImage::fromFile(gif);
    cache.setObject(image, name);
    return image;
  }
  const QImage still = StyleUtil::getImageByName(name);
  if (!still.isNull()) {
    foundation::AnimatedImagePtr image = foundation::AnimatedImage::fromImage(still);
    cache.setObject(image, name);
    return image;
  }
  // Every repaint asks again while the file is being read. The set keeps that to one read per
  // name.
  if (loading_.contains(name)) return nullptr;
  loading_.insert(name);
  platform::DispatchQueue::global()->async([name] {
    const QString path = emoji::EmojiFiles::destinationForName(DNMRMediaFileManager::getEmojiPath(), name);
    foundation::AnimatedImagePtr image = foundation::AnimatedImage::fromFile(path);
    // Back on the main queue, the cache is filled before the signal, so a repaint it triggers
    // finds the picture.
    platform::DispatchQueue::main()->async([name, image] {
      foundation::ImageView::imageCache().setObject(image, name);
      instance().loading_.remove(name);
      Q_EMIT instance().imageArrived(name);
    });
  });
  return nullptr;
}

QImage EmojiGifImages::frameAt(const foundation::AnimatedImage& image, qint64 ms) {
  if (image.frames.size() < 2) return image.firstFrame();
  qint64 total = 0;
  for (const int delay : image.delays) total += qMax(delay, 20);
  if (total <= 0) return image.firstFrame();
  // Delays under 20 ms count as 20. Delays of 100, 10 and 50 make a loop of 170: at 280 ms the
  // remainder is 110, which passes frame 0 and falls in frame 1.
  qint64 at = ms % total;
  for (int i = 0; i < image.frames.size(); ++i) {
    at -= qMax(image.delays.value(i), 20);
    if (at < 0) return image.frames.at(i);
  }
  return image.frames.last();
}

}  // namespace emojipicker
