#include "ui/anongroup/create/AnonymousGroupCreatePhotoView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kBadgeSide = 28;

QPixmap round(const QImage& image, int side) {
  return QPixmap::fromImage(circleimage::centred(image, side));
}

}  // namespace

AnonymousGroupCreatePhotoView::AnonymousGroupCreatePhotoView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  avatarView_ = new NameAvatarView(QRect(0, 0, kSide, kSide), this);
  avatarView_->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  imageView_ = new QLabel(this);
  imageView_->setGeometry(0, 0, kSide, kSide);
  imageView_->hide();

  // The badge: a white ring around a gradient disc, the camera over it, a round button on top.
  const QRect badge(kSide - kBadgeSide, kSide - kBadgeSide, kBadgeSide, kBadgeSide);
  auto* ring = new QWidget(this);
  ring->setObjectName(QStringLiteral("cameraRing"));
  ring->setGeometry(badge);
  ring->setStyleSheet(QStringLiteral("#cameraRing { background: white; border-radius: %1px; }").arg(kBadgeSide / 2));
  auto* circle = new BVGradientView(ring);
  circle->setGeometry(1, 1, kBadgeSide - 2, kBadgeSide - 2);
  circle->setColorArray(StyleUtil::getGradientColorArray());
  circle->setFillAllColor(false);
  circle->setHeightRatio(1);
  circle->setLayerCornerRadius((kBadgeSide - 2) / 2.0);
  circle->redrawView();
  auto* icon = new QLabel(this);
  icon->setGeometry(badge);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_basis_camera"), Qt::white)
                                         .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  cameraButton_ = new CursorButton(this);
  cameraButton_->setGeometry(badge);
  cameraButton_->setMask(QRegion(0, 0, kBadgeSide, kBadgeSide, QRegion::Ellipse));
  cameraButton_->setFlat(true);
  cameraButton_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  connect(cameraButton_, &QAbstractButton::clicked, this, &AnonymousGroupCreatePhotoView::cameraClicked);
}

void AnonymousGroupCreatePhotoView::setImage(const QImage& image) {
  image_ = image;
  if (image.isNull()) {
    imageView_->hide();
    avatarView_->show();
    return;
  }
  imageView_->setPixmap(round(image, kSide));
  imageView_->show();
  avatarView_->hide();
}
