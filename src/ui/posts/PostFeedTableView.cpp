#include "ui/posts/PostFeedTableView.h"

#include <QMouseEvent>
#include <QPainter>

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
      [this](int row, int width) {
        const SocialPostTableCellViewPtr cell = cellForRow ? cellForRow(row) : nullptr;
        return cell ? cell->heightForWidth(width) : 1;
      });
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
