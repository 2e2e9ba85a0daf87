#include "ui/album/AlbumItemCollectionViewCell.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kCheckOn = QStringLiteral("button_control_checkbox_on");
const QString kCheckOff = QStringLiteral("button_control_checkbox_off");
const QString kPlay = QStringLiteral("button_control_video_play");

}  // namespace

QString AlbumItemCollectionViewCell::checkImageName() const {
  return isChecked ? kCheckOn : kCheckOff;
}

QRect AlbumItemCollectionViewCell::checkRect(const QRect& tile) {
  return QRect(tile.right() + 1 - kCheckInset - kCheckSide, tile.top() + kCheckInset, kCheckSide, kCheckSide);
}

void AlbumItemCollectionViewCell::paint(QPainter* painter, const QRect& tile) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(tile), kCornerRadius, kCornerRadius);
  painter->setClipPath(clip);
  painter->fillRect(tile, palette::softFill());
  if (!presentImage.isNull()) {
    // Scaled to cover the tile, centred, the overflow cut.
    const QSize scaled = presentImage.size().scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    painter->drawImage(QRect(tile.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled), presentImage);
  }
  if (playShown()) {
    const QRect play(tile.center() - QPoint(kPlaySide / 2, kPlaySide / 2), QSize(kPlaySide, kPlaySide));
    painter->drawImage(play, StyleUtil::getImageByName(kPlay));
  }
  if (checkShown()) painter->drawImage(checkRect(tile), StyleUtil::getImageByName(checkImageName()));
  painter->restore();
}
