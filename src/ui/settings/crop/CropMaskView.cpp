/*
 * Draws the square crop frame with a handle at each corner and lets the mouse move or resize it. A
 * press, made on the view or forwarded from a handle label by eventFilter, records in
 * selectorAction_ whether a resize (1) or a move (2) begins; later drags go to resizeToPoint or
 * moveSelectorToPoint. Both pass their result through clamped and finish in setMaskFrame, which
 * keeps the stored frame, the handle labels and the painting in step. The picture's drawn
 * rectangle must be set before dragging, as the limits come from it.
 */
#include "ui/settings/crop/CropMaskView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/foundation/StyleUtil.h"

namespace {

// Artwork by handle: the diagonal corners share their pictures.
QString handleArtwork(int handle) {
  return (handle == CropMaskView::TopLeft || handle == CropMaskView::BottomRight)
             ? QStringLiteral("account_crop_bottom_rt")
             : QStringLiteral("account_crop_top_rt");
}

}  // namespace

CropMaskView::CropMaskView(const QRect& frame, const QRectF& maskFrame, QWidget* parent)
    : QWidget(parent), maskFrame_(maskFrame) {
  setGeometry(frame);
  setAttribute(Qt::WA_TranslucentBackground);
  // Tracking delivers moves with no button held, which mouseMoveEvent needs to change the cursor.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // The loop index doubles as the corner value, so handles_, handleImages_ and the corner
  // constants must keep the same numbering.
  for (int handle = 0; handle < 4; ++handle) {
    auto* view = new QLabel(this);
    view->resize(kHandleSize, kHandleSize);
    view->setAlignment(Qt::AlignCenter);
    view->setAttribute(Qt::WA_Hover);
    view->setCursor(Qt::PointingHandCursor);
    view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    view->installEventFilter(this);
    handles_[static_cast<size_t>(handle)] = view;
    showHandle(handle, HandleState::Normal);
  }
  makeHandleFrameWithSelectBtnFrame();
}

// Stores the frame as given, without limiting it to the picture; the drag methods call clamped
// first, and other callers must pass a frame that already fits.
void CropMaskView::setMaskFrame(const QRectF& frame) {
  maskFrame_ = frame;
  makeHandleFrameWithSelectBtnFrame();
  update();
}

// Tests the corners in index order, so the lowest one wins where handles overlap; -1 means none
// was hit.
int CropMaskView::isPointInBtnImageFrame(const QPointF& point) const {
  for (int handle = 0; handle < 4; ++handle)
    if (handleFrame(handle).contains(point)) return handle;
  return -1;
}

bool CropMaskView::isPointInMaskFrame(const QPointF& point) const {
  return maskFrame_.contains(point);
}

QRectF CropMaskView::handleFrame(int handle) const {
  const QRectF& m = maskFrame_;
  const double left = (handle == TopLeft || handle == BottomLeft) ? m.left() : m.right();
  const double top = (handle == TopLeft || handle == TopRight) ? m.top() : m.bottom();
  // The handle starts 11 pixels left of and above its corner: a corner at (50, 50) puts it at (39,
  // 39).
  return {left - 11, top - 11, kHandleSize, kHandleSize};
}

QString CropMaskView::handleImageName(int handle) const {
  return handleImages_[static_cast<size_t>(handle)];
}

// The suffix table is indexed by the state's value, so its order must follow HandleState. The name
// is also kept for handleImageName.
void CropMaskView::showHandle(int handle, HandleState state) {
  static const char* const kSuffix[] = {"_1_normal", "_2_over", "_3_down"};
  const QString name = handleArtwork(handle) + QLatin1String(kSuffix[static_cast<int>(state)]);
  handleImages_[static_cast<size_t>(handle)] = name;
  QLabel* view = handles_[static_cast<size_t>(handle)];
  view->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(name)));
}

void CropMaskView::makeHandleFrameWithSelectBtnFrame() {
  for (int handle = 0; handle < 4; ++handle)
    handles_[static_cast<size_t>(handle)]->setGeometry(handleFrame(handle).toRect());
}

// Shifts the frame back inside the picture without changing its size, so it must be no larger than
// the picture. With a picture 400 wide at x 0, a frame 300 wide at x 150 would end at 450 and is
// moved to x 100.
QRectF CropMaskView::clamped(QRectF frame) const {
  const QRectF& image = imageScaledFrame_;
  if (frame.x() + frame.width() > image.x() + image.width())
    frame.moveLeft(image.x() + image.width() - frame.width());
  else if (frame.x() < image.x())
    frame.moveLeft(image.x());
  if (frame.y() + frame.height() > image.y() + image.height())
    frame.moveTop(image.y() + image.height() - frame.height());
  else if (frame.y() < image.y())
    frame.moveTop(image.y());
  return frame;
}

void CropMaskView::moveSelectorToPoint(const QPointF& point) {
  const QSizeF size = maskFrame_.size();
  // The offsets hold how far from the centre the frame was grabbed, which stops it from jumping to
  // the pointer. Grabbed at (210, 220) with its centre at (200, 200), they are 10 and 20; dragging
  // to (230, 220) puts the centre at (220, 200), if the picture's edges allow.
  const QRectF moved(point.x() - size.width() / 2 - moveOffsetX_, point.y() - size.height() / 2 - moveOffsetY_,
                     size.width(), size.height());
  setMaskFrame(clamped(moved));
}

void CropMaskView::resizeToPoint(const QPointF& point) {
  const double x = maskFrame_.x(), y = maskFrame_.y(), w = maskFrame_.width(), h = maskFrame_.height();
  const double largest = std::min(imageScaledFrame_.width(), imageScaledFrame_.height());
  double side = 0;
  switch (selectorHandlerType_) {
    case TopLeft:
      // Each case measures from the opposite corner to the pointer on both axes and takes the
      // shorter distance, so the frame stays square and does not reach past the pointer.
      side = std::min((x + w) - point.x(), (y + h) - point.y());
      break;
    case TopRight:
      side = std::min(point.x() - x, (y + h) - point.y());
      break;
    case BottomLeft:
      side = std::min((x + w) - point.x(), point.y() - y);
      break;
    default:
      side = std::min(point.x() - x, point.y() - y);
      break;
  }
  // A pointer dragged past the opposite corner gives a negative side, which kMinSide replaces. The
  // minimum is applied last and so wins over the picture's limit.
  side = std::max(std::min(side, largest), kMinSide);
  // The corner opposite the dragged handle stays where it is.
  const bool fixedRight = selectorHandlerType_ == TopLeft || selectorHandlerType_ == BottomLeft;
  // Dragging the top left handle of a 300 square at (50, 50) to (150, 100) gives a side of 200,
  // unless a limit steps in; x and y both become 350 - 200 = 150, which leaves the bottom right
  // corner at (350, 350).
  const bool fixedBottom = selectorHandlerType_ == TopLeft || selectorHandlerType_ == TopRight;
  const QRectF resized(fixedRight ? x + w - side : x, fixedBottom ? y + h - side : y, side, side);
  // A square that would cross the picture's edge is slid back whole, and then the opposite corner
  // moves too. In a picture 400 wide at x 0, a side of 250 from x 200 ends up at x 150.
  setMaskFrame(clamped(resized));
}

void CropMaskView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // With the odd-even rule the ellipse cuts a hole in the rectangle, so only the four corners
  // between circle and square are filled. The area outside the square is not shaded.
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(maskFrame_);
  path.addEllipse(maskFrame_);
  painter.fillPath(path, fillColor_);
  painter.setPen(QPen(strokeColor_, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(maskFrame_);
}

void CropMaskView::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  // Handles are tested before the frame because they overlap its corners; the other way round, a
  // press on that overlap would start a move.
  const int handle = isPointInBtnImageFrame(point);
  if (handle >= 0) {
    showHandle(handle, HandleState::Down);
    selectorHandlerType_ = handle;
    selectorAction_ = 1;
  } else if (isPointInMaskFrame(point)) {
    moveOffsetX_ = point.x() - maskFrame_.center().x();
    moveOffsetY_ = point.y() - maskFrame_.center().y();
    selectorAction_ = 2;
  }
  update();
}

void CropMaskView::mouseMoveEvent(QMouseEvent* event) {
  // Without the left button a move only updates the cursor and must return before the drag code.
  if (!(event->buttons() & Qt::LeftButton)) {
    const QPointF point = event->position();
    setCursor(isPointInBtnImageFrame(point) >= 0 || isPointInMaskFrame(point) ? Qt::PointingHandCursor
                                                                              : Qt::ArrowCursor);
    return;
  }
  if (selectorAction_ == 2) moveSelectorToPoint(event->position());
  if (selectorAction_ == 1) resizeToPoint(event->position());
  update();
}

void CropMaskView::mouseReleaseEvent(QMouseEvent* /*event*/) {
  for (int handle = 0; handle < 4; ++handle) showHandle(handle, HandleState::Normal);
  moveOffsetX_ = 0;
  moveOffsetY_ = 0;
}

void CropMaskView::keyPressEvent(QKeyEvent* event) {
  // An ignored key event would go on to the parent widget; accepting it ends every key press here
  // while the mask has the focus.
  event->accept();
}

bool CropMaskView::eventFilter(QObject* watched, QEvent* event) {
  for (int handle = 0; handle < 4; ++handle) {
    if (watched != handles_[static_cast<size_t>(handle)]) continue;
    switch (event->type()) {
      case QEvent::Enter:
        showHandle(handle, HandleState::Over);
        break;
      case QEvent::Leave:
        if (handle != selectorHandlerType_) showHandle(handle, HandleState::Normal);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        // The handles sit over the view: their presses and drags are the view's.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the label, while the mouse handlers compare against
        // maskFrame_ in this view's coordinates, so it is mapped first. At (5, 5) in a label
        // placed at (39, 39) it becomes (44, 44).
        const QPointF local = handles_[static_cast<size_t>(handle)]->mapTo(this, mouse->position());
        QMouseEvent forwarded(mouse->type(), local, mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                              mouse->buttons(), mouse->modifiers());
        if (mouse->type() == QEvent::MouseButtonPress) mousePressEvent(&forwarded);
        if (mouse->type() == QEvent::MouseMove) mouseMoveEvent(&forwarded);
        if (mouse->type() == QEvent::MouseButtonRelease) mouseReleaseEvent(&forwarded);
        // Stops the event here; otherwise the label could ignore it and Qt would pass it to this
        // view a second time.
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
