#include "ui/chat/IMTableView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "ui/foundation/FrameClock.h"
#include "ui/foundation/StyleUtil.h"

IMTableView::IMTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("IMTableView"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always shown: a bar that came and went would change the width the bubbles are laid out for,
  // and every row would be measured again as a chat grows past one screen.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  // Right clicks go to the cells, which report them to the chat view.
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(kLineStep);
  styleScroller();
}

void IMTableView::styleScroller() {
  // A thin bar without arrows, its handle shown only while there is something to scroll: the
  // default one, always on, drew an empty trough with arrows beside every short chat.
  QScrollBar* bar = verticalScrollBar();
  bar->setStyleSheet(
      QStringLiteral(
          "QScrollBar:vertical { width: %1px; background: transparent; margin: 0; border: none; }"
          "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 56); border-radius: %2px; min-height: 32px; margin: "
          "0 1px; }"
          "QScrollBar::handle:vertical:hover { background: rgba(0, 0, 0, 100); }"
          "QScrollBar[scrollable=\"false\"]::handle:vertical { background: transparent; }"
          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(kScrollerWidth)
          .arg(kScrollerWidth / 2 - 1));
  bar->setProperty("scrollable", false);
  connect(bar, &QScrollBar::rangeChanged, this, [bar](int minimum, int maximum) {
    const bool scrollable = maximum > minimum;
    if (bar->property("scrollable").toBool() == scrollable) return;
    bar->setProperty("scrollable", scrollable);
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);
    bar->update();
  });
}

IMTableView::~IMTableView() {
  if (frameSubscription_) foundation::FrameClock::instance().unsubscribe(frameSubscription_);
  // The cells are children of the list and go with it.
}

void IMTableView::setDataSource(IMTableViewDataSource* dataSource) {
  dataSource_ = dataSource;
  reloadData();
}

void IMTableView::registerCellFactory(const QString& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
}

IMTableCellView* IMTableView::makeViewWithIdentifier(const QString& identifier) {
  IMTableCellView* cell = nullptr;
  auto& pool = pools_[identifier];
  if (!pool.empty()) {
    cell = pool.back();
    pool.pop_back();
  } else {
    const auto factory = factories_.find(identifier);
    if (factory == factories_.end() || !factory->second) return nullptr;
    std::unique_ptr<IMTableCellView> made = factory->second();
    if (!made) return nullptr;
    cell = made.release();
    cell->setParent(this);
    cell->setHost(this);
    cell->awakeFromNib();
  }
  handedOut_.push_back(cell);
  return cell;
}

// ---- Geometry ------------------------------------------------------------------------------

QRectF IMTableView::rectOfRow(int row) const {
  if (row < 0 || row >= rows_.count()) return {};
  return QRectF(0.0, rows_.top(row), viewport()->width(), rows_.height(row));
}

int IMTableView::rowAtPoint(const QPointF& point) const {
  return rows_.rowAt(point.y());
}

IMTableRowRange IMTableView::rowsInRect(const QRectF& rect) const {
  if (rows_.count() == 0 || rect.height() <= 0.0) return {};
  const double top = std::max(0.0, rect.top());
  const double bottom = std::min(rows_.total(), rect.bottom());
  if (bottom <= top) return {};
  int first = rows_.rowAt(top);
  int last = rows_.rowAt(std::nextafter(bottom, top));
  if (first < 0 || last < 0) return {};
  return {first, last - first + 1};
}

QRectF IMTableView::visibleRect() const {
  return QRectF(0.0, scrollY(), viewport()->width(), viewport()->height());
}

int IMTableView::topVisibleRow() const {
  const IMTableRowRange range = rowsInRect(visibleRect());
  return range.length > 0 ? range.location : -1;
}

// ---- Cells ---------------------------------------------------------------------------------

IMTableCellView* IMTableView::viewAtRow(int row, bool makeIfNecessary) {
  const auto it = realised_.find(row);
  if (it != realised_.end()) return it->second;
  if (!makeIfNecessary || row < 0 || row >= rows_.count() || !dataSource_) return nullptr;
  bindRow(row);
  const auto made = realised_.find(row);
  return made != realised_.end() ? made->second : nullptr;
}

int IMTableView::rowForView(const IMTableCellView* cell) const {
  if (!cell) return -1;
  for (const auto& [row, shown] : realised_) {
    if (shown == cell) return row;
  }
  return -1;
}

int IMTableView::liveCellCount() const {
  size_t count = realised_.size() + handedOut_.size();
  for (const auto& [identifier, pool] : pools_) count += pool.size();
  return static_cast<int>(count);
}

// ---- Scrolling -----------------------------------------------------------------------------

void IMTableView::scrollRowToVisible(int row) {
  if (row < 0 || row >= rows_.count()) return;
  measureAllEstimated();
  const double top = rows_.top(row);
  const double bottom = top + rows_.height(row);
  const double y = scrollY();
  // The part of the viewport a bar over the foot leaves uncovered.
  const double height = std::max(1, viewport()->height() - bottomInset_);
  if (top < y || bottom - top > height) {
    scrollToPoint(top);
  } else if (bottom > y + height) {
    // Rounded up: a row ending at a fraction shows whole, and the newest row lands at the end.
    scrollToPoint(std::ceil(bottom - height));
  }
}

void IMTableView::scrollRowToVisibleMiddle(qint64 row) {
  // A negative index is no row either.
  if (row < 0 || row >= rows_.count()) return;
  measureAllEstimated();
  const QRectF rowRect = rectOfRow(static_cast<int>(row));
  const QRectF visible = visibleRect();
  double origin = rowRect.top() + (rowRect.height() - visible.height()) / 2.0;
  const double full = documentHeight() + bottomInset_;
  const double top = -topInset_;
  if (origin < top) {
    origin = top;
  } else if (origin + visible.height() > full) {
    // A document shorter than the view stays at its top.
    origin = std::max(top, full - visible.height());
  }
  scrollToPoint(origin);
}

void IMTableView::scrollToBeginningOfDocument() {
  scrollToPoint(-topInset_);
}

void IMTableView::scrollToEndOfDocument() {
  scrollToPoint(documentHeight());
}

void IMTableView::scrollToPoint(double y) {
  setScrollValue(static_cast<int>(std::lround(y)));
}

bool IMTableView::isAtBottom() const {
  return scrollY() >= verticalScrollBar()->maximum();
}

void IMTableView::setTopContentInset(int inset) {
  inset = std::max(0, inset);
  if (inset == topInset_) return;
  const int oldY = scrollY();
  // The rows on screen stay where they are; only a view resting at the very top moves with it.
  const bool atTop = oldY <= -topInset_;
  topInset_ = inset;
  updateScrollRange();
  if (atTop) {
    adjustingScroll_ = true;
    verticalScrollBar()->setValue(-topInset_);
    adjustingScroll_ = false;
  }
  layoutCells();
  viewport()->update();
  afterScroll(oldY);
}

void IMTableView::setBottomContentInset(int inset) {
  inset = std::max(0, inset);
  if (inset == bottomInset_) return;
  const int oldY = scrollY();
  const bool atBottom = isAtBottom();
  bottomInset_ = inset;
  keepEndAfterResize(oldY, atBottom);
}

// ---- Host ----------------------------------------------------------------------------------

void IMTableView::cellNeedsDisplay(IMTableCellView* cell) {
  if (cell == drawnTickCell_) return;  // the tick decides (frameTick)
  const int row = rowForView(cell);
  if (row < 0) return;
  const QRect rect = rowRectInViewport(row).toAlignedRect().intersected(viewport()->rect());
  if (!rect.isEmpty()) viewport()->update(rect);
}

QWidget* IMTableView::cellHostWidget() {
  return viewport();
}

// ---- Layout --------------------------------------------------------------------------------

int IMTableView::scrollY() const {
  return verticalScrollBar()->value();
}

IMTableView::Anchor IMTableView::anchor() const {
  const int row = topVisibleRow();
  if (row < 0) return {};
  return {row, scrollY() - rows_.top(row)};
}

bool IMTableView::restsAtBottom() const {
  return verticalScrollBar()->maximum() > verticalScrollBar()->minimum() && isAtBottom();
}

void IMTableView::restoreAnchor(const Anchor& anchor, bool atBottom) {
  updateScrollRange();
  if (!atBottom && (anchor.row < 0 || anchor.row >= rows_.count())) return;
  adjustingScroll_ = true;
  verticalScrollBar()->setValue(atBottom ? verticalScrollBar()->maximum()
                                         : static_cast<int>(std::lround(rows_.top(anchor.row) + anchor.offset)));
  adjustingScroll_ = false;
}

void IMTableView::updateScrollRange() {
  const int page = viewport()->height();
  const int maximum = std::max(-topInset_, static_cast<int>(std::ceil(rows_.total())) + bottomInset_ - page);
  adjustingScroll_ = true;
  verticalScrollBar()->setPageStep(std::max(1, page));
  verticalScrollBar()->setRange(-topInset_, maximum);
  adjustingScroll_ = false;
}

void IMTableView::setScrollValue(int y) {
  // scrollContentsBy does the rest.
  verticalScrollBar()->setValue(y);
}

void IMTableView::layoutCells() {
  if (inLayout_) {
    layoutAgain_ = true;
    return;
  }
  inLayout_ = true;
  const int oldFirst = firstVisible_;
  const int oldLast = lastVisible_;
  // A data source that changes the rows while it binds gets one more pass, not a loop.
  for (int pass = 0; pass < 3; ++pass) {
    layoutAgain_ = false;
    if (measureEstimatedNear()) measuredInLayout_ = true;
    const IMTableRowRange range = rowsInRect(visibleRect());
    firstVisible_ = range.length > 0 ? range.location : -1;
    lastVisible_ = range.length > 0 ? range.location + range.length - 1 : -1;
    for (auto it = realised_.begin(); it != realised_.end();) {
      if (it->first < firstVisible_ || it->first > lastVisible_ || it->first >= rows_.count()) {
        recycle(it->second);
        it = realised_.erase(it);
      } else {
        ++it;
      }
    }
    const double width = viewport()->width();
    for (int row = firstVisible_; row >= 0 && row <= lastVisible_; ++row) {
      const auto it = realised_.find(row);
      if (it == realised_.end()) {
        bindRow(row);
      } else {
        it->second->setFrameSize(QSizeF(width, rows_.height(row)));
      }
    }
    if (!layoutAgain_) break;
  }
  trimPools();
  startFrames();
  inLayout_ = false;
  scheduleHoverRefresh();
  if (firstVisible_ != oldFirst || lastVisible_ != oldLast) Q_EMIT visibleRowsChanged(firstVisible_, lastVisible_);
}

void IMTableView::bindRow(int row) {
  if (!dataSource_) return;
  ++asks_.cells;
  IMTableCellView* cell = dataSource_->tableViewViewForRow(this, row);
  const auto taken = std::find(handedOut_.begin(), handedOut_.end(), cell);
  // Only a cell this list handed out for the row can show it.
  if (cell && taken != handedOut_.end()) {
    handedOut_.erase(taken);
    if (row < rows_.count()) {
      cell->setFrameSize(QSizeF(viewport()->width(), rows_.height(row)));
      realised_[row] = cell;
    } else {
      handedOut_.push_back(cell);
    }
  }
  returnHandedOut();
}

void IMTableView::recycle(IMTableCellView* cell) {
  forgetCell(cell);
  cell->prepareForReuse();
  pools_[cell->cellReuseIdentifier()].push_back(cell);
}

void IMTableView::returnHandedOut() {
  std::vector<IMTableCellView*> left;
  left.swap(handedOut_);
  for (IMTableCellView* cell : left) recycle(cell);
}

void IMTableView::trimPools() {
  for (auto& [identifier, pool] : pools_) {
    while (pool.size() > static_cast<size_t>(kSpareCellsPerKind)) {
      // Later: the cell may be on the stack (its own click changed the rows).
      pool.back()->deleteLater();
      pool.pop_back();
    }
  }
}

void IMTableView::afterScroll(int oldY) {
  const int y = scrollY();
  if (y == oldY) return;
  Q_EMIT boundsChanged(topVisibleRow());
  if (y <= verticalScrollBar()->minimum()) Q_EMIT reachedTop();
  if (y >= verticalScrollBar()->maximum()) Q_EMIT reachedBottom();
}

QRectF IMTableView::rowRectInViewport(int row) const {
  return rectOfRow(row).translated(0.0, -scrollY());
}

void IMTableView::scrollContentsBy(int, int dy) {
  if (adjustingScroll_) return;
  measuredInLayout_ = false;
  layoutCells();
  // Rows measured on the way moved the content under the scroll: nothing on screen may be reused.
  if (!measuredInLayout_ && std::abs(dy) < viewport()->height()) {
    viewport()->scroll(0, dy);
  } else {
    viewport()->update();
  }
  afterScroll(scrollY() + dy);
}

void IMTableView::setTopBand(int height) {
  height = std::max(0, height);
  if (height == topBand_) return;
  if (!topBandView_) {
    topBandView_ = new QWidget(this);
    topBandView_->setAutoFillBackground(true);
    topBandView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  const int oldY = scrollY();
  const bool atBottom = isAtBottom();
  topBand_ = height;
  setViewportMargins(0, height, 0, 0);
  setBackgroundColor(backgroundColor_);
  keepEndAfterResize(oldY, atBottom);
}

void IMTableView::keepEndAfterResize(int oldY, bool atBottom) {
  if (topBandView_) topBandView_->setGeometry(0, 0, width(), topBand_);
  updateScrollRange();
  if (atBottom) {
    adjustingScroll_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    adjustingScroll_ = false;
  }
  layoutCells();
  viewport()->update();
  afterScroll(oldY);
}

void IMTableView::resizeEvent(QResizeEvent* event) {
  // Read before the range follows the new height: a list resting at its newest row keeps it in
  // view when a bar above or below takes room from it.
  const bool atBottom = isAtBottom();
  QAbstractScrollArea::resizeEvent(event);
  keepEndAfterResize(scrollY(), atBottom);
}

void IMTableView::setBackgroundColor(const QColor& color) {
  backgroundColor_ = color;
  if (topBandView_) {
    QPalette ground = topBandView_->palette();
    ground.setColor(QPalette::Window, color);
    topBandView_->setPalette(ground);
    // Over a wallpaper the band shows it, as the rows' ground does.
    topBandView_->setVisible(topBand_ > 0 && color.alpha() == 255);
  }
  viewport()->update();
}

void IMTableView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), backgroundColor_);
  const QRegion exposed = event->region();
  const int y = scrollY();
  const qint64 nowMs = foundation::FrameClock::instance().nowMs();
  for (const auto& [row, cell] : realised_) {
    const QRectF rect = rectOfRow(row).translated(0.0, -y);
    const QRect aligned = rect.toAlignedRect();
    if (!exposed.intersects(aligned)) continue;
    // Only a row drawn whole counts as drawn this frame: a scroll blits the rest.
    if (QRegion(aligned.intersected(viewport()->rect())).subtracted(exposed).isEmpty()) paintedAtMs_[cell] = nowMs;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    cell->paint(painter);
    painter.restore();
  }
}
