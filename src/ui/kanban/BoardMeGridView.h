#pragma once
// The my-kanbans page's grid: one painted view laying the tiles out in rows (216 x 144, 8 points
// apart in a row, 12 between rows, 16 from the edges), virtualised by the list view. A release on
// a tile reports the tile or its star; a right click asks for the tile's menu. GUI thread only.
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
  // The decoded cover picture of the item (null: none yet).
  std::function<QImage(int index)> coverAt;

  // The tile's frame in viewport coordinates (null when out of range).
  QRect tileRect(int index) const;
  int hoveredIndex() const { return hovered_; }

 Q_SIGNALS:
  void tileClicked(int index);
  void favoriteClicked(int index);
  void tileMenuRequested(int index, const QPoint& globalPos);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  int indexAtPoint(const QPoint& point) const;
  void setHovered(int index);

  int hovered_ = -1;
};
