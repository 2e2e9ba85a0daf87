#include "ui/foundation/PaintedMovies.h"

#include "ui/foundation/FrameClock.h"

namespace foundation {

PaintedMovies::PaintedMovies(QObject* owner, std::function<void()> repaint)
    : owner_(owner), repaint_(std::move(repaint)) {}

QImage PaintedMovies::frame(AnimatedPicture& movie) {
  shown_ = true;
  auto& clock = FrameClock::instance();
  if (!clock.isSubscribed(subscription_))
    subscription_ = clock.subscribe(owner_, [this](qint64) {
      if (!shown_) {
        FrameClock::instance().unsubscribe(subscription_);
        return;
      }
      shown_ = false;
      if (repaint_) repaint_();
    });
  return movie.frameAt(clock.nowMs());
}

}  // namespace foundation
