/*
 * On a surface that has a delegate, mouse input builds up a stroke in path_ and points_, a dragged
 * rectangle in shapePath_ or a child text box, according to mode_. The handlers for lines and
 * rectangles change that state and call update(); paintEvent then draws path_ and, over it, the
 * attached rectangle. The end of a line or rectangle drag is signalled on release, while a text
 * box is reported when the next one opens. textView_ is swapped through replaceTextView, which
 * retires the old box.
 */
#include "ui/capture/PaintableView.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/capture/BorderedTextView.h"

PaintableView::PaintableView(QWidget* parent) : QWidget(parent) {
  // Qt fills no background for this widget, so what lies beneath stays visible between the
  // strokes.
  setAttribute(Qt::WA_NoSystemBackground);
  auto* empty = new BorderedTextView(this);
  empty->hide();
  replaceTextView(empty);
}

PaintableView::~PaintableView() = default;

void PaintableView::setPath(const QPainterPath& path) {
  path_ = path;
  update();
}

void PaintableView::setLineWidth(qreal width) {
  lineWidth_ = width;
  update();
}

void PaintableView::setLineColor(const QColor& color) {
  lineColor_ = color;
  update();
}

void PaintableView::replaceTextView(BorderedTextView* view) {
  if (textView_) {
    textView_->hide();
    // Deletion waits for the event loop, so a swap made from inside one of the old box's own
    // handlers does not destroy it in mid-call.
    textView_->deleteLater();
  }
  textView_ = view;
}

void PaintableView::discardTextView() {
  auto* empty = new BorderedTextView(this);
  empty->hide();
  replaceTextView(empty);
}

// Sizes are set in pixels, which beginTextBox relies on: QFont::pixelSize() answers -1 for a font
// sized in points.
QFont PaintableView::fontForSize(PaintableViewTextFontSize size) {
  QFont font;
  switch (size) {
    case PaintableViewTextFontSize::Small:
      font.setPixelSize(20);
      break;
    case PaintableViewTextFontSize::Medium:
      font.setPixelSize(28);
      break;
    case PaintableViewTextFontSize::Big:
      font.setPixelSize(36);
      break;
  }
  return font;
}

void PaintableView::beginTextBox(const QPointF& point) {
  textView_->hide();
  // Emitted while textView_ is still the old box, so a directly connected slot can read its text
  // there; the new box takes its place only further down.
  if (!textView_->toPlainText().isEmpty()) Q_EMIT onTextEditEnd();

  const QFont font = fontForSize(textFontSize_);
  auto* box = new BorderedTextView(this);
  box->hide();
  const QPoint origin = point.toPoint();
  // Room to grow: to the canvas's right and bottom edges from where the box opens.
  box->setMaxSize(QSizeF(width() - point.x(), height() - point.y()));
  box->setMinSize(QSizeF(25, font.pixelSize()));
  box->setupBox(font, lineColor_, true);
  box->move(origin);
  replaceTextView(box);
  box->show();
  box->raise();
  box->setFocus(Qt::MouseFocusReason);
}

void PaintableView::attachShapeLayer() {
  shapePath_ = QPainterPath();
  shapeAttached_ = true;
  update();
}

void PaintableView::mousePressEvent(QMouseEvent* event) {
  // Item views do not take strokes: a press on them is their click recognizer's.
  if (!delegate_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const QPointF point = event->position();
  switch (mode_) {
    case PaintableViewMode::Line:
      points_.append(point);
      // Starts a new subpath, so strokes already in path_ are kept and not joined to this one.
      path_.moveTo(point);
      update();
      break;
    case PaintableViewMode::RectAngle:
      // endPoints_ is set only by a move, so a click without a drag on a fresh canvas leaves it
      // empty.
      startPoints_ = point;
      attachShapeLayer();
      break;
    case PaintableViewMode::Text:
      beginTextBox(point);
      break;
    case PaintableViewMode::Erase:
      break;
  }
  event->accept();
}

void PaintableView::mouseMoveEvent(QMouseEvent* event) {
  // buttons() holds the buttons kept down during a move; button() is always NoButton for move
  // events.
  if (!delegate_ || !(event->buttons() & Qt::LeftButton)) {
    event->ignore();
    return;
  }
  const QPointF point = event->position();
  if (mode_ == PaintableViewMode::Line) {
    points_.append(point);
    path_.lineTo(point);
    update();
  } else if (mode_ == PaintableViewMode::RectAngle && startPoints_) {
    const QPointF s = *startPoints_;
    QPainterPath outline;
    outline.moveTo(s);
    // Works for a drag in any direction: from (10,10) to (50,30) the corners are (10,10), (10,30),
    // (50,30), (50,10).
    outline.lineTo(s.x(), point.y());
    outline.lineTo(point);
    outline.lineTo(point.x(), s.y());
    outline.closeSubpath();
    shapePath_ = outline;
    endPoints_ = point;
    update();
  }
  event->accept();
}

void PaintableView::mouseReleaseEvent(QMouseEvent* event) {
  if (!delegate_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // A rectangle drag adds nothing to path_ or points_; its corners are in startPoints_ and
  // endPoints_.
  if (mode_ == PaintableViewMode::Line || mode_ == PaintableViewMode::RectAngle) Q_EMIT onPaintEnd(path_, points_);
  event->accept();
}

void PaintableView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(lineColor_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Every mode draws: items keep showing whatever tool is chosen.
  painter.drawPath(path_);
  if (shapeAttached_ && !shapePath_.isEmpty()) {
    // Rectangles get sharp corners, unlike the round freehand stroke. The painter keeps its own
    // copy of the pen, hence the second setPen.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawPath(shapePath_);
  }
}
