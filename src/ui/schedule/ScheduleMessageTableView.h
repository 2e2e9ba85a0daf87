#pragma once
// The painted rows of a room's scheduled-message list: a row's height follows its record, the
// hovered row shows its "more" button, and a release on that button or on the row's media reports
// the row. GUI thread only.
#include <functional>

#include "ui/foundation/PaintedListView.h"
#include "ui/schedule/ScheduleMessageCellView.h"

class ScheduleMessageTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit ScheduleMessageTableView(QWidget* parent = nullptr);
  ~ScheduleMessageTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  // The row's record (null when out of range): enough for its height, so that laying the list
  // out fetches no picture.
  std::function<BVMeDetailMessageUIModel::Ptr(int row)> recordAt;
  // Binds the row's record and picture to the cell (false when out of range); for painted rows.
  std::function<bool(ScheduleMessageCellView& cell, int row)> bindCell;
  std::function<void(int row, const QPoint& globalPos)> moreClicked;
  std::function<void(int row)> openClicked;

  // The row under the pointer (-1 when none).
  int hoveredRow() const { return hoveredRow_; }
  // What a point of the viewport falls on, for the row it is in.
  ScheduleMessageCellView::Hit hitAt(const QPoint& point, int* row) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
  int hoveredRow_ = -1;
};
