#pragma once
// A decoded picture with all its frames: one frame for a still image, several for an animated
// GIF (or WebP). Plain QImage data, so it can be decoded on any thread and shared read-only.
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

namespace foundation {

struct AnimatedImage {
  QList<QImage> frames;  // empty for a picture that could not be read
  QList<int> delays;     // milliseconds each frame stays, one per frame
  int loopCount = -1;    // -1 for ever; otherwise how many times the animation repeats

  bool isEmpty() const { return frames.isEmpty(); }
  // The first frame (the picture's size and still form); a null image when empty.
  QImage firstFrame() const { return frames.isEmpty() ? QImage() : frames.first(); }

  // Every frame of the file; an empty image when the file is missing or unreadable.
  static std::shared_ptr<const AnimatedImage> fromFile(const QString& path);
  // One still frame; an empty image for a null QImage.
  static std::shared_ptr<const AnimatedImage> fromImage(const QImage& image);
};

using AnimatedImagePtr = std::shared_ptr<const AnimatedImage>;

}  // namespace foundation
