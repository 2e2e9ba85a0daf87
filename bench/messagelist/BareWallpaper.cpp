/*
 * Keeps one scaled copy of the picture and rebuilds it in paint only when the asked size differs
 * from the copy's, so further paints at the same size cost one plain image copy.
 */
#include "BareWallpaper.h"

#include <QPainter>
#include <algorithm>

#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/StyleUtil.h"

namespace bench {

BareWallpaper::BareWallpaper() : picture_(StyleUtil::getImageByName(chatwallpaper::kDefaultWallpaperKey)) {}

void BareWallpaper::paint(QPainter& painter, const QSize& size) {
  if (scaled_.size() != size) {
    scaled_ = QImage(size, QImage::Format_RGB32);
    scaled_.fill(Qt::white);
    QPainter scale(&scaled_);
    scale.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF from = picture_.size();
    // The larger ratio covers both sides: a 1000 x 500 picture on a 400 x 800 screen scales by 1.6
    // to 1600 x 800 and starts at x = -600.
    const double ratio = std::max(size.width() / from.width(), size.height() / from.height());
    const QSizeF drawn = from * ratio;
    scale.drawImage(QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn),
                    picture_);
  }
  painter.drawImage(QPoint(0, 0), scaled_);
}

}  // namespace bench
