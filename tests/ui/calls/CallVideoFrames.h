#pragma once
// A labelled video frame of one colour, as a track would deliver it to a call window's sink.
#include <QFont>
#include <QImage>
#include <QPainter>

namespace callframes {

inline QImage frameOf(const QSize& size, const QColor& color, const QString& label) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(size.height() / 8);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, label);
  painter.end();
  return image;
}

}  // namespace callframes
