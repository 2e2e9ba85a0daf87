/*
 * Decodes a file frame by frame, or wraps one QImage, into a shared structure whose frames and
 * delays are filled in step, index for index.
 */
#include "ui/foundation/AnimatedImage.h"

#include <QImageReader>

namespace foundation {

namespace {
// GIFs written with no (or a near-zero) delay are shown at the pace other viewers use.
constexpr int kMinimumDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
}  // namespace

std::shared_ptr<const AnimatedImage> AnimatedImage::fromFile(const QString& path) {
  auto image = std::make_shared<AnimatedImage>();
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  while (reader.canRead()) {
    QImage frame = reader.read();
    // A bad frame ends reading but keeps the ones before it.
    if (frame.isNull()) break;
    int delay = reader.nextImageDelay();
    // 10 becomes 100, while 20 is kept.
    if (delay < kMinimumDelayMs) delay = kDefaultDelayMs;
    image->frames.append(std::move(frame));
    image->delays.append(delay);
    // A still format stops after one frame, even if canRead() stays true.
    if (!reader.supportsAnimation()) break;
  }
  image->loopCount = reader.loopCount();
  return image;
}

std::shared_ptr<const AnimatedImage> AnimatedImage::fromImage(const QImage& image) {
  auto result = std::make_shared<AnimatedImage>();
  if (!image.isNull()) {
    result->frames.append(image);
    result->delays.append(0);
  }
  result->loopCount = 0;
  return result;
}

}  // namespace foundation
