#pragma once
// Where a video track's pictures go: the newest one, kept and announced on the sink's thread.
// The tracks hand over ready-to-paint images (converted by GStreamer on its streaming thread),
// so that neither the GUI thread nor Qt Multimedia's own media back end does any of that work.
#include <QImage>
#include <QObject>

namespace rtc {

class VideoFrameSink : public QObject {
  Q_OBJECT

 public:
  explicit VideoFrameSink(QObject* parent = nullptr) : QObject(parent) {}

  QImage videoFrame() const { return frame_; }
  void setVideoFrame(const QImage& frame);

 Q_SIGNALS:
  void videoFrameChanged(const QImage& frame);

 private:
  QImage frame_;
};

}  // namespace rtc
