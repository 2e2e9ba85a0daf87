#pragma once
// A Me page's list of room cards: one painted, virtualised list whose rows are cards
// (ReminderListTableCellView) with their inner message rows. The page gives the count, each
// row's height (its own margins included) and a binder that fills a card for a row; the list
// tracks the hovered card and inner row, and a release on a control runs it through the card
// to the page's delegate. GUI thread only.
#include <functional>
#include <memory>

#include "ui/foundation/PaintedListView.h"
#include "ui/me/rows/ReminderListTableCellView.h"

class ReminderRowPictures;

class ReminderListView : public PaintedListView {
  Q_OBJECT

 public:
  explicit ReminderListView(QWidget* parent = nullptr);
  ~ReminderListView() override;

  // Set by the page before the first reload.
  std::function<int()> rowCount;
  std::function<double(int row, double width)> rowHeight;
  // Fills the card for the row (false when out of range); the list has set its row, card width
  // and delegate and cleared it before.
  std::function<bool(ReminderListTableCellView& cell, int row)> bindCell;
  // The page's delegate, handed to every bound card.
  ReminderListCellDelegate listCellDelegate;

  // The card's width in a list row of the width.
  static double cardWidthFor(int rowWidth);

  ReminderRowPictures& pictures() { return *pictures_; }
  int hoveredRow() const { return hoveredRow_; }
  int hoveredInnerRow() const { return hoveredInnerRow_; }
  // What a point of the viewport falls on: the card's row and its inner row (-1 when none).
  merows::Hit hitAt(const QPoint& point, int* row, int* innerRow);
  // Binds a card for the row as it is painted (false when out of range).
  bool bind(ReminderListTableCellView& cell, int row);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
  std::unique_ptr<ReminderRowPictures> pictures_;
  int hoveredRow_ = -1;
  int hoveredInnerRow_ = -1;
};
