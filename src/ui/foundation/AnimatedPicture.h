#pragma once
// An animated picture played by the caller's clock rather than a timer of its own: a GIF or WebP
// decoded frame by frame with QImageReader (only the current frame is held, however long the
// animation), or a Lottie animation rendered with rlottie at the size it is drawn. The message
// list asks frameAt() with the frame clock's time each time it paints a visible row, so
// pictures move only while they are on screen and all of them on one tick.
//
// Made on any thread from bytes or a file; played on one thread at a time (the GUI thread in
// the list). While a GIF or WebP frame shows, the next one is decoded on a thread of its own, so a
// paint only swaps it in. Copies share the picture: hold it through AnimatedPicturePtr.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace foundation {

class AnimatedPicture;
using AnimatedPicturePtr = std::shared_ptr<AnimatedPicture>;

class AnimatedPicture {
 public:
  ~AnimatedPicture();
  AnimatedPicture(const AnimatedPicture&) = delete;
  AnimatedPicture& operator=(const AnimatedPicture&) = delete;

  // A GIF, WebP or any still format Qt reads; null when the bytes make no picture.
  static AnimatedPicturePtr fromData(const QByteArray& data);
  static AnimatedPicturePtr fromFile(const QString& path);
  // A Lottie (JSON) animation; null when rlottie cannot read it.
  static AnimatedPicturePtr fromLottieData(const QByteArray& json);
  static AnimatedPicturePtr fromLottieFile(const QString& path);

  bool isLottie() const;
  // More than one frame.
  bool isAnimated() const;
  // The natural size (a Lottie animation's own canvas).
  QSize size() const;
  // The first frame at the natural size (or `drawSize` for Lottie, when given).
  QImage firstFrame(QSize drawSize = {});
  // The frame to show at `clockMs` (any monotonic milliseconds): the first call starts the
  // animation; a later call moves one frame on once the shown one's time is over, looping as the
  // file asks (a GIF that plays a set number of times rests on its last frame); a picture further
  // behind (its row was off screen) goes on from there instead of decoding every frame it
  // missed. Lottie frames are rendered at `drawSize` (the natural size when empty) and kept
  // while they stay small.
  QImage frameAt(qint64 clockMs, QSize drawSize = {});
  // Starts again from the first frame at the next frameAt.
  void restart();
  // Loops without end whatever the file asks (a sticker GIF with a set number of plays).
  void setLoopsForever(bool value);

  // Bytes held by rendered frames (Lottie) and the current frame; for tests and benchmarks.
  qint64 heldBytes() const;

 private:
  struct Movie;
  struct Lottie;
  AnimatedPicture();
  std::shared_ptr<Movie> movie_;
  std::unique_ptr<Lottie> lottie_;
};

}  // namespace foundation
