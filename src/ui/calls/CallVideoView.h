#pragma once
// A video picture fed by a call's video track: the track writes frames into this view's sink,
// the view paints the newest one fitted into its bounds on black, and nothing before the first.
#include "core/rtc/VideoFrameSink.h"

#include <QImage>
#include <QSize>
#include <QWidget>

class CallVideoView : public QWidget {
  Q_OBJECT

 public:
  explicit CallVideoView(QWidget* parent = nullptr);

  rtc::VideoFrameSink* videoSink() { return &sink_; }
  // Draws the empty frame: nothing until the next picture.
  void clearFrame();
  QImage currentFrame() const { return frame_; }
  // A thin light edge around the picture, so that a small one stands out from the video under it.
  void setFramed(bool framed) { framed_ = framed; }

 Q_SIGNALS:
  // The pictures' size changed (videoView:didChangeVideoSize:).
  void videoSizeChanged(const QSize& size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  rtc::VideoFrameSink sink_;
  QImage frame_;
  QSize frameSize_;
  bool framed_ = false;
};
