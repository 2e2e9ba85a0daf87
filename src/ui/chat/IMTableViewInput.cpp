// The message list's input and frames: mouse events hit-tested to the row's cell, hover, cursor
// and tool tips from the cell, wheel and keys, the keyboard focus cell and copy, and the frame
// clock for cells that move.
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include "ui/chat/IMTableView.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/PlainToolTip.h"

namespace {

// Points per wheel line (one notch scrolls wheelScrollLines of them).
constexpr double kWheelLine = 20.0;

bool withinDoubleClickDistance(const QPointF& a, const QPointF& b) {
  const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  return (a - b).manhattanLength() <= distance;
}

}  // namespace

void IMTableView::sendToCell(IMTableCellView* cell, CellMouseEvent::Type type, const QPointF& viewportPos,
                             const QMouseEvent* source, int clickCount, bool dragging) {
  const int row = rowForView(cell);
  if (row < 0) return;
  CellMouseEvent event;
  event.type = type;
  event.pos = viewportPos - rowRectInViewport(row).topLeft();
  if (source) {
    event.button = source->button();
    event.modifiers = source->modifiers();
  } else {
    event.button = Qt::NoButton;
    event.modifiers = QGuiApplication::keyboardModifiers();
  }
  event.clickCount = clickCount;
  event.dragging = dragging;
  cell->mouseEvent(event);
}

void IMTableView::mousePressEvent(QMouseEvent* event) {
  pressAt(event, false);
}

void IMTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The platform already found this the second press of a double click.
  pressAt(event, true);
}

void IMTableView::pressAt(QMouseEvent* event, bool platformDoubleClick) {
  event->accept();
  setFocus(Qt::MouseFocusReason);
  const QPointF pos = event->position();
  const int row = rowAtPoint(pos + QPointF(0.0, scrollY()));
  IMTableCellView* cell = row >= 0 ? viewAtRow(row, false) : nullptr;

  // A press elsewhere ends the selection of the focused cell.
  if (firstResponder_ && firstResponder_ != cell) {
    IMTableCellView* old = firstResponder_;
    firstResponder_ = nullptr;
    old->clearSelection();
    cellNeedsDisplay(old);
  }

  if (event->button() == Qt::RightButton) {
    pressedCell_ = nullptr;
    lastClickCount_ = 0;
    if (cell) sendToCell(cell, CellMouseEvent::Type::RightPress, pos, event);
    return;
  }
  if (event->button() != Qt::LeftButton) return;

  // Clicks count on while they land in the same cell of the same row, close in place and time.
  const quint64 time = event->timestamp();
  const bool sameTarget = cell && cell == lastPressCell_ && row == lastPressRow_;
  const bool inTime =
      time >= lastPressTime_ &&
      time - lastPressTime_ <= static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  int clicks = 1;
  if (sameTarget && lastClickCount_ > 0 && withinDoubleClickDistance(pos, lastPressPos_) &&
      (platformDoubleClick || inTime)) {
    clicks = lastClickCount_ + 1;
  }
  lastPressCell_ = cell;
  lastPressRow_ = row;
  lastPressPos_ = pos;
  lastPressTime_ = time;
  lastClickCount_ = cell ? clicks : 0;

  pressedCell_ = cell;
  if (cell) sendToCell(cell, CellMouseEvent::Type::Press, pos, event, clicks);
}

void IMTableView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPointF pos = event->position();
  if (pressedCell_ && (event->buttons() & Qt::LeftButton)) {
    // A drag stays with the cell it started in, wherever the pointer goes.
    sendToCell(pressedCell_, CellMouseEvent::Type::Move, pos, event, lastClickCount_, true);
    return;
  }
  hoverTo(pos, event);
}

void IMTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const QPointF pos = event->position();
  if (event->button() == Qt::LeftButton && pressedCell_) {
    IMTableCellView* cell = pressedCell_;
    pressedCell_ = nullptr;
    sendToCell(cell, CellMouseEvent::Type::Release, pos, event, lastClickCount_);
  }
  if (event->buttons() == Qt::NoButton) hoverTo(pos, event);
}

void IMTableView::hoverTo(const QPointF& viewportPos, const QMouseEvent* source) {
  lastPointerPos_ = viewportPos;
  const int row = rowAtPoint(viewportPos + QPointF(0.0, scrollY()));
  IMTableCellView* cell = row >= 0 ? viewAtRow(row, false) : nullptr;
  if (cell != hoveredCell_) {
    leaveHovered();
    hoveredCell_ = cell;
    if (cell) sendToCell(cell, CellMouseEvent::Type::Enter, viewportPos, source);
  }
  // The cell may have changed the rows in its Enter handling.
  if (!hoveredCell_ || hoveredCell_ != cell) {
    viewport()->unsetCursor();
    return;
  }
  sendToCell(cell, CellMouseEvent::Type::Move, viewportPos, source);
  if (hoveredCell_ != cell) return;
  const int shownRow = rowForView(cell);
  if (shownRow < 0) return;
  const Qt::CursorShape shape = cell->cursorAt(viewportPos - rowRectInViewport(shownRow).topLeft());
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

void IMTableView::leaveHovered() {
  IMTableCellView* old = hoveredCell_;
  hoveredCell_ = nullptr;
  if (!old) return;
  const int row = rowForView(old);
  CellMouseEvent event;
  event.type = CellMouseEvent::Type::Leave;
  event.button = Qt::NoButton;
  event.pos = QPointF(-1.0, -1.0);
  if (row >= 0) event.pos = viewport()->mapFromGlobal(QCursor::pos()).toPointF() - rowRectInViewport(row).topLeft();
  old->mouseEvent(event);
}

void IMTableView::scheduleHoverRefresh() {
  if (hoverRefreshQueued_) return;
  hoverRefreshQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        hoverRefreshQueued_ = false;
        refreshHover();
      },
      Qt::QueuedConnection);
}

void IMTableView::refreshHover() {
  // A drag keeps its cell.
  if (pressedCell_) return;
  // The pointer stands where it last moved: asking the window system for it on every layout
  // pass would be a round trip per scrolled frame.
  if (!viewport()->underMouse() || !viewport()->rect().contains(lastPointerPos_.toPoint())) {
    leaveHovered();
    return;
  }
  hoverTo(lastPointerPos_, nullptr);
}

bool IMTableView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Leave:
      leaveHovered();
      viewport()->unsetCursor();
      break;
    case QEvent::ToolTip:
      return showToolTip(event);
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool IMTableView::showToolTip(QEvent* event) {
  auto* help = static_cast<QHelpEvent*>(event);
  const int row = rowAtPoint(QPointF(help->pos()) + QPointF(0.0, scrollY()));
  IMTableCellView* cell = row >= 0 ? viewAtRow(row, false) : nullptr;
  const QString tip = cell ? cell->toolTipAt(QPointF(help->pos()) - rowRectInViewport(row).topLeft()) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // The names of who reacted.
    QToolTip::showText(help->globalPos(), foundation::plainToolTip(tip), viewport(),
                       rowRectInViewport(row).toAlignedRect());
  }
  return true;
}

void IMTableView::wheelEvent(QWheelEvent* event) {
  double dy = 0.0;
  if (!event->pixelDelta().isNull()) {
    dy = event->pixelDelta().y();
  } else {
    dy = event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * kWheelLine;
  }
  if (dy == 0.0) {
    event->ignore();
    return;
  }
  event->accept();
  scrollToPoint(scrollY() - dy);
}

void IMTableView::keyPressEvent(QKeyEvent* event) {
  if (firstResponder_ && firstResponder_->keyPress(event)) {
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    const QString text = firstResponder_ ? firstResponder_->selectedText() : QString();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    event->accept();
    return;
  }
  const int page = std::max(kLineStep, viewport()->height() - kLineStep);
  switch (event->key()) {
    case Qt::Key_PageUp:
      scrollToPoint(scrollY() - page);
      break;
    case Qt::Key_PageDown:
      scrollToPoint(scrollY() + page);
      break;
    case Qt::Key_Home:
      scrollToBeginningOfDocument();
      break;
    case Qt::Key_End:
      scrollToEndOfDocument();
      break;
    case Qt::Key_Up:
      scrollToPoint(scrollY() - kLineStep);
      break;
    case Qt::Key_Down:
      scrollToPoint(scrollY() + kLineStep);
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
}

void IMTableView::cellBecameFirstResponder(IMTableCellView* cell) {
  if (cell == firstResponder_) return;
  if (rowForView(cell) < 0) return;
  IMTableCellView* old = firstResponder_;
  firstResponder_ = cell;
  if (old) {
    old->clearSelection();
    cellNeedsDisplay(old);
  }
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

void IMTableView::forgetCell(IMTableCellView* cell) {
  if (pressedCell_ == cell) pressedCell_ = nullptr;
  if (hoveredCell_ == cell) hoveredCell_ = nullptr;
  if (firstResponder_ == cell) firstResponder_ = nullptr;
  if (lastPressCell_ == cell) {
    lastPressCell_ = nullptr;
    lastClickCount_ = 0;
  }
  frameCells_.erase(cell);
  paintedAtMs_.erase(cell);
}

// ---- Frames --------------------------------------------------------------------------------

void IMTableView::cellNeedsFrames(IMTableCellView* cell) {
  if (!cell) return;
  frameCells_.insert(cell);
  startFrames();
}

void IMTableView::startFrames() {
  // Cells bound on screen that move without having asked get frames too.
  for (int row = firstVisible_; row >= 0 && row <= lastVisible_; ++row) {
    const auto it = realised_.find(row);
    if (it != realised_.end() && it->second->needsFrames()) frameCells_.insert(it->second);
  }
  // A hidden list paints nothing: its clock waits for the list to be shown again.
  if (frameCells_.empty() || frameSubscription_ || !isVisible()) return;
  frameSubscription_ = foundation::FrameClock::instance().subscribe(this, [this](qint64 nowMs) { frameTick(nowMs); });
}

void IMTableView::stopFrames() {
  if (!frameSubscription_) return;
  foundation::FrameClock::instance().unsubscribe(frameSubscription_);
  frameSubscription_ = 0;
}

void IMTableView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  startFrames();
}

void IMTableView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  // The cells keep their place in frameCells_ and get frames again when shown.
  stopFrames();
}

bool IMTableView::drawnThisFrame(const IMTableCellView* cell, qint64 nowMs) const {
  const auto it = paintedAtMs_.find(cell);
  if (it == paintedAtMs_.end()) return false;
  // Painted after the tick's time (by a subscriber before this list's) counts as this frame's too.
  return 2 * (nowMs - it->second) < foundation::FrameClock::instance().intervalMs();
}

void IMTableView::frameTick(qint64 nowMs) {
  const QRectF visible = visibleRect();
  std::vector<IMTableCellView*> cells(frameCells_.begin(), frameCells_.end());
  for (IMTableCellView* cell : cells) {
    if (!frameCells_.count(cell)) continue;
    const int row = rowForView(cell);
    // Handed-out or spare cells and rows off screen get no frames; they ask again when shown.
    if (row < 0 || !rectOfRow(row).intersects(visible) || !cell->needsFrames()) {
      frameCells_.erase(cell);
      continue;
    }
    // A row this frame's paint (a scroll's) already drew shows the pictures at this frame's time;
    // the tick still advances its state, and the next frame's paint draws that. A cell that stops
    // moving is drawn now, so that its last state is shown.
    const bool drawn = drawnThisFrame(cell, nowMs);
    drawnTickCell_ = drawn ? cell : nullptr;
    cell->advanceFrame(nowMs);
    drawnTickCell_ = nullptr;
    // advanceFrame may have changed the rows.
    if (rowForView(cell) != row) continue;
    if (drawn && cell->needsFrames()) continue;
    cellNeedsDisplay(cell);
  }
  if (frameCells_.empty()) stopFrames();
}
