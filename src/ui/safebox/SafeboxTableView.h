#pragma once
// The painted list of the safe-box window: one SafeboxTableCellView paints every row from the
// owner's items, rows never highlight, and a release on a row's more button, media, check box,
// expand button or link hands the cell's action to the owner's binding. GUI thread only.
#include <QUrl>
#include <functional>

#include "ui/foundation/PaintedListView.h"
#include "ui/safebox/SafeboxTableCellView.h"

class SafeboxTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit SafeboxTableView(QWidget* parent = nullptr);
  ~SafeboxTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  // The row's height at the list's width.
  std::function<int(int row, int width)> rowHeight;
  // Gives the cell the row's item, callbacks, delegate, picture and selection state (false when
  // out of range).
  std::function<bool(SafeboxTableCellView& cell, int row)> bindCell;
  // A link of a text row was pressed (only http, https and mailto are links).
  std::function<void(const QUrl& link)> linkClicked;

  // The cell bound to the row, as painted (null when out of range); for the owner and tests.
  SafeboxTableCellView* cellForRow(int row) const;
  // What a point of the viewport falls on, for the row it is in.
  SafeboxTableCellView::Hit hitAt(const QPoint& point, int* row, QUrl* link = nullptr) const;
  // Repaints the one row.
  void reloadRow(int row);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
  int hoveredRow_ = -1;
};
