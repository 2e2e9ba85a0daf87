// The image view itself: the picture, its scaling and alignment, animation and drops.
#include "ui/foundation/ImageView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include "ui/foundation/OffGuiThread.h"

namespace foundation {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  // Single-shot because frames have their own delays: each timeout runs advanceFrame(), which
  // starts the timer again through scheduleNextFrame().
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &ImageView::advanceFrame);
}

ImageView::~ImageView() = default;

QImage ImageView::image() const {
  return image_ ? image_->firstFrame() : QImage();
}

void ImageView::setImage(const QImage& image) {
  // Raising the request number makes a dropped file or a GIF still being loaded count as out of
  // date when it arrives.
  ++imageRequest_;
  applyImage(image.isNull() ? nullptr : AnimatedImage::fromImage(image));
}

AnimatedImagePtr ImageView::animatedImage() const {
  return image_;
}

void ImageView::setAnimatedImage(const AnimatedImagePtr& image) {
  ++imageRequest_;
  applyImage(image);
}

// Shared last step of the setters, drops and GIF loads. It leaves imageRequest_ alone, since the
// callers do the counting. frame_ must go back to 0 before the next paint, because paintEvent()
// indexes the new picture's frames with it and that list may be shorter.
void ImageView::applyImage(const AnimatedImagePtr& image) {
  frameTimer_.stop();
  image_ = image;
  frame_ = 0;
  loopsDone_ = 0;
  updateGeometry();
  update();
  scheduleNextFrame();
}

void ImageView::setImageScaling(Scaling scaling) {
  imageScaling_ = scaling;
  update();
}

void ImageView::setImageAlignment(Alignment alignment) {
  imageAlignment_ = alignment;
  update();
}

void ImageView::setAnimates(bool animates) {
  // Setting the same value again must not rewind a running animation.
  if (animates_ == animates) return;
  animates_ = animates;
  frameTimer_.stop();
  frame_ = 0;
  loopsDone_ = 0;
  update();
  scheduleNextFrame();
}

void ImageView::setEditable(bool editable) {
  editable_ = editable;
  setAcceptDrops(editable);
}

QSize ImageView::sizeHint() const {
  const QImage first = image();
  if (first.isNull()) return QWidget::sizeHint();
  return first.deviceIndependentSize().toSize();
}

QRectF ImageView::drawingRect() const {
  return QRectF(contentsRect());
}

void ImageView::paintEvent(QPaintEvent*) {
  if (!image_ || image_->isEmpty()) return;
  // The rectangle is computed from the first frame, so all frames are drawn into the same area.
  const QRectF target = scaledImageRect();
  if (target.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_->frames.at(frame_));
}

void ImageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!frameTimer_.isActive()) scheduleNextFrame();
}

void ImageView::hideEvent(QHideEvent* event) {
  // A hidden view does not keep a timer running; it goes on from the same frame when shown.
  frameTimer_.stop();
  QWidget::hideEvent(event);
}

void ImageView::scheduleNextFrame() {
  if (!animates_ || !image_ || image_->frames.size() < 2 || !isVisible()) return;
  // A frame without a listed delay is shown for 100 ms.
  frameTimer_.start(image_->delays.value(frame_, 100));
}

void ImageView::advanceFrame() {
  if (!image_ || image_->frames.size() < 2) return;
  qsizetype next = frame_ + 1;
  // loopCount is the number of repeats after the first pass: with 3 frames and loopCount 1 the
  // frames run 0 1 2 0 1 2 and stop there; a negative count repeats without end.
  if (next >= image_->frames.size()) {
    // A finite animation stops on its last frame once its repeats are used up.
    if (image_->loopCount >= 0 && loopsDone_ >= image_->loopCount) return;
    ++loopsDone_;
    next = 0;
  }
  frame_ = next;
  update();
  scheduleNextFrame();
}

void ImageView::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  // value(0) yields an empty QUrl for an empty list, which then fails the isLocalFile() test.
  const QUrl url = data && data->hasUrls() ? data->urls().value(0) : QUrl();
  if (!editable_ || !url.isLocalFile()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();

  // The file is read off the GUI thread; the picture is shown only if nothing newer was asked.
  const quint64 request = ++imageRequest_;
  const QString path = url.toLocalFile();
  QPointer<ImageView> self(this);
  foundation::runOffGuiThread([path] { return AnimatedImage::fromFile(path); },
                              [self, url, request](const AnimatedImagePtr& image) {
                                // An unreadable file leaves the present picture in place and emits
                                // nothing. The QPointer covers a view destroyed during the read.
                                if (!self || self->imageRequest_ != request || image->isEmpty()) return;
                                self->applyImage(image);
                                Q_EMIT self->imageDropped(url);
                              });
}

}  // namespace foundation
