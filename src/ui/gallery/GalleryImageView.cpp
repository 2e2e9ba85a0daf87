/*
 * Draws one picture fitted to the widget, with zoom, drag panning and animated frames. The target
 * rectangle is worked out at each paint from the widget size, magnification and pan, so nothing
 * needs recalculating on a resize except the pan limits. Frames replace the picture in turn,
 * driven by a timer that is started again for each one. setImage ends an animation, so
 * setAnimation has to come after it.
 */
#include "ui/gallery/GalleryImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/gallery/GalleryKeys.h"

namespace {
// A press that moves less than this is a click, not a drag.
constexpr double kDragSlop = 4;
}  // namespace

namespace {
// A frame shorter than this is shown this long (as browsers do for zero delays).
constexpr int kMinFrameMs = 20;
}  // namespace

GalleryImageView::GalleryImageView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(false);
  // Single shot, because each frame has its own delay.
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &GalleryImageView::nextFrame);
}

// Leaves zoom and pan as they are, unlike setImage, so a still picture can start moving while the
// user is zoomed in.
void GalleryImageView::setAnimation(const foundation::AnimatedImagePtr& animation) {
  frameTimer_.stop();
  animation_ = animation;
  frame_ = 0;
  if (!animating()) return;
  image_ = animation_->frames.first();
  // A delay of 0 becomes 20 ms, while 100 stays 100. A missing entry reads as 0 and gets the
  // minimum too.
  frameTimer_.start(std::max(kMinFrameMs, animation_->delays.value(0)));
  update();
}

void GalleryImageView::nextFrame() {
  if (!animating()) return;
  // Wraps to the start: with 3 frames, 2 is followed by 0.
  frame_ = (frame_ + 1) % static_cast<int>(animation_->frames.size());
  image_ = animation_->frames.at(frame_);
  update();
  // Only a picture on screen keeps its clock running.
  if (isVisible()) frameTimer_.start(std::max(kMinFrameMs, animation_->delays.value(frame_)));
}

GalleryImageView::~GalleryImageView() = default;

void GalleryImageView::setImage(const QImage& image) {
  frameTimer_.stop();
  animation_.reset();
  frame_ = 0;
  image_ = image;
  pan_ = {};
  setMagnification(gallery::kMinZoom);
  update();
}

void GalleryImageView::setAllowsMagnification(bool allows) {
  allowsMagnification_ = allows;
  if (!allows) setMagnification(gallery::kMinZoom);
}

void GalleryImageView::setMagnification(double value) {
  const double clamped =
      allowsMagnification_ ? std::clamp(value, gallery::kMinZoom, gallery::kMaxZoom) : gallery::kMinZoom;
  // Compared before the value is stored, so the signal goes out just for a real change, not for a
  // step against the limit.
  const bool changed = clamped != magnification_;
  magnification_ = clamped;
  clampPan();
  update();
  if (changed) Q_EMIT magnificationChanged(magnification_);
}

// A 1600 by 800 picture in an 800 by 600 widget gives 800 by 400 at (0, 100). Smaller pictures are
// enlarged the same way.
QRectF GalleryImageView::fittedRect() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return {};
  QSizeF size = image_.size().toSizeF();
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF GalleryImageView::imageRect() const {
  const QRectF fitted = fittedRect();
  if (fitted.isEmpty()) return fitted;
  const QSizeF size = fitted.size() * magnification_;
  const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan_;
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// Lets the picture move by half of what sticks out on each side. The 800 by 400 fit above at zoom
// 2 is 1600 by 800, so the pan may reach 400 across and 100 down. An axis that fits is held at 0.
void GalleryImageView::clampPan() {
  const QRectF fitted = fittedRect();
  const double spareX = std::max(0.0, (fitted.width() * magnification_ - width()) / 2);
  const double spareY = std::max(0.0, (fitted.height() * magnification_ - height()) / 2);
  pan_.setX(std::clamp(pan_.x(), -spareX, spareX));
  pan_.setY(std::clamp(pan_.y(), -spareY, spareY));
}

void GalleryImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(imageRect(), image_);
}

void GalleryImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  dragged_ = false;
  pressPos_ = event->position();
  pressPan_ = pan_;
}

void GalleryImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF delta = event->position() - pressPos_;
  // Moving by (3, 2) is about 3.6 and still a click; (3, 3) is about 4.2 and a drag. Once a drag,
  // it stays one even if the pointer returns.
  if (!dragged_ && std::hypot(delta.x(), delta.y()) < kDragSlop) return;
  dragged_ = true;
  // Checked after dragged_ is set, so a drag on an unzoomed picture moves nothing but does not
  // count as a click either.
  if (magnification_ <= gallery::kMinZoom) return;
  pan_ = pressPan_ + delta;
  clampPan();
  update();
}

void GalleryImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (!dragged_) Q_EMIT clicked();
}

void GalleryImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // Qt sends another release after a double click. With pressed_ cleared, that release does not
  // emit a second clicked().
  pressed_ = false;
  Q_EMIT doubleClicked();
}

void GalleryImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  clampPan();
}

void GalleryImageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // nextFrame stops its clock while the widget is hidden; showing it again resumes from the
  // current frame.
  if (animating() && !frameTimer_.isActive())
    frameTimer_.start(std::max(kMinFrameMs, animation_->delays.value(frame_)));
}
