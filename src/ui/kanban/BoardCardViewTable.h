#pragma once
// The content table of the card window: row 0 the in-list row and row 1 the detail cell (both
// widgets laid over their rows, so that they scroll with the table), then one painted row per
// comment or activity entry. The owner answers the row count and binds the painted rows; the
// table keeps one row cell per painted row, sized for the width, hit-tests presses and shows the
// rows' context menus. Selection of the painted rows is the text selection of a row only.
// GUI thread only.
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "ui/foundation/PaintedListView.h"
#include "ui/kanban/CardReplyTableCellView.h"

class CardInListCellView;
class CardMainCellView;

class BoardCardViewTable : public PaintedListView {
  Q_OBJECT

 public:
  static constexpr int kFixedRows = 2;

  explicit BoardCardViewTable(QWidget* parent = nullptr);
  ~BoardCardViewTable() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  // Fills the painted row's cell for the row (2 and on).
  std::function<void(CardReplyTableCellView& cell, int row)> bindCell;
  // A link of a row was clicked.
  std::function<void(const QUrl& url)> openLink;
  // The viewport's width changed.
  std::function<void()> widthChanged;
  // The row cells' delegate.
  CardReplyTableCellViewDelegate* cellDelegate = nullptr;

  // The two widget rows, made once and owned by the viewport.
  CardInListCellView* inListCell() const { return inListCell_; }
  CardMainCellView* mainCell() const { return mainCell_; }

  // Rebuilds every row (count changed).
  void reloadAll();
  // Re-binds the painted rows from `first` to `last` in place, and lays the rows out again.
  void reloadRows(int first, int last);
  // Removes a painted row from the table.
  void removeRow(int row);
  // The cell of a painted row, bound on demand; null for rows 0 and 1 and out of range.
  CardReplyTableCellView* cellForRow(int row);
  int rowHeight(int row);
  void scrollToRow(int row);
  // Lays the widget rows over their rows again after a height change.
  void relayoutRows();
  // The row at a viewport point (-1 when none).
  int rowAt(const QPoint& point) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class Delegate;
  void placeWidgets();
  void ensureCells();

  Delegate* delegate_ = nullptr;
  CardInListCellView* inListCell_ = nullptr;
  CardMainCellView* mainCell_ = nullptr;
  // One cell per painted row (index row − 2); null until first bound.
  std::vector<std::unique_ptr<CardReplyTableCellView>> cells_;
  int shownRows_ = 0;
  int boundWidth_ = -1;
  int reportedWidth_ = -1;
  bool reportingWidth_ = false;
  int pressRow_ = -1;
  int pressPos_ = -1;
  int selectedRow_ = -1;
};
