/*
 * Resolves a wallpaper key to a picture and paints it as a rounded tile. The key is tried as the
 * plain white tile, then as a built-in picture, then as a local custom file, and last as a
 * download that fills the tile in later. The setters change fields and schedule a repaint;
 * paintEvent() decides from those fields what to draw. A tile given a new purpose goes through
 * prepareForReuse() first, which resets them all.
 */
#include "ui/settings/pages/ChatWallpaperCollectionViewItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/session/LoginManager.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/settings/pages/WallpaperImport.h"

namespace {
constexpr qreal kRadius = 16;
constexpr qreal kRing = 3;
}  // namespace

ChatWallpaperCollectionViewItem::ChatWallpaperCollectionViewItem(QWidget* parent) : QWidget(parent) {
  setFixedSize(kTileSide, kTileSide);
  setCursor(Qt::PointingHandCursor);
}

void ChatWallpaperCollectionViewItem::setWallpaperKey(const QString& key) {
  wallpaperKey_ = key;
  if (key.isEmpty()) return;
  // Set before any download starts, because the callback compares it with the key it was asked
  // for.
  reuseKey_ = key;
  white_ = key == wallpapers::kWhiteColorWallpaperKey;
  image_ = QImage();
  fill_ = false;
  if (!white_) {
    const QImage builtIn = StyleUtil::getImageByName(key);
    if (!builtIn.isNull()) {
      image_ = builtIn;
    } else if (const auto path = chatwallpaper::customWallpaperPath(key)) {
      image_ = chatwallpaper::readWallpaperImage(*path);
      fill_ = true;
    } else {
      download(key);
    }
  }
  update();
}

void ChatWallpaperCollectionViewItem::download(const QString& key) {
  auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
  if (!servicer) return;
  // The tile can be deleted before the data comes; QPointer then turns null, where a captured this
  // would dangle.
  QPointer<ChatWallpaperCollectionViewItem> self(this);
  servicer->cardFile_getFileData(key, 1, [self, key](const std::optional<QByteArray>& data) {
    // A recycled tile never shows another key's picture.
    if (!self || !data || self->reuseKey_ != key) return;
    self->image_ = chatwallpaper::readWallpaperImage(*data);
    self->fill_ = true;
    self->update();
  });
}

void ChatWallpaperCollectionViewItem::setIsCurrent(bool current) {
  isCurrent_ = current;
  update();
}

void ChatWallpaperCollectionViewItem::useAddButtonMode() {
  addButton_ = true;
  image_ = StyleUtil::getImageByName(QStringLiteral("icon_basic_addphoto"));
  fill_ = false;
  update();
}

void ChatWallpaperCollectionViewItem::prepareForReuse() {
  isCurrent_ = false;
  wallpaperKey_.clear();
  reuseKey_.clear();
  image_ = QImage();
  white_ = false;
  addButton_ = false;
  fill_ = false;
  update();
}

void ChatWallpaperCollectionViewItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF bounds = rect();
  if (isCurrent_) {
    QPainterPath ring;
    ring.addRoundedRect(bounds, kRadius, kRadius);
    QLinearGradient gradient(bounds.bottomLeft(), bounds.topRight());
    const QList<QColor> colors = StyleUtil::getGradientColorArray();
    // Spreads the colours evenly: three land at 0, 0.5 and 1. A single one goes to 0, which avoids
    // dividing by zero.
    for (int i = 0; i < colors.size(); ++i)
      gradient.setColorAt(colors.size() > 1 ? qreal(i) / (colors.size() - 1) : 0, colors.at(i));
    painter.fillPath(ring, gradient);
  }
  // The current tile's picture area shrinks by 3 on each side to 94 x 94, leaving the gradient as
  // a ring; its radius drops to 13 as well, so the ring keeps its width round the corners.
  const QRectF inner = isCurrent_ ? bounds.adjusted(kRing, kRing, -kRing, -kRing) : bounds;
  QPainterPath clip;
  clip.addRoundedRect(inner, kRadius - (isCurrent_ ? kRing : 0), kRadius - (isCurrent_ ? kRing : 0));
  painter.fillPath(clip, white_ ? palette::white() : palette::selectedBackground());
  painter.save();
  painter.setClipPath(clip);
  if (!image_.isNull()) {
    QSizeF size = image_.size();
    // For a 400 x 200 picture in a tile that is not current, filling gives 200 x 100 with 50
    // clipped off at left and right, and fitting gives 100 x 50. A small built-in picture is
    // enlarged to fit; the add picture is only ever shrunk.
    if (fill_) {
      size.scale(inner.size(), Qt::KeepAspectRatioByExpanding);
    } else if (size.width() > inner.width() || size.height() > inner.height() || !addButton_) {
      size.scale(inner.size(), Qt::KeepAspectRatio);
    }
    QRectF target(QPointF(), size);
    target.moveCenter(inner.center());
    painter.drawImage(target, image_);
  }
  if (addButton_ && image_.isNull()) {
    // Without its picture the add tile still reads as one: a plus.
    painter.setPen(QPen(palette::secondaryText(), 2));
    const QPointF c = inner.center();
    painter.drawLine(c - QPointF(12, 0), c + QPointF(12, 0));
    painter.drawLine(c - QPointF(0, 12), c + QPointF(0, 12));
  }
  // Drops the clip, which would cut away the outer half of the outline drawn next.
  painter.restore();
  if (white_ || addButton_) {
    painter.setPen(QPen(addButton_ ? palette::separator() : palette::accent(), 1));
    painter.drawPath(clip);
  }
}

void ChatWallpaperCollectionViewItem::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the tile cancels the click. A slot must not delete the tile directly, as the
  // base handler still runs on it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked(this);
  QWidget::mouseReleaseEvent(event);
}
