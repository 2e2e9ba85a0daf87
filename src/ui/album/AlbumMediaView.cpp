#include "ui/album/AlbumMediaView.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/album/AlbumTexts.h"
#include "ui/foundation/AnimatedPicture.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kCheckOn = QStringLiteral("button_control_checkbox_on");
const QString kCheckOff = QStringLiteral("button_control_checkbox_off");
const QString kNumberOn = QStringLiteral("button_control_number_on");
const QString kRedo = QStringLiteral("icon_mark_video_refresh_40");
const QString kExpired = QStringLiteral("image_expired_image_light");
const QString kMore = QStringLiteral("icon_navigation_more_android");
const QString kPlay = QStringLiteral("button_control_video_play");
const char* const kProgressGif = ":/images/icon_mark_video_cancel_80.gif";

// The picture scaled to cover the rectangle, centred, the overflow cut.
void drawAspectFill(QPainter* painter, const QRect& rect, const QImage& image) {
  const QSize scaled = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
  const QRect target(rect.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
  painter->drawImage(target, image);
}

QRect centred(const QRect& tile, int side) {
  return QRect(tile.center() - QPoint(side / 2, side / 2), QSize(side, side));
}

}  // namespace

AlbumMediaView::AlbumMediaView()
    : adminDeleteText(foundation::localized(albumtexts::kDeletedByAdmin)), selectedImageName_(kCheckOff) {}

AlbumMediaView::~AlbumMediaView() = default;

void AlbumMediaView::setSelected(bool selected, bool countingMode, int serialNumber) {
  if (selected && countingMode) {
    selectedImageName_ = kNumberOn;
    selectedLabelText_ = QString::number(serialNumber);
    selectedLabelShown_ = true;
  } else {
    selectedImageName_ = selected ? kCheckOn : kCheckOff;
    selectedLabelShown_ = false;
  }
}

void AlbumMediaView::reloadInprogressView() {
  if (!progress_) progress_ = foundation::AnimatedPicture::fromFile(QString::fromLatin1(kProgressGif));
  if (progress_) progress_->restart();
}

void AlbumMediaView::pointerEntered() {
  if (enableMoreButton) moreButtonShown_ = true;
}

void AlbumMediaView::pointerLeft() {
  if (enableMoreButton) moreButtonShown_ = false;
}

QRect AlbumMediaView::moreButtonRect(const QRect& tile) {
  return QRect(tile.right() + 1 - kMoreButtonRight - kMoreButtonSide, tile.top() + kMoreButtonTop, kMoreButtonSide,
               kMoreButtonSide);
}

QRect AlbumMediaView::checkRect(const QRect& tile) {
  return QRect(tile.right() + 1 - kCheckInset - kCheckSide, tile.top() + kCheckInset, kCheckSide, kCheckSide);
}

void AlbumMediaView::mousePress(const QRect& tile, const QPoint& point, bool rightButton) {
  if (rightButton) {
    if (delegate.onMediaViewRightClick) delegate.onMediaViewRightClick(this);
    return;
  }
  if (moreButtonShown_ && moreButtonRect(tile).contains(point)) {
    if (delegate.onMediaViewMoreButtonClick) delegate.onMediaViewMoreButtonClick(this);
    return;
  }
  if (delegate.onMediaViewLeftClick) delegate.onMediaViewLeftClick(this);
}

void AlbumMediaView::paint(QPainter* painter, const QRect& tile) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(tile), kCornerRadius, kCornerRadius);
  painter->setClipPath(clip);
  painter->fillRect(tile, StyleUtil::colorWithHex(QStringLiteral("F0F1F7")));
  if (!cacheImage_.isNull()) drawAspectFill(painter, tile, cacheImage_);

  if (adminDeleteShown) {
    painter->fillRect(tile, StyleUtil::colorWithHex(QStringLiteral("F7F8FC")));
    QFont font = painter->font();
    font.setPixelSize(15);
    painter->setFont(font);
    painter->setPen(StyleUtil::colorWithHex(QStringLiteral("5C6073")));
    painter->drawText(tile.adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, adminDeleteText);
  }
  if (expiredShown) painter->drawImage(centred(tile, 32), StyleUtil::getImageByName(kExpired));
  if (playShown && !inProgressShown && !redoShown)
    painter->drawImage(centred(tile, 32), StyleUtil::getImageByName(kPlay));
  if (inProgressShown) {
    const QRect circle = centred(tile, std::min(40, tile.width() / 2));
    painter->setPen(Qt::NoPen);
    painter->setBrush(StyleUtil::colorWithHex(QStringLiteral("8a000000")));
    painter->drawEllipse(circle);
    if (!progress_) reloadInprogressView();
    const QImage frame = progress_ ? progress_->frameAt(foundation::FrameClock::instance().nowMs()) : QImage();
    if (!frame.isNull()) painter->drawImage(QRectF(circle), frame);
  }
  if (redoShown) painter->drawImage(centred(tile, 40), StyleUtil::getImageByName(kRedo));
  if (selectedShown) {
    const QRect check = checkRect(tile);
    painter->drawImage(check, StyleUtil::getImageByName(selectedImageName_));
    if (selectedLabelShown_) {
      QFont font = painter->font();
      font.setPixelSize(selectedLabelText_.size() > 1 ? 12 : 16);
      painter->setFont(font);
      painter->setPen(Qt::white);
      painter->drawText(check, Qt::AlignCenter, selectedLabelText_);
    }
  }
  if (moreButtonShown_) {
    QRect band = tile;
    band.setHeight(std::min(tile.height(), 32));
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 51));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(band, shade);
    painter->drawImage(moreButtonRect(tile), StyleUtil::getImageByName(kMore, Qt::white));
  }
  painter->restore();
}
