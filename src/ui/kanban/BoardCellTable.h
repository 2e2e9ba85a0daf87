#pragma once
// The card table of a list column: one painted, virtualised list of n + 2 rows (a blank row under
// the header, the card rows, a blank row under the footer). The column answers the rows'
// heights and cells; the table routes clicks, right clicks, wheel turns, drags and drops to it.
// GUI thread only.
#include <functional>

#include "ui/foundation/PaintedListView.h"

class CardCell;
class QDrag;
class QMimeData;

class BoardCellTable : public PaintedListView {
  Q_OBJECT

 public:
  explicit BoardCellTable(QWidget* parent = nullptr);
  ~BoardCellTable() override;

  // Set by the column before the first reload.
  std::function<int()> rowCount;
  std::function<int(int row)> rowHeight;
  // The set-up cell of a card row; null for a blank row.
  std::function<CardCell*(int row)> cellForRow;
  std::function<void(int row)> rowClicked;
  std::function<void(int row, QMouseEvent* event)> rowRightClicked;
  // A drag of the row starts; false refuses it.
  std::function<bool(int row)> dragRow;
  // A card was dropped at the row (the number of rows when below the last).
  std::function<void(int row)> dropAtRow;
  // Optional: the payload of a row's drag (unset: the row number), whether a payload may land
  // here (unset: any of the card type), the drop with its payload (in place of dropAtRow) and
  // how a drag runs (unset: QDrag::exec).
  std::function<QMimeData*(int row)> dragData;
  std::function<bool(const QMimeData* mime)> acceptsDrop;
  std::function<void(int row, const QMimeData* mime)> dropDataAtRow;
  std::function<void(QDrag* drag)> runDrag;
  // The list was scrolled (its visible top and bottom edge and the content height).
  std::function<void(int top, int bottom, int contentHeight)> scrolled;

  int rowAt(const QPoint& viewportPoint) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Delegate;
  void startCardDrag(int row);
  bool accepts(const QMimeData* mime) const;
  int pressedRow_ = -1;
  QPoint pressPoint_;
  bool dragging_ = false;
};
