// Picture scaling and JPEG encoding of DNMRMediaFileManager.
#include <QBuffer>
#include <QImage>
#include <algorithm>

#include "core/transfer/DNMRMediaFileManager.h"

namespace {

struct SizeClass {
  int bound;  // the longer side's limit, or the exact width for avatars
  bool exactWidth;
  int quality;  // JPEG quality (the compression factor 0.8 or 0.2 as a percentage)
};

// An unlisted value gives no class, and compressAndResizeImage then returns nullopt before any
// pixel work.
std::optional<SizeClass> sizeClassOf(int sizeType) {
  switch (sizeType) {
    case 0:
      return SizeClass{2560, false, 80};
    case 1:
      return SizeClass{640, false, 20};
    case 2:
      return SizeClass{600, true, 20};
    default:
      return std::nullopt;
  }
}

// Both sides share one factor, so the picture keeps its shape. With class 0 a 4000x3000 picture
// gets 2560 / 4000 = 0.64 and becomes 2560x1920, while 1000x800 stays as it is. With an exact
// width the factor may exceed 1: 300x200 grows to 600x400.
QSize targetSize(const QSize& size, const SizeClass& sizeClass) {
  const double width = size.width();
  const double height = size.height();
  double factor = 1;
  if (sizeClass.exactWidth) {
    factor = sizeClass.bound / width;
  } else if (width > sizeClass.bound || height > sizeClass.bound) {
    factor = sizeClass.bound / std::max(width, height);
  }
  return QSize(qRound(width * factor), qRound(height * factor));
}

}  // namespace

std::optional<QByteArray> DNMRMediaFileManager::compressAndResizeImage(const QImage& image, int sizeType) {
  const std::optional<SizeClass> sizeClass = sizeClassOf(sizeType);
  if (!sizeClass || image.isNull()) return std::nullopt;
  const QSize target = targetSize(image.size(), *sizeClass);
  // A very thin picture can round to nothing: 10000x1 at bound 640 has factor 0.064, so its height
  // becomes 0.
  if (target.isEmpty()) return std::nullopt;
  const QImage scaled =
      target == image.size() ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return std::nullopt;
  QByteArray data;
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "JPEG", sizeClass->quality)) return std::nullopt;
  return data;
}
