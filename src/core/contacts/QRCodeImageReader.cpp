/*
 * Finds a QR code in a picture given as an image, as bytes or as a file path. Bytes and files pass
 * a size check and then an image reader; all three sources end in readImage, which turns the
 * picture into grey levels and searches it. Size limits are tested before the costly step they
 * guard. Failures come back as a status, with an empty text.
 */
#include "core/contacts/QRCodeImageReader.h"

// Must stand before the ZXing header: it makes the result's text a UTF-8 std::string, which
// readImage relies on.
#define ZX_USE_UTF8 1
#include <ReadBarcode.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace {

// Below this a code's modules are too few pixels wide to be found reliably: such pictures are
// enlarged with sharp edges first.
constexpr int kMinDecodeSide = 240;

bool tooManyPixels(const QSize& size) {
  // Widened before multiplying, as 50000 x 50000 would overflow an int. Exactly kMaxPixels, such
  // as 8000 x 8000, is still accepted; an unknown (invalid) size passes here and is checked once
  // decoded.
  return size.isValid() && static_cast<qint64>(size.width()) * size.height() > QRCodeImageReader::kMaxPixels;
}

// The side lengths the picture is searched at: at most kMaxDecodeSide on the longer side.
QSize boundedSize(const QSize& size) {
  const int longer = std::max(size.width(), size.height());
  if (longer <= QRCodeImageReader::kMaxDecodeSide) return size;
  // Keeps the proportions: 5120 x 2000 becomes 2560 x 1000.
  return size.scaled(QRCodeImageReader::kMaxDecodeSide, QRCodeImageReader::kMaxDecodeSide, Qt::KeepAspectRatio);
}

// Grey levels on white: transparent parts of a picture count as the paper they are shown on, not
// as black.
QImage greyOnWhite(const QImage& image) {
  QImage scaled = image;
  const QSize bounded = boundedSize(image.size());
  if (bounded != image.size()) {
    scaled = image.scaled(bounded, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  } else if (std::max(image.width(), image.height()) < kMinDecodeSide) {
    // Rounds up to a whole factor so that modules stay evenly wide: a longer side of 100 gives
    // (240 + 99) / 100 = 3, hence 300. The inner max keeps the divisor from being zero.
    const int factor = (kMinDecodeSide + std::max(image.width(), image.height()) - 1) /
                       std::max(1, std::max(image.width(), image.height()));
    scaled = image.scaled(image.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation);
  }
  QImage canvas(scaled.size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawImage(0, 0, scaled);
  // Painting has to be finished before the canvas is converted.
  painter.end();
  return canvas.convertToFormat(QImage::Format_Grayscale8);
}

QRCodeImageReader::Result readWith(QImageReader& reader) {
  using Status = QRCodeImageReader::Status;
  // Applies the orientation stored in the picture. A quarter turn swaps the sides but not the
  // longer one, so the bound set below still holds.
  reader.setAutoTransform(true);
  // Asks for the size before the pixels are decoded, so an oversized picture is refused while it
  // is still cheap.
  const QSize size = reader.size();
  if (tooManyPixels(size)) {
    DLogInfo("QR code picture refused: %d x %d pixels", size.width(), size.height());
    return {Status::TooLarge, {}};
  }
  // Formats that can decode at a smaller size do so; the others are scaled after decoding.
  if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    const QSize bounded = boundedSize(size);
    if (bounded != size) reader.setScaledSize(bounded);
  }
  const QImage image = reader.read();
  if (image.isNull()) {
    DLogInfo("QR code picture not read: %@", reader.errorString());
    return {Status::NotAPicture, {}};
  }
  return QRCodeImageReader::readImage(image);
}

}  // namespace

QRCodeImageReader::Result QRCodeImageReader::readImage(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {Status::NotAPicture, {}};
  if (tooManyPixels(image.size())) {
    DLogInfo("QR code picture refused: %d x %d pixels", image.width(), image.height());
    return {Status::TooLarge, {}};
  }
  const QImage grey = greyOnWhite(image);
  // The view only points into `grey`, which must therefore outlive the search. The row length is
  // passed because QImage pads rows to four bytes: a width of 241 takes 244.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setTryDownscale(true);
  const ZXing::Result found = ZXing::ReadBarcode(view, hints);
  // A code that was found but holds no text is reported as NoCode too, so Found comes with a text
  // that is not empty.
  if (!found.isValid()) return {Status::NoCode, {}};
  const std::string text = found.text();
  if (text.empty()) return {Status::NoCode, {}};
  return {Status::Found, QString::fromStdString(text)};
}

QRCodeImageReader::Result QRCodeImageReader::readBytes(const QByteArray& data) {
  if (data.isEmpty()) return {Status::NotAPicture, {}};
  if (data.size() > kMaxFileBytes) return {Status::TooLarge, {}};
  // Declared before the reader, which keeps a pointer to it and so must be destroyed first.
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return readWith(reader);
}

QRCodeImageReader::Result QRCodeImageReader::readFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return {Status::NotAPicture, {}};
  // Judged by the file's size on disk, before it is opened; exactly kMaxFileBytes still passes.
  if (info.size() > kMaxFileBytes) return {Status::TooLarge, {}};
  QImageReader reader(path);
  return readWith(reader);
}

QRCodeImageReader::Result QRCodeImageReader::read(const Source& source) {
  if (const auto* image = std::get_if<QImage>(&source)) return readImage(*image);
  if (const auto* bytes = std::get_if<Bytes>(&source)) return readBytes(bytes->data);
  return readFile(std::get<File>(source).path);
}

void QRCodeImageReader::readAsync(Source source, std::function<void(const Result&)> done) {
  // Source and callback are moved into the block, so nothing of the caller's needs to live on
  // until the reading is done.
  platform::DispatchQueue::global()->async([source = std::move(source), done = std::move(done)] {
    const Result result = read(source);
    platform::DispatchQueue::main()->async([done, result] {
      if (done) done(result);
    });
  });
}
