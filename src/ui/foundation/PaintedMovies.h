#pragma once
// Frames of animated pictures for a painted list: the shared frame clock runs while a GIF was
// painted since its last tick, each tick asking the owner to repaint, and stops itself once none
// was. GUI thread only.
#include <QImage>
#include <QObject>
#include <functional>

#include "ui/foundation/AnimatedPicture.h"

namespace foundation {

class PaintedMovies {
 public:
  // `owner` ends the subscription when it goes; `repaint` is asked on each tick that follows a
  // painted GIF.
  PaintedMovies(QObject* owner, std::function<void()> repaint);

  // The movie's frame now; painting it keeps the clock going for the next tick.
  QImage frame(AnimatedPicture& movie);

 private:
  QObject* owner_;
  std::function<void()> repaint_;
  bool shown_ = false;
  int subscription_ = 0;
};

}  // namespace foundation
