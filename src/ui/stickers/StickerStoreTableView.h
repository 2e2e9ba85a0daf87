#pragma once
// A list of the sticker store: painted rows (StickerTableCellView) with hit-tested buttons; a
// pressed row is shaded until its click has been handled. The My Stickers list also reorders by
// drag: a drag carries only the dragged row's index as plain text under "MyTableCellData", and a
// drop is taken only from this same list with an index in range; anything else is refused.
// GUI thread only.
#include <functional>

#include "ui/foundation/PaintedListView.h"
#include "ui/stickers/StickerTableCellView.h"

class StickerStoreTableView : public PaintedListView {
  Q_OBJECT

 public:
  static QString dragType() { return QStringLiteral("MyTableCellData"); }

  explicit StickerStoreTableView(QWidget* parent = nullptr);
  ~StickerStoreTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  std::function<void(StickerTableCellView& cell, int row)> bindRow;
  std::function<void(int row)> rowClicked;
  std::function<void(int row)> downloadClicked;
  std::function<void(int row)> deleteClicked;
  // A row dropped at the drop row `to` (a gap, 0 .. row count), counted before the move.
  std::function<void(int from, int to)> rowMoved;

  // Offers rows for dragging and takes drops of its own rows.
  void setReorderable(bool reorderable);
  bool reorderable() const { return reorderable_; }

  // The row's cell as it is painted.
  void bindCell(StickerTableCellView& cell, int row) const;
  // The drop row (gap) for a position in the viewport.
  int dropRowAt(const QPoint& position) const;
  int pressedRow() const { return pressedRow_; }
  // The gap a drag over the list would drop at, -1 while none of its own drags is over it.
  int dropIndicatorRow() const { return dropIndicatorRow_; }
  // Row to move the table's row to for a drop of `from` at the gap `to`.
  static int tableRowAfterMove(int from, int to) { return from < to ? to - 1 : to; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Delegate;
  // The dragged row carried by a drop, or -1 when the drop is not one of this list's rows.
  int draggedRowOf(const QDropEvent* event) const;
  void startRowDrag(int row);

  Delegate* delegate_;
  bool reorderable_ = false;
  int pressedRow_ = -1;
  QPoint pressPosition_;
  bool pressOnButton_ = false;
  int dropIndicatorRow_ = -1;
};
