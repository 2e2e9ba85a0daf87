#include "ui/chat/IMBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <utility>
#include <vector>

IMBackgroundView::IMBackgroundView(QWidget* parent) : QWidget(parent) {
  // The table above it shows through where it is transparent; the wallpaper never takes input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

IMBackgroundView::~IMBackgroundView() = default;

namespace {

// The scaled pictures of every wallpaper view, the last used first. Two: the chat views open one
// at a time at the pane's size, and a chat's table goes back and forth between two heights as its
// input grows and empties. Only the scaled pixels are kept, never the source picture.
std::vector<IMBackgroundView::Scaled>& keptScaled() {
  static std::vector<IMBackgroundView::Scaled> kept;
  return kept;
}
constexpr size_t kKeptScaled = 2;

// Whether every pixel of a premultiplied picture is fully opaque.
bool everyPixelOpaque(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x) all &= line[x];
    if (qAlpha(all) != 255) return false;
  }
  return true;
}

// Whether a picture has no see-through pixel, without looking at its pixels when its format says.
bool pictureOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32)
    return everyPixelOpaque(image);
  return everyPixelOpaque(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace

void IMBackgroundView::setImage(const QImage& image) {
  image_ = image;
  // Whether a new picture covers every pixel is known once it is scaled; until then the view
  // beneath paints as usual. The picture already scaled keeps its mark.
  setAttribute(Qt::WA_OpaquePaintEvent, !image.isNull() && image.cacheKey() == shown_.from && shown_.opaque);
  update();
}

QRectF IMBackgroundView::aspectFillRect(const QSizeF& imageSize, const QRectF& bounds) {
  if (imageSize.isEmpty()) return {};
  const double scale = std::max(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
  const QSizeF size = imageSize * scale;
  return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                size.height());
}

const IMBackgroundView::Scaled& IMBackgroundView::scaledToFit(const QSize& pixels, qreal ratio) {
  const qint64 from = image_.cacheKey();
  std::vector<Scaled>& kept = keptScaled();
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const Scaled& entry) {
    return entry.from == from && entry.image.size() == pixels && entry.image.devicePixelRatio() == ratio;
  });
  if (found != kept.end()) {
    std::rotate(kept.begin(), found, found + 1);
    return kept.front();
  }
  ++scalings_;
  // The aspect fill covers every whole pixel, so an opaque picture is drawn straight into the
  // format the raster backing store of an opaque window has: no clearing first, no pass over its
  // pixels after, and each paint is a plain copy. Otherwise it is drawn over transparency and
  // kept without alpha if every pixel came out opaque.
  const bool covered = QSizeF(size()) * ratio == QSizeF(pixels) && pictureOpaque(image_);
  QImage canvas(pixels, covered ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  if (!covered) canvas.fill(Qt::transparent);
  if (!canvas.isNull()) {
    QPainter scale(&canvas);
    scale.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
    scale.scale(ratio, ratio);
    scale.drawImage(aspectFillRect(logical, QRectF(rect())), image_);
  }
  const bool opaque = !canvas.isNull() && (covered || everyPixelOpaque(canvas));
  if (opaque && !covered) canvas = std::move(canvas).convertToFormat(QImage::Format_RGB32);
  canvas.setDevicePixelRatio(ratio);
  kept.insert(kept.begin(), Scaled{std::move(canvas), from, opaque});
  if (kept.size() > kKeptScaled) kept.resize(kKeptScaled);
  return kept.front();
}

void IMBackgroundView::paintEvent(QPaintEvent* event) {
  if (image_.isNull()) return;
  // The rows scroll over the wallpaper, so it repaints often: it is scaled once per size and
  // picture, and each paint copies only the exposed rectangles.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (shown_.from != image_.cacheKey() || shown_.image.size() != pixels || shown_.image.devicePixelRatio() != ratio) {
    shown_ = scaledToFit(pixels, ratio);
    // Marked opaque, nothing beneath it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, shown_.opaque);
  }
  QPainter painter(this);
  for (const QRect& exposed : event->region())
    painter.drawImage(
        exposed, shown_.image,
        QRectF(exposed.x() * ratio, exposed.y() * ratio, exposed.width() * ratio, exposed.height() * ratio));
}
