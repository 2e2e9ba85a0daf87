#pragma once
// The label window's painted list: one BoardTagTableCellView per shown row, bound by the owner,
// the hovered row tracked; a release on a row or on its more button, and a right click, are
// reported with the row. GUI thread only.
#include <QList>
#include <functional>

#include "ui/foundation/PaintedListView.h"
#include "ui/kanban/BoardTagTableCellView.h"

class BoardTagTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit BoardTagTableView(QWidget* parent = nullptr);
  ~BoardTagTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  // Binds the row's label and tick to the cell.
  std::function<void(BoardTagTableCellView& cell, int row)> bindCell;
  std::function<void(int row)> rowClicked;
  std::function<void(int row, const QPoint& globalPos)> rowMenuRequested;

  // Binds every row's cell anew and repaints.
  void reloadCells();
  // The cell of a shown row (null out of range).
  BoardTagTableCellView* cellAt(int row);
  // The row whose cell this is (-1 when none).
  int rowOfCell(const BoardTagTableCellView* cell) const;
  int hoveredRow() const { return hoveredRow_; }
  // What a viewport point falls on, and its row.
  BoardTagTableCellView::Hit hitAt(const QPoint& point, int* row) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
  QList<BoardTagTableCellView> cells_;
  int hoveredRow_ = -1;
  int pressedRow_ = -1;
};
