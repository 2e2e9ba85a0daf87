/*
 * Stores the new picture before the signal, so directly connected slots calling videoFrame() get
 * it.
 */
#include "core/rtc/VideoFrameSink.h"

namespace rtc {

void VideoFrameSink::setVideoFrame(const QImage& frame) {
  frame_ = frame;
  Q_EMIT videoFrameChanged(frame_);
}

}  // namespace rtc
