#pragma once
// The animated pictures of the emoji grids, by GIF name: the shared GIF cache of the image views
// first, then the application's own image of that name, then the emoji folder's file (read off
// the GUI thread, then kept in the cache). Views ask for a name and repaint on imageArrived.
#include <QObject>
#include <QSet>
#include <QString>

#include "ui/foundation/AnimatedImage.h"

namespace emojipicker {

class EmojiGifImages : public QObject {
  Q_OBJECT

 public:
  static EmojiGifImages& instance();

  // The picture if it is at hand; otherwise null, and it is read once in the background (an
  // unknown name or a file that is not a picture gives an empty picture, never an error).
  foundation::AnimatedImagePtr imageForName(const QString& name);
  // The frame to show at `ms` on the monotonic clock (the first one for still pictures).
  static QImage frameAt(const foundation::AnimatedImage& image, qint64 ms);

 Q_SIGNALS:
  void imageArrived(const QString& name);

 private:
  EmojiGifImages() = default;
  QSet<QString> loading_;  // GUI thread only
};

}  // namespace emojipicker
