#pragma once
// The painted viewer rows of the sharing page (58 points each). A left or right click on a row
// reports the row; a click below the last row reports nothing. Avatars that load later repaint
// only while the row still shows that account. GUI thread only.
#include <QList>
#include <functional>
#include <memory>

#include "core/kanban/KanbanData.h"
#include "ui/foundation/PaintedListView.h"

class BoardViewerCellView;

class BoardShareTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit BoardShareTableView(QWidget* parent = nullptr);
  ~BoardShareTableView() override;

  void setViewers(const QList<BoardViewerDataPtr>& viewers);
  // The cell of a row (null out of range), as painted.
  const BoardViewerCellView* cellAt(int row) const;

  std::function<void(int row, const QPoint& globalPos)> rowClicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
  void avatarArrived(const QString& accountName, const QImage& image);

  QList<std::shared_ptr<BoardViewerCellView>> cells_;
  // Late avatars reach the list only while it lives.
  std::shared_ptr<BoardShareTableView*> alive_;
};
