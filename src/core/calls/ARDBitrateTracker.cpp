#include "core/calls/ARDBitrateTracker.h"

#include <time.h>

#include "core/foundation/Log.h"
#include "platform/Format.h"

namespace calls {

MediaClock systemMediaClock() {
  return [] {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
}

ARDBitrateTracker::ARDBitrateTracker(MediaClock clock) : clock_(std::move(clock)) {}

QString ARDBitrateTracker::bitrateStringForBitrate(double bitrate) {
  if (bitrate > 1000000) return platform::stringWithFormat("%.2fMbps", bitrate * 0.000001);
  if (bitrate > 1000) return platform::stringWithFormat("%.0fKbps", bitrate * 0.001);
  return platform::stringWithFormat("%.0fbps", bitrate);
}

void ARDBitrateTracker::updateBitrateWithCurrentByteCount(qint64 byteCount) {
  if (byteCount < prevByteCount_) {
    DLogInfo("Do reset bitrate check");
    prevByteCount_ = 0;
  }
  const double now = clock_();
  // Two readings within one clock tick give no interval to divide by: keep the last rate.
  if (now > prevTime_) bitrate_ = static_cast<double>(byteCount - prevByteCount_) * 8.0 / (now - prevTime_);
  prevByteCount_ = byteCount;
  prevTime_ = now;
}

}  // namespace calls
