#include "ui/foundation/MiscUtilPasteboard.h"

#include <QMimeData>

namespace {
const QString kTiffType = QStringLiteral("image/tiff");
}  // namespace

QUrl MiscUtilPasteboard::getFileURLFromePasteboard(const QMimeData* pasteboard) {
  if (!pasteboard || !pasteboard->hasUrls()) return QUrl();
  const QList<QUrl> urls = pasteboard->urls();
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) return url;
  }
  return QUrl();
}

QImage MiscUtilPasteboard::getImageFromePasteboard(const QMimeData* pasteboard) {
  if (!pasteboard) return QImage();
  if (pasteboard->hasFormat(kTiffType)) {
    const QImage image = QImage::fromData(pasteboard->data(kTiffType), "TIFF");
    if (!image.isNull()) return image;
  }
  if (pasteboard->hasImage()) return qvariant_cast<QImage>(pasteboard->imageData());
  return QImage();
}
