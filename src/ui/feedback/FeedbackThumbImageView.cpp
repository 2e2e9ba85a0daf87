#include "ui/feedback/FeedbackThumbImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/shell/FeatureControl.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

FeedbackThumbImageView::FeedbackThumbImageView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setAcceptDrops(false);
  // The tracking area is always active: hover shows even while the window is inactive.
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

FeedbackThumbImageView::~FeedbackThumbImageView() = default;

void FeedbackThumbImageView::setThumbImage(const QImage& image) {
  thumbImage_ = image;
  update();
}

FeedbackThumbImageView::Look FeedbackThumbImageView::currentLook() const {
  Look look;
  if (!isFilled()) {
    look.showsAdd = true;
    look.background = pressed_ ? palette::thumbPressed() : hovered_ ? palette::thumbHover() : QColor(Qt::transparent);
    look.borderWidth = 1;
    look.borderColor = FeatureControl::isTessalorne() ? palette::progressBranded() : palette::progress();
    return look;
  }
  look.background = QColor(Qt::black);
  look.deleteMaskAlpha = pressed_ ? 0.6 : hovered_ ? 0.5 : 0.4;
  return look;
}

void FeedbackThumbImageView::paintEvent(QPaintEvent*) {
  const Look look = currentLook();
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath clip;
  clip.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
  painter.setClipPath(clip);
  painter.fillRect(rect(), look.background);

  if (look.showsAdd) {
    const QImage add = StyleUtil::getImageByName(QStringLiteral("add"));
    const QSizeF fitted = QSizeF(add.size()).scaled(QSizeF(width() / 3.0, height() / 3.0), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), add);
  } else {
    // The picture fits inside the slot, centred on black.
    const QSizeF fitted = QSizeF(thumbImage_.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                      thumbImage_);
  }
  if (look.deleteMaskAlpha > 0) {
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(look.deleteMaskAlpha * 255)));
    const QImage close = StyleUtil::getImageByName(QStringLiteral("close_40_white"));
    const int side = std::min({40, width() / 2, height() / 2});
    painter.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), close);
  }
  painter.setClipping(false);
  if (look.borderWidth > 0) {
    painter.setPen(QPen(look.borderColor, look.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
  }
}

void FeedbackThumbImageView::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void FeedbackThumbImageView::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void FeedbackThumbImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  update();
}

void FeedbackThumbImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  const bool inside = rect().contains(event->position().toPoint());
  // Inside: back to the pointer-over look and tell the delegate; outside: the resting look.
  hovered_ = inside;
  update();
  if (inside) Q_EMIT userClickUpInside(this);
}
