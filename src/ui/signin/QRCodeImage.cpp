/*
 * Encodes the text with libqrencode and paints the dark modules one by one as squares onto a white
 * image.
 */
#include "ui/signin/QRCodeImage.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

namespace loginqr {

QImage createQRCodeImageWithString(const QString& text, int size) {
  if (size <= 0) return {};
  const QByteArray bytes = text.toUtf8();
  // The library allocates the code, so QRcode_free releases it on every way out.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        QR_ECLEVEL_L),
      &QRcode_free);
  if (!code) return {};
  constexpr int kQuietModules = 2;
  const int modules = code->width + 2 * kQuietModules;
  // Whole pixels per module keep the modules sharp; what is left becomes margin.
  const int scale = std::max(1, size / modules);
  // For a code 21 modules wide and size 210: 25 modules with the quiet zone, scale 8, 200 pixels
  // used, so the offset is 5 + 16 = 21.
  const int offset = (size - scale * modules) / 2 + kQuietModules * scale;
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of a module's byte tells dark from light; the other bits carry unrelated
      // flags.
      if (code->data[y * code->width + x] & 1) {
        painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
      }
    }
  }
  return image;
}

}  // namespace loginqr
