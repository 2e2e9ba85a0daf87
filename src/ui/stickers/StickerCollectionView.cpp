/*
 * Lays out equal items by arithmetic on their index and keeps cells only for those that meet the
 * viewport. Reloading, scrolling, resizing, showing and hiding lead to layoutVisibleItems, which
 * returns cells to a pool and takes them out again for newly visible indexes, with the data source
 * filling them. Painting, hit testing and hovering work from the one map of shown cells, and the
 * scroll bars hold the offset. Setting the data source or the factory does not refresh the view,
 * so a reloadData or setLayout has to follow.
 */
#include "ui/stickers/StickerCollectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolTip>

#include "ui/foundation/FrameClock.h"
#include "ui/foundation/PlainToolTip.h"

// ---- StickerCollectionItem ----

StickerCollectionItem::StickerCollectionItem(QObject* parent) : QObject(parent) {}

StickerCollectionItem::~StickerCollectionItem() = default;

void StickerCollectionItem::setNeedsDisplay() {
  // A pooled cell has no view, so there is nothing to paint. The clock is asked again because the
  // change may have started or ended the cell's movement.
  if (!view_) return;
  view_->viewport()->update(view_->itemRect(index_));
  view_->refreshAnimating();
}

void StickerCollectionItem::prepareForReuse() {
  toolTip_.clear();
}

void StickerCollectionItem::viewWillAppear() {
  tracking_ = true;
}

void StickerCollectionItem::viewDidDisappear() {
  tracking_ = false;
}

void StickerCollectionItem::setSelected(bool selected) {
  selected_ = selected;
  setNeedsDisplay();
}

// ---- StickerCollectionView ----

StickerCollectionView::StickerCollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAttribute(Qt::WA_TranslucentBackground);
  // The scroller is there but never seen.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

StickerCollectionView::~StickerCollectionView() {
  if (frameSubscription_) foundation::FrameClock::instance().unsubscribe(frameSubscription_);
}

void StickerCollectionView::setLayout(QSize itemSize, int lineSpacing, int interItemSpacing, Direction direction) {
  itemSize_ = itemSize;
  lineSpacing_ = lineSpacing;
  interItemSpacing_ = interItemSpacing;
  direction_ = direction;
  reloadData();
}

int StickerCollectionView::columns() const {
  if (direction_ == Direction::Horizontal) return qMax(1, count_);
  const int width = viewport()->width();
  const int step = itemSize_.width() + interItemSpacing_;
  // n columns need n widths and n - 1 gaps, so one spacing is added before dividing: a width of
  // 370 with items of 110 and spacing 10 gives 380 / 120 = 3. A narrow view still gets one column.
  return qMax(1, (width + interItemSpacing_) / qMax(1, step));
}

QRect StickerCollectionView::contentRect(int index) const {
  if (index < 0) return {};
  if (direction_ == Direction::Horizontal)
    return QRect(index * (itemSize_.width() + interItemSpacing_), 0, itemSize_.width(), itemSize_.height());
  const int cols = columns();
  const int row = index / cols;
  const int col = index % cols;
  // Items of a row share the width left over, as a flow layout spreads them.
  const int spare = viewport()->width() - cols * itemSize_.width();
  // With a width of 370 and three items of 110, 40 pixels are spare, so a spacing of 10 grows to
  // 20 and columns start at 0, 130 and 260. A single column has no gap, which also avoids dividing
  // by zero.
  const int gap = cols > 1 ? qMax(interItemSpacing_, spare / (cols - 1)) : 0;
  return QRect(col * (itemSize_.width() + gap), row * (itemSize_.height() + lineSpacing_), itemSize_.width(),
               itemSize_.height());
}

QPoint StickerCollectionView::offset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect StickerCollectionView::itemRect(int index) const {
  return contentRect(index).translated(-offset());
}

int StickerCollectionView::indexAt(const QPoint& pos) const {
  for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it)
    if (itemRect(it.key()).contains(pos)) return it.key();
  return -1;
}

int StickerCollectionView::documentLength() const {
  if (count_ == 0) return 0;
  const QRect last = contentRect(count_ - 1);
  return direction_ == Direction::Horizontal ? last.right() + 1 : last.bottom() + 1;
}

void StickerCollectionView::updateScrollBars() {
  // Shrinking a range can move the bar's value, and that enters scrollContentsBy and a nested
  // layoutVisibleItems. layoutVisibleItems calls this before reading the offset, so it works with
  // the clamped value.
  const int length = documentLength();
  if (direction_ == Direction::Horizontal) {
    horizontalScrollBar()->setRange(0, qMax(0, length - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, 0);
  } else {
    verticalScrollBar()->setRange(0, qMax(0, length - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(itemSize_.height() / 4);
    horizontalScrollBar()->setRange(0, 0);
  }
}

void StickerCollectionView::recycle(StickerCollectionItem* item) {
  // The cell is told while its view and index are still set; only afterwards are they cut. Callers
  // take the cell out of shown_ themselves.
  if (item->tracking_) item->viewDidDisappear();
  item->prepareForReuse();
  item->selected_ = false;
  item->view_ = nullptr;
  item->index_ = -1;
  pool_.append(item);
}

StickerCollectionItem* StickerCollectionView::dequeue() {
  // A new cell is made only when the pool is empty. The view becomes its parent and so deletes
  // shown and pooled cells alike.
  if (!pool_.isEmpty()) return pool_.takeLast();
  if (!factory_) return nullptr;
  StickerCollectionItem* item = factory_();
  if (!item) return nullptr;
  item->setParent(this);
  ++made_;
  return item;
}

void StickerCollectionView::layoutVisibleItems() {
  updateScrollBars();
  // Off screen nothing is shown, so nothing tracks or moves.
  const bool onScreen = isVisible();
  const QRect visible(offset(), viewport()->size());
  // Cells that leave go to the pool first, so the loop below can reuse them. The hovered index is
  // forgotten with its cell, which gets no mouseExited.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (!onScreen || it.key() >= count_ || !contentRect(it.key()).intersects(visible)) {
      if (it.key() == hovered_) hovered_ = -1;
      recycle(it.value());
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  if (onScreen && source_) {
    for (int index = 0; index < count_; ++index) {
      const QRect rect = contentRect(index);
      if (!rect.intersects(visible)) {
        // Later items of a grid lie further down only.
        if (direction_ == Direction::Vertical && rect.top() > visible.bottom()) break;
        continue;
      }
      // A cell that stays is only given its new frame, not configured again; changed data needs
      // reloadData.
      if (shown_.contains(index)) {
        shown_.value(index)->frame_ = rect;
        continue;
      }
      StickerCollectionItem* item = dequeue();
      if (!item) break;
      // View, index, frame and selection are set before the data source runs, so configureItem can
      // read them. Tracking starts once the cell is filled.
      item->view_ = this;
      item->index_ = index;
      item->frame_ = rect;
      item->selected_ = index == selectedIndex_;
      shown_.insert(index, item);
      source_->configureItem(this, item, index);
      item->viewWillAppear();
    }
  }
  refreshAnimating();
  viewport()->update();
}

void StickerCollectionView::reloadData() {
  for (StickerCollectionItem* item : std::as_const(shown_)) recycle(item);
  shown_.clear();
  hovered_ = -1;
  count_ = source_ ? qMax(0, source_->numberOfItemsInCollectionView(this)) : 0;
  // The selection keeps its index over a reload while that index exists: with 5 selected and 4
  // items left it becomes none.
  if (selectedIndex_ >= count_) selectedIndex_ = -1;
  layoutVisibleItems();
}

void StickerCollectionView::selectItem(int index, bool scrollToLeft) {
  // An index out of range clears the selection. Items off screen need no change, as
  // layoutVisibleItems sets the state when they appear.
  selectedIndex_ = index >= 0 && index < count_ ? index : -1;
  for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) {
    const bool selected = it.key() == selectedIndex_;
    if (it.value()->selected_ != selected) it.value()->setSelected(selected);
  }
  if (scrollToLeft && selectedIndex_ >= 0 && direction_ == Direction::Horizontal) {
    // setValue clamps to the bar's range, so the range is brought up to date first.
    updateScrollBars();
    horizontalScrollBar()->setValue(contentRect(selectedIndex_).left());
  }
}

void StickerCollectionView::scrollToX(int x, int durationMs) {
  QScrollBar* bar = horizontalScrollBar();
  // Two animations must not drive the bar at once. Stopping also deletes the old one, and the
  // QPointer then turns null.
  if (scrollAnimation_) scrollAnimation_->stop();
  if (durationMs <= 0) {
    bar->setValue(x);
    return;
  }
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(durationMs);
  animation->setStartValue(bar->value());
  // Clamped here so that the whole duration is spent moving, instead of part of it pushing past
  // the end of the range.
  animation->setEndValue(qBound(bar->minimum(), x, bar->maximum()));
  scrollAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StickerCollectionView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const qint64 now = foundation::FrameClock::instance().nowMs();
  for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) {
    const QRect rect = itemRect(it.key());
    if (!rect.intersects(event->rect())) continue;
    painter.save();
    it.value()->paint(painter, rect, now);
    painter.restore();
  }
}

void StickerCollectionView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutVisibleItems();
}

void StickerCollectionView::scrollContentsBy(int dx, int dy) {
  layoutVisibleItems();
  Q_EMIT boundsDidChange();
}

void StickerCollectionView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  layoutVisibleItems();
}

void StickerCollectionView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  // Every cell disappears with the view: tracking ends and nothing animates off screen.
  layoutVisibleItems();
}

void StickerCollectionView::setHovered(int index, const QPoint& pos) {
  if (index == hovered_) return;
  StickerCollectionItem* previous = shown_.value(hovered_);
  // Stored before the handlers run, so a handler that leads back here with the same index stops at
  // the first check. An index of -1 finds no cell, which covers the pointer coming from or going
  // to empty space.
  hovered_ = index;
  if (previous && previous->tracking_) previous->mouseExited(pos);
  StickerCollectionItem* next = shown_.value(index);
  if (next && next->tracking_) next->mouseEntered(pos);
  updateCursor();
}

void StickerCollectionView::updateCursor() {
  StickerCollectionItem* item = shown_.value(hovered_);
  const std::optional<QCursor> cursor = item ? item->cursor() : std::nullopt;
  if (cursor)
    viewport()->setCursor(*cursor);
  else
    viewport()->unsetCursor();
}

void StickerCollectionView::pointerMoved(const QPoint& pos) {
  setHovered(viewport()->rect().contains(pos) ? indexAt(pos) : -1, pos);
}

void StickerCollectionView::mouseMoveEvent(QMouseEvent* event) {
  pointerMoved(event->position().toPoint());
  QAbstractScrollArea::mouseMoveEvent(event);
}

void StickerCollectionView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const int index = indexAt(pos);
  if (index < 0) return;
  // The cell hears of the release even when it is already selected or the view is not selectable.
  // didSelectItem follows only a change, with selectedIndex() already updated.
  if (StickerCollectionItem* item = shown_.value(index)) item->mouseUp(pos);
  if (selectable_ && index != selectedIndex_) {
    selectItem(index);
    Q_EMIT didSelectItem(index);
  }
}

bool StickerCollectionView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Leave:
      // A view laid over the grid takes the pointer without it leaving the items.
      pointerMoved(viewport()->mapFromGlobal(QCursor::pos()));
      break;
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      StickerCollectionItem* item = shown_.value(indexAt(help->pos()));
      if (item && !item->toolTip().isEmpty())
        QToolTip::showText(help->globalPos(), foundation::plainToolTip(item->toolTip()), viewport(),
                           itemRect(item->index()));
      else
        QToolTip::hideText();
      return true;
    }
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void StickerCollectionView::refreshAnimating() {
  bool wants = false;
  // A hidden view wants no frames, so hiding ends the subscription through layoutVisibleItems.
  if (isVisible())
    for (StickerCollectionItem* item : std::as_const(shown_))
      if (item->wantsFrames()) {
        wants = true;
        break;
      }
  foundation::FrameClock& clock = foundation::FrameClock::instance();
  // The id is 0 while unsubscribed, which keeps repeated calls from subscribing twice. A tick only
  // marks the moving cells for painting; paintEvent reads the time.
  if (wants && !frameSubscription_) {
    frameSubscription_ = clock.subscribe(this, [this](qint64) {
      for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it)
        if (it.value()->wantsFrames()) viewport()->update(itemRect(it.key()));
    });
  } else if (!wants && frameSubscription_) {
    clock.unsubscribe(frameSubscription_);
    frameSubscription_ = 0;
  }
}
