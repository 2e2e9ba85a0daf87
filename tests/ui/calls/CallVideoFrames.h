#pragma once
// A labelled video frame of one colour, as a track would deliver it to a call window's sink.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <cstring>

namespace callframes {

inline QVideoFrame frameOf(const QSize& size, const QColor& color, const QString& label) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(size.height() / 8);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, label);
  painter.end();
  QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
  frame.map(QVideoFrame::WriteOnly);
  for (int y = 0; y < size.height(); ++y)
    std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size.width() * 4);
  frame.unmap();
  return frame;
}

}  // namespace callframes
