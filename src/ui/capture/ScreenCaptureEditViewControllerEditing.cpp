// The editor's editing model: tools, the canvas, items, erasing, undo and redo, a new picture.
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>

#include "ui/capture/BorderedTextView.h"
#include "ui/capture/MagnifyingScrollView.h"
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptorImageView.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/foundation/BoardCursorButton.h"

namespace {

// The click recognizer of an item: a left press on the item (or inside a text item) erases it.
class ItemClickRecognizer : public QObject {
 public:
  ItemClickRecognizer(QWidget* item, ScreenCaptureEditViewController* target)
      : QObject(item), item_(item), target_(target) {
    item->installEventFilter(this);
    if (auto* text = qobject_cast<BorderedTextView*>(item)) text->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !target_) return false;
    // Later: the item leaves the picture while Qt is still delivering this press.
    QPointer<QWidget> item = item_;
    QPointer<ScreenCaptureEditViewController> target = target_;
    QMetaObject::invokeMethod(
        target_,
        [item, target] {
          if (item && target) target->onImageSubViewWithSender(item);
        },
        Qt::QueuedConnection);
    return true;
  }

 private:
  QWidget* item_;
  QPointer<ScreenCaptureEditViewController> target_;
};

PaintableViewMode canvasModeFor(std::optional<ScreenCaptureEditMode> mode) {
  if (mode == ScreenCaptureEditMode::RectAngle) return PaintableViewMode::RectAngle;
  if (mode == ScreenCaptureEditMode::Text) return PaintableViewMode::Text;
  return PaintableViewMode::Line;
}

}  // namespace

void ScreenCaptureEditViewController::setupImageWithImage(const QImage& image) {
  imageView_->setImage(image);
  imageView_->setGeometry(QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()));
  imageView_->resetTrackingArea();

  for (const EditActionPtr& action : undoActions_) takeOut(action->view);
  // Erased items and undone ones are kept only by the lists; they go with them.
  for (const QList<EditActionPtr>* list : {&undoActions_, &redoActions_})
    for (const EditActionPtr& action : *list)
      if (action->view && !action->view->parent()) action->view->deleteLater();
  undoActions_.clear();
  redoActions_.clear();
  updateUndoRedoButtons();

  editMode_ = ScreenCaptureEditMode::Line;
  updateToolButtons();

  // The previous picture's canvas goes with whatever box it held open: nothing is committed.
  if (paintableView_) {
    paintableView_->hide();
    paintableView_->deleteLater();
    paintableView_ = nullptr;
  }
  resetPaintableView();
  updateGeometry();
}

void ScreenCaptureEditViewController::resetPaintableView() {
  if (paintableView_) {
    if (paintableView_->mode() == PaintableViewMode::Text && !paintableView_->textView()->toPlainText().isEmpty())
      onTextEditEnd();
    paintableView_->hide();
    // Later: this may run inside the old canvas's own mouse handler.
    paintableView_->deleteLater();
  }
  auto* canvas = new PaintableView(imageView_);
  canvas->setGeometry(imageView_->rect());
  canvas->setLineWidth(drawWidth());
  canvas->setLineColor(currentColor());
  canvas->setDelegate(this);
  canvas->setMode(canvasModeFor(editMode_));
  connect(canvas, &PaintableView::onPaintEnd, this, [this] { onPaintEnd(); });
  connect(canvas, &PaintableView::onTextEditEnd, this, [this] { onTextEditEnd(); });
  paintableView_ = canvas;
  canvas->show();
  canvas->raise();
}

void ScreenCaptureEditViewController::changeEditMode(ScreenCaptureEditMode mode, PaintableViewMode canvasMode,
                                                     QWidget* sender) {
  editMode_ = mode;
  for (const EditActionPtr& action : undoActions_)
    if (auto* item = qobject_cast<PaintableView*>(action->view.data())) item->setMode(canvasMode);
  updateToolButtons();
  showColorAndWidthView(sender);
  resetPaintableView();
}

void ScreenCaptureEditViewController::onAddLineButton() {
  changeEditMode(ScreenCaptureEditMode::Line, PaintableViewMode::Line, addLineButton_);
}

void ScreenCaptureEditViewController::onRectangleButton() {
  changeEditMode(ScreenCaptureEditMode::RectAngle, PaintableViewMode::RectAngle, addRectangleButton_);
}

void ScreenCaptureEditViewController::onAddTextButton() {
  changeEditMode(ScreenCaptureEditMode::Text, PaintableViewMode::Text, addTextButton_);
}

void ScreenCaptureEditViewController::onEraceButton() {
  editMode_ = ScreenCaptureEditMode::Erace;
  for (const EditActionPtr& action : undoActions_)
    if (auto* item = qobject_cast<PaintableView*>(action->view.data())) item->setMode(PaintableViewMode::Erase);
  updateToolButtons();
  // Off the picture but kept, open box and all: the next renewal commits the box.
  if (paintableView_) paintableView_->hide();
}

void ScreenCaptureEditViewController::onPaintEnd() {
  PaintableView* canvas = paintableView_;
  if (canvas) {
    if (editMode_ == ScreenCaptureEditMode::RectAngle && canvas->startPoints() && canvas->endPoints())
      addRectangleItem(*canvas->startPoints(), *canvas->endPoints());
    else if (editMode_ == ScreenCaptureEditMode::Line)
      addLineItem(canvas->points());
  }
  resetPaintableView();
}

void ScreenCaptureEditViewController::addLineItem(const QList<QPointF>& points) {
  if (points.isEmpty()) return;
  const qreal w = drawWidth();
  const qreal h = w / 2;
  // The bounds of the points themselves, without the stroke (a single point has no extent).
  qreal left = points.first().x(), right = left, top = points.first().y(), bottom = top;
  for (const QPointF& p : points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  const QRectF bounds(left, top, right - left, bottom - top);
  auto* item = new PaintableView(imageView_);
  item->setGeometry(QRectF(bounds.x() - h, bounds.y() - h, bounds.width() + w, bounds.height() + w).toAlignedRect());
  // The frame is whole pixels; the stroke keeps its place on the picture.
  const QPointF shift = QPointF(item->x(), item->y());
  item->setLineWidth(w);
  item->setLineColor(currentColor());
  QPainterPath path;
  for (int i = 0; i < points.size(); ++i) {
    const QPointF p = points.at(i) - shift;
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  item->setPath(path);
  placeItem(item);
}

void ScreenCaptureEditViewController::addRectangleItem(const QPointF& start, const QPointF& end) {
  const qreal w = drawWidth();
  const qreal h = w / 2;
  const QRectF frame(std::min(start.x(), end.x()) - h, std::min(start.y(), end.y()) - h,
                     std::abs(start.x() - end.x()) + w, std::abs(start.y() - end.y()) + w);
  auto* item = new PaintableView(imageView_);
  item->setGeometry(frame.toRect());
  item->setLineWidth(w);
  item->setLineColor(currentColor());
  const qreal width = item->width();
  const qreal height = item->height();
  // Along the item's edges: the outer half of the stroke falls outside and is not drawn.
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(width, 0);
  path.lineTo(width, height);
  path.lineTo(0, height);
  path.lineTo(0, 0);
  item->setPath(path);
  placeItem(item);
}

void ScreenCaptureEditViewController::placeItem(QWidget* item) {
  new ItemClickRecognizer(item, this);
  putOnTop(item);
  item->update();
  undoActions_.append(std::make_shared<EditAction>(EditAction{item, false}));
  // Undone items cannot come back once a new item is made.
  for (const EditActionPtr& action : redoActions_)
    if (action->view && !action->isDelete) action->view->deleteLater();
  redoActions_.clear();
  updateUndoRedoButtons();
}

void ScreenCaptureEditViewController::onTextEditEnd() {
  if (!paintableView_) return;
  BorderedTextView* box = paintableView_->textView();
  auto* item = new BorderedTextView(imageView_);
  item->setBoarderColor(Qt::transparent);
  item->setMaxSize(box->maxSize());
  item->setMinSize(box->minSize());
  item->setupBox(box->font(), box->textColor(), false);
  item->setPlainText(box->toPlainText());
  item->move(box->mapTo(imageView_, QPoint(0, 0)));
  item->setFocusPolicy(Qt::NoFocus);
  placeItem(item);
}

void ScreenCaptureEditViewController::onImageSubViewWithSender(QWidget* view) {
  if (!view || view->parentWidget() != imageView_) return;
  takeOut(view);
  undoActions_.append(std::make_shared<EditAction>(EditAction{view, true}));
  updateUndoRedoButtons();
}

void ScreenCaptureEditViewController::onUndoButton() {
  moveLastAction(undoActions_, redoActions_, true);
}

void ScreenCaptureEditViewController::onRedoButton() {
  moveLastAction(redoActions_, undoActions_, false);
}

void ScreenCaptureEditViewController::moveLastAction(QList<EditActionPtr>& from, QList<EditActionPtr>& to, bool undo) {
  if (!from.isEmpty()) {
    EditActionPtr action = from.takeLast();
    // Undoing an erase, or redoing an addition, puts the item back; the other two take it away.
    if (action->isDelete == undo)
      putOnTop(action->view);
    else
      takeOut(action->view);
    to.append(action);
  }
  updateUndoRedoButtons();
}

void ScreenCaptureEditViewController::takeOut(QWidget* view) {
  if (!view) return;
  view->hide();
  view->setParent(nullptr);
}

void ScreenCaptureEditViewController::putOnTop(QWidget* view) {
  if (!view) return;
  if (view->parentWidget() != imageView_) view->setParent(imageView_);
  view->show();
  view->raise();
}

void ScreenCaptureEditViewController::onMouseMoved(const QPointF& point) {
  if (editMode_ != ScreenCaptureEditMode::Erace) return;
  const QObjectList& children = imageView_->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* view = qobject_cast<QWidget*>(*it);
    if (!view || view->isHidden()) continue;
    const QRect frame = view->geometry();
    // Edges included: a pointer on the right or bottom edge is over the item.
    if (point.x() >= frame.x() && point.x() <= frame.x() + frame.width() && point.y() >= frame.y() &&
        point.y() <= frame.y() + frame.height()) {
      imageView_->setCursor(Qt::PointingHandCursor);
      return;
    }
  }
  imageView_->setCursor(Qt::ArrowCursor);
}

PaintableView* ScreenCaptureEditViewController::paintableView() const {
  return paintableView_;
}
