#pragma once
// The chat's wallpaper as the bare side draws it under its rows, since the chat views show one:
// the same picture scaled once per screen size to fill it (proportions kept, centred, the rest
// cut off), kept without alpha, then copied whole at every paint. One is kept for a whole case,
// so fresh bare readers scale it no more than the chat views, which keep theirs for every view.
#include <QImage>
#include <QSize>

class QPainter;

namespace bench {

class BareWallpaper {
 public:
  // The picture a chat view shows with no wallpaper chosen.
  BareWallpaper();
  // Fills the painter's `size` with the scaled picture.
  void paint(QPainter& painter, const QSize& size);

 private:
  QImage picture_;
  QImage scaled_;
};

}  // namespace bench
