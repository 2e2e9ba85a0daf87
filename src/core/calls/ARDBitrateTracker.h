#pragma once
// The bit rate of a growing byte counter over the interval since its previous reading.
#include <QString>
#include <functional>

namespace calls {

// Seconds of a monotonic clock (by default the time since boot, as the media clock counts it).
using MediaClock = std::function<double()>;
MediaClock systemMediaClock();

class ARDBitrateTracker {
 public:
  explicit ARDBitrateTracker(MediaClock clock = systemMediaClock());

  // ">1,000,000": "%.2fMbps"; ">1000": "%.0fKbps"; otherwise "%.0fbps".
  static QString bitrateStringForBitrate(double bitrate);

  // A counter below the previous one (the owner replaced its connection) restarts from 0 with
  // the log line "Do reset bitrate check".
  void updateBitrateWithCurrentByteCount(qint64 byteCount);

  double bitrate() const { return bitrate_; }
  QString bitrateString() const { return bitrateStringForBitrate(bitrate_); }

 private:
  MediaClock clock_;
  double prevTime_ = 0;
  qint64 prevByteCount_ = 0;
  double bitrate_ = 0;
};

}  // namespace calls
