/*
 * Turns picture bytes, or the key of a GIF, into something a row can draw. decodeThumbnail works
 * on the bytes alone; loadRendition goes from key to address, then to the shared cache and only on
 * a miss to the network, and passes null to show when a step fails.
 */
#include "ui/schedule/ScheduleGifPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include "core/giphy/DNMR_AXCGiphy.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/RowPictures.h"

namespace schedulegif {

Thumbnail decodeThumbnail(const QByteArray& data, bool gif) {
  constexpr int kMaxSide = 4096;
  Thumbnail thumbnail;
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // The size is read before the pixels are decoded, so a small file that declares huge sides costs
  // no large allocation. 4096 x 4096 passes, 4097 x 10 does not.
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return thumbnail;
  thumbnail.still = reader.read();
  if (gif && !thumbnail.still.isNull()) {
    auto movie = foundation::AnimatedPicture::fromData(data);
    if (movie && movie->isAnimated()) thumbnail.movie = movie;
  }
  return thumbnail;
}

void loadRendition(const QString& gifKey, std::function<void(const foundation::AnimatedPicturePtr&)> show) {
  DNMR_AXCGiphy::gifForID(gifKey, [show](const DNMR_AXCGiphy::Ptr& gif, const std::optional<platform::Error>&) {
    const QUrl url = gif ? gif->fixedHeightImage.url : QUrl();
    if (url.isEmpty() || !cells::isAllowedGifAddress(url)) return show(nullptr);
    // The shared cache is the GUI thread's.
    platform::DispatchQueue::main()->async([url, show] {
      const QString key = url.toString(QUrl::FullyEncoded);
      if (const auto cached = cells::AnimatedPictureCache::shared().objectForKey(key)) return show(cached);
      cells::rowpictures::loadAnimatedPicture(
          url, cells::rowpictures::PictureFormat::Image, cells::isAllowedGifAddress,
          [key, show](const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes) {
            if (!picture) return show(nullptr);
            // The full address is the cache key, so messages whose GIFs resolve to the same
            // address share one picture.
            cells::AnimatedPictureCache::shared().setObject(picture, key, bytes.size());
            show(picture);
          });
    });
  });
}

}  // namespace schedulegif
