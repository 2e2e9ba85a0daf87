// The album's painted grid and where its tiles lie.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace albumview {

void AlbumGridView::paint(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  const double radius = IMMessageAlbumItem::kCornerRadius;
  QPainterPath container;
  container.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
  painter.fillPath(container, palette::black(0.1));
  // Clipped before the second translate because gridFrame is in the bubble's coordinates, whereas
  // the tiles and the strip are in the grid's. The strip is painted last to lie over the tiles.
  cells::clipRounded(painter, gridFrame, radius);
  painter.translate(gridFrame.topLeft());
  for (const auto& tile : tiles) tile->paint(painter);
  if (maskView && !maskHidden) photoview::paintForwardBand(painter, *maskView);
  painter.restore();
}

AlbumMediaView* AlbumGridView::tileAt(const QPointF& gridPos) const {
  // A point in the gap between tiles passes this check but matches no frame, so it too answers
  // null.
  if (!QRectF(QPointF(0, 0), gridFrame.size()).contains(gridPos)) return nullptr;
  for (const auto& tile : tiles)
    if (tile->frame().contains(gridPos)) return tile.get();
  return nullptr;
}

bool AlbumGridView::mouseEvent(const CellMouseEvent& event) {
  const QPointF gridPos = event.pos - gridFrame.topLeft();
  AlbumMediaView* tile = event.type == CellMouseEvent::Type::Leave ? nullptr : tileAt(gridPos);
  // The tile left behind gets its Leave before the new one sees the event, so its hover state does
  // not linger. hovered_ is a QPointer, so a destroyed tile is skipped.
  if (hovered_ && hovered_ != tile) {
    CellMouseEvent leave = event;
    leave.type = CellMouseEvent::Type::Leave;
    hovered_->mouseEvent(leave);
  }
  hovered_ = tile;
  if (!tile) return false;
  CellMouseEvent local = event;
  // Each tile works in coordinates from its own corner, so the grid's and the tile's offsets are
  // both taken off.
  local.pos = gridPos - tile->frame().topLeft();
  return tile->mouseEvent(local);
}

Qt::CursorShape AlbumGridView::cursorAt(const QPointF& pos) const {
  const QPointF gridPos = pos - gridFrame.topLeft();
  if (AlbumMediaView* tile = tileAt(gridPos)) return tile->cursorAt(gridPos - tile->frame().topLeft());
  return Qt::ArrowCursor;
}

QString AlbumGridView::toolTipAt(const QPointF& pos) const {
  const QPointF gridPos = pos - gridFrame.topLeft();
  if (AlbumMediaView* tile = tileAt(gridPos)) return tile->toolTipAt(gridPos - tile->frame().topLeft());
  return {};
}

bool AlbumGridView::isAnimating() const {
  for (const auto& tile : tiles)
    if (tile->isAnimating()) return true;
  return false;
}

}  // namespace albumview

// Three photos in a 296 x 297 grid make 2 rows with tiles 147.5 wide and 148 high. The right
// column starts at 148.5, the second row at 149, and the third photo is widened to 296.
QList<QRectF> IMMessageAlbumItem::tileFrames(qsizetype count, const QSizeF& gridSize) {
  QList<QRectF> frames;
  if (count <= 0 || gridSize.width() <= 0 || gridSize.height() <= 0) return frames;
  if (count == 1) return {QRectF(QPointF(0, 0), gridSize)};
  // Two columns and as many rows as it takes, one spacing between neighbours, all inside the grid.
  const double spacing = imagePanding();
  const qsizetype rows = (count + 1) / 2;
  const double width = std::max(0.0, (gridSize.width() - spacing) / 2);
  const double height =
      std::max(0.0, (gridSize.height() - spacing * static_cast<double>(rows - 1)) / static_cast<double>(rows));
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype row = i / 2;
    // The right column and the last row end exactly on the grid's edges.
    const double x = i % 2 == 0 ? 0 : gridSize.width() - width;
    const double y = static_cast<double>(row) * (height + spacing);
    // The last row takes whatever height is left, so rounding opens no gap at the bottom.
    const double h = row == rows - 1 ? std::max(0.0, gridSize.height() - y) : height;
    // The clamp matters when the spacings alone exceed the height: 9 photos in a grid 2 high put
    // row 3 at y = 3, which is pulled back to 2.
    frames.append(QRectF(x, std::min(y, gridSize.height()), width, h));
  }
  // The last of an odd count is alone in its row: as wide as the grid.
  if (count % 2 == 1) frames.last().setWidth(gridSize.width());
  return frames;
}
