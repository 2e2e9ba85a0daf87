#include "ui/calls/CallVideoView.h"

#include <QPainter>

CallVideoView::CallVideoView(QWidget* parent) : QWidget(parent) {
  // The sink delivers on this view's thread; frames come in the newest-only form of the track.
  connect(&sink_, &rtc::VideoFrameSink::videoFrameChanged, this, [this](const QImage& frame) {
    if (frame.isNull()) return;
    frame_ = frame;
    if (frame_.size() != frameSize_) {
      frameSize_ = frame_.size();
      Q_EMIT videoSizeChanged(frameSize_);
    }
    update();
  });
}

void CallVideoView::clearFrame() {
  frame_ = QImage();
  update();
}

void CallVideoView::paintEvent(QPaintEvent*) {
  // Until a picture comes, what lies behind (the background and the photo) stays visible.
  if (frame_.isNull()) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, frame_);
  if (framed_) {
    painter.setPen(QColor(255, 255, 255, 160));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
