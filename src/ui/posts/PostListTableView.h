#pragma once
// The painted table of the room post list: rows are painted by the owner (cards, pending uploads,
// kind picker entries), never a widget per row, and never highlight as selected. A left release
// reports the row and the point; a right press reports the row under the pointer (-1 for none)
// and the global position for the context menu. GUI thread only.
#include <QPoint>
#include <functional>

#include "ui/foundation/PaintedListView.h"

class PostListTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit PostListTableView(QWidget* parent = nullptr);
  ~PostListTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  std::function<int(int row)> rowHeight;
  std::function<void(QPainter* painter, const QRect& rect, int row, bool hovered)> paintRow;

  int hoveredRow() const { return hoveredRow_; }
  // The row at a point of the viewport; -1 for none.
  int rowAt(const QPoint& point) const;

 Q_SIGNALS:
  void rowClicked(int row, const QPoint& viewportPoint);
  // The right-click delegate's call: the row under the pointer, or -1.
  void tableViewRightClick(int row, const QPoint& globalPosition);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int hoveredRow_ = -1;
};
