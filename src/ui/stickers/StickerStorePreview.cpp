/*
 * Paints one sticker in a fixed square, as a still picture or as the current frame of an
 * animation. A new animation is restarted and then needs steady repaints, which updateClock() gets
 * by subscribing to the shared frame clock. The subscription is wanted only while an animation is
 * set and the widget is visible, so setting, showing and hiding each call updateClock().
 */
#include "ui/stickers/StickerStorePreview.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr qreal kCornerRadius = 8;
constexpr qreal kBorderWidth = 0.5;
constexpr int kInset = 8;
}  // namespace

StickerStorePreview::StickerStorePreview(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  hide();
}

StickerStorePreview::~StickerStorePreview() {
  // The clock's callback holds a raw this, so the subscription must not outlive the widget.
  if (clockSubscription_) foundation::FrameClock::instance().unsubscribe(clockSubscription_);
}

void StickerStorePreview::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void StickerStorePreview::setAnimation(foundation::AnimatedPicturePtr animation) {
  animation_ = std::move(animation);
  if (animation_) {
    animation_->setLoopsForever(true);
    animation_->restart();
  }
  updateClock();
  update();
}

void StickerStorePreview::updateClock() {
  auto& clock = foundation::FrameClock::instance();
  // Qt has already changed isVisible() when the show or hide event arrives, so both handlers can
  // rely on it.
  const bool wanted = animation_ && isVisible();
  if (wanted && !clockSubscription_) {
    clockSubscription_ = clock.subscribe(this, [this](qint64) { update(); });
  } else if (!wanted && clockSubscription_) {
    clock.unsubscribe(clockSubscription_);
    clockSubscription_ = 0;
  }
}

void StickerStorePreview::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  updateClock();
}

void StickerStorePreview::hideEvent(QHideEvent* event) {
  QPushButton::hideEvent(event);
  updateClock();
}

void StickerStorePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Pulled in by half the pen width, 0.25, so that the border falls inside the widget.
  const QRectF box = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
  QPainterPath path;
  path.addRoundedRect(box, kCornerRadius, kCornerRadius);
  painter.fillPath(path, palette::white());
  const QRect content = rect().adjusted(kInset, kInset, -kInset, -kInset);
  QImage shown = picture_;
  if (animation_)
    shown = animation_->frameAt(foundation::FrameClock::instance().nowMs(), content.size() * devicePixelRatioF());
  if (!shown.isNull()) {
    // Scaled down only, never up.
    QSizeF size = shown.size() / (animation_ ? devicePixelRatioF() : 1.0);
    if (size.width() > content.width() || size.height() > content.height()) {
      size = size.scaled(content.size(), Qt::KeepAspectRatio);
    }
    const QRectF target(content.center().x() + 0.5 - size.width() / 2, content.center().y() + 0.5 - size.height() / 2,
                        size.width(), size.height());
    painter.setClipPath(path);
    painter.drawImage(target, shown);
    // The clip ends here, or it would cut off the border's outer half.
    painter.setClipping(false);
  }
  painter.setPen(QPen(palette::inkShadow(), kBorderWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}
