#include "ui/posts/PostFeedTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/foundation/Palette.h"
#include "ui/posts/PostPaintedRows.h"

PostFeedTableView::PostFeedTableView(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  postrows::setUp(
      *this,
      [this](QPainter* painter, const QRect& rect, int row) {
        painter->fillRect(rect, palette::windowBackground());
        if (const SocialPostTableCellViewPtr cell = cellForRow ? cellForRow(row) : nullptr) cell->paint(painter, rect);
      },
      [this](int row, int width) { return heightOf(row, width, !estimating_); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { measureShown(); });
  // The window's style sheet styles its children, which would paint the room below the last card
  // in the style's white: the list says its own background.
  setStyleSheet(QStringLiteral("PostFeedTableView { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
}

PostFeedTableView::~PostFeedTableView() = default;

SocialPostTableCellView::Hit PostFeedTableView::hitAt(const QPoint& point, int* row, int* index, QUrl* link) const {
  const QModelIndex at = indexAt(point);
  if (row) *row = at.isValid() ? at.row() : -1;
  const SocialPostTableCellViewPtr cell = at.isValid() && cellForRow ? cellForRow(at.row()) : nullptr;
  if (!cell) return SocialPostTableCellView::Hit::None;
  return cell->hitTest(visualRect(at), point, index, link);
}

void PostFeedTableView::clickAt(const QPoint& point) {
  int row = -1, index = -1;
  QUrl link;
  const auto hit = hitAt(point, &row, &index, &link);
  if (hit == SocialPostTableCellView::Hit::Link) {
    if (linkClicked) linkClicked(link);
    return;
  }
  if (hit == SocialPostTableCellView::Hit::None || !cellForRow) return;
  if (const SocialPostTableCellViewPtr cell = cellForRow(row)) cell->click(hit, index);
}

void PostFeedTableView::setHovered(int row, SocialPostTableCellView::Hit hit) {
  using Hit = SocialPostTableCellView::Hit;
  const SocialPostTableCellViewPtr card = row >= 0 && cellForRow ? cellForRow(row) : nullptr;
  const Hit shown = hit == Hit::Like || hit == Hit::Comment ? hit : Hit::None;
  const SocialPostTableCellViewPtr before = hoveredCard_.lock();
  if (before == card && (!card || card->hovered == shown)) return;
  if (before) before->hovered = Hit::None;
  if (card) card->hovered = shown;
  hoveredCard_ = card;
  viewport()->update();
}

void PostFeedTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  setHovered(-1, SocialPostTableCellView::Hit::None);
}

void PostFeedTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  int row = -1;
  const auto hit = hitAt(event->position().toPoint(), &row);
  setHovered(row, hit);
  viewport()->setCursor(hit == SocialPostTableCellView::Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PostFeedTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) clickAt(event->position().toPoint());
}

int PostFeedTableView::heightOf(int row, int width, bool measure) const {
  const SocialPostTableCellViewPtr cell = cellForRow ? cellForRow(row) : nullptr;
  if (!cell) return 1;
  return measure || cell->laidOutFor(width) ? cell->heightForWidth(width) : cell->estimatedHeight(width);
}

// A new width measures only what shows: laying out every loaded card again grows with the feed.
void PostFeedTableView::resizeEvent(QResizeEvent* event) {
  const QModelIndex top = indexAt(QPoint(0, 0));
  const int topOffset = top.isValid() ? visualRect(top).top() : 0;
  PaintedListView::resizeEvent(event);
  const int width = viewport()->width();
  if (width == laidOutWidth_) return;
  const bool first = laidOutWidth_ < 0;
  laidOutWidth_ = width;
  if (first || !rowCount || rowCount() == 0) return;
  estimating_ = true;
  const int count = rowCount();
  for (int row = top.isValid() ? top.row() : 0, y = topOffset; row < count && y < viewport()->height(); ++row)
    y += std::max(1, heightOf(row, width, true));
  layOutKeeping(top.isValid() ? top.row() : -1, topOffset);
}

void PostFeedTableView::paintEvent(QPaintEvent* event) {
  measureShown();
  PaintedListView::paintEvent(event);
}

void PostFeedTableView::layOutKeeping(int row, int top) {
  doItemsLayout();
  if (row >= 0 && row < numberOfRowsShown()) {
    QScrollBar* bar = verticalScrollBar();
    const bool was = measuring_;
    measuring_ = true;  // the rows are measured by the caller
    bar->setValue(bar->value() + rowRect(row).top() - top);
    measuring_ = was;
  }
  measureShown();
}

void PostFeedTableView::measureShown() {
  if (measuring_ || !estimating_ || !cellForRow) return;
  measuring_ = true;
  const int width = std::max(1, viewport()->width());
  // Each pass can bring more rows into view (measured rows shorter than guessed); the loaded rows bound it.
  for (int pass = 0; pass < numberOfRowsShown(); ++pass) {
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid()) break;
    const int topOffset = visualRect(top).top();
    bool changed = false;
    for (int row = top.row(); row < numberOfRowsShown(); ++row) {
      const QRect rect = rowRect(row);
      if (rect.top() >= viewport()->height()) break;
      const SocialPostTableCellViewPtr cell = cellForRow(row);
      if (!cell || cell->laidOutFor(width)) continue;
      if (std::max(1, cell->heightForWidth(width)) != rect.height()) changed = true;
    }
    if (!changed) break;
    doItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + rowRect(top.row()).top() - topOffset);
  }
  measuring_ = false;
}
