#pragma once
// The painted rows of the activity panel, one BoardActivityTableCellView per entry, heights by
// the wrapped text at the list's width. A release on a row reports it; late avatars repaint only
// the rows that still show their entry. GUI thread only.
#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>

#include "core/kanban/BoardActivityModel.h"
#include "ui/foundation/PaintedListView.h"

class BoardActivityTableCellView;

class BoardActivityTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit BoardActivityTableView(QWidget* parent = nullptr);
  ~BoardActivityTableView() override;

  void setItems(const QList<BoardActivityItem>& items);
  BoardActivityTableCellView* cellAt(int row) const;
  // What "today" is for the time texts; now when unset (tests fix it).
  QDateTime now;

  std::function<void(int row)> rowClicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;

  QList<std::shared_ptr<BoardActivityTableCellView>> cells_;
  std::shared_ptr<BoardActivityTableView*> alive_;
};
