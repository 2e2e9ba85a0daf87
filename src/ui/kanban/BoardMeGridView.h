#pragma once
// The my-kanbans page's grid: one painted view laying the tiles out in rows (216 x 144, at least 8
// points apart in a row, 12 between rows, 16 from the edges), virtualised by the list view. As in a
// flow layout, the room a row leaves over is shared out between its tiles, so the first and the
// last tile of a row keep 16 points from the edges. A release on a tile reports the tile or its
// star; a right click asks for the tile's menu. GUI thread only.
#include <QImage>
#include <functional>
#include <memory>

#include "ui/foundation/PaintedListView.h"

class BoardMeCellItem;

class BoardMeGridView : public PaintedListView {
  Q_OBJECT

 public:
  static constexpr int kLineSpacing = 12;
  static constexpr int kItemSpacing = 8;
  static constexpr int kSectionInset = 16;

  explicit BoardMeGridView(QWidget* parent = nullptr);
  ~BoardMeGridView() override;

  // Set by the owner before the first reload.
  std::function<int()> itemCount;
  std::function<std::shared_ptr<BoardMeCellItem>(int index)> itemAt;
  // The item's picture cut to its tile (null: none).
  std::function<QImage(int index)> pictureAt;

  // The tile's frame in viewport coordinates (null when out of range).
  QRect tileRect(int index) const;
  int hoveredIndex() const { return hovered_; }
  // Tiles in a row at the current width (at least one).
  int columns() const { return columns_; }

 Q_SIGNALS:
  void tileClicked(int index);
  void favoriteClicked(int index);
  void tileMenuRequested(int index, const QPoint& globalPos);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Delegate;
  int indexAtPoint(const QPoint& point) const;
  void setHovered(int index);
  // The columns, cell width and gap for the viewport's width.
  void layoutColumns();
  // The tile inside its cell of the given frame.
  QRect tileInCell(const QRect& cell, int index) const;

  int hovered_ = -1;
  int columns_ = 1;
  int cellWidth_ = 0;
  double gap_ = kItemSpacing;
};
