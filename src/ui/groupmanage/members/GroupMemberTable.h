#pragma once
// The list of member rows (GroupMemberCellView) that the group windows show: the owner says how
// many rows there are and binds each row's cell; the list paints them over the chooser's row
// backgrounds (hover wash), reports a click on a row's button or elsewhere on the row through
// the cell's delegate, and shows the row's cursor. No row is ever selected. GUI thread only.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "ui/groupmanage/members/GroupMemberCellView.h"

class GroupMemberTable;

namespace groupmembers {

class TableModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TableModel(GroupMemberTable* table);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void reload();

 private:
  GroupMemberTable* table_;
};

class TableDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TableDelegate(GroupMemberTable* table);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  GroupMemberTable* table_;
  mutable GroupMemberCellView cell_;
};

}  // namespace groupmembers

class GroupMemberTable : public QListView {
  Q_OBJECT

 public:
  explicit GroupMemberTable(QWidget* parent = nullptr);

  // Set by the owner before the first reload.
  std::function<int()> numberOfRows;
  // Fills a fresh cell (prepareForReuse done, `row` set) for the row.
  std::function<void(GroupMemberCellView& cell, int row)> viewForRow;
  // Told of clicks; also set on every bound cell.
  GroupMemberCellViewDelegate* cellDelegate = nullptr;
  int rowHeight = GroupMemberCellView::kRowHeight;

  void reloadData();
  int numberOfRowsShown() const;
  // A cell bound for the row, as it is painted (the row's state for tests and menus).
  void bindCell(GroupMemberCellView& cell, int row) const;
  // The rectangle of a row in viewport coordinates.
  QRect rowRect(int row) const;
  // Clicks at a viewport position, as the mouse gives them.
  void clickAt(const QPoint& position);
  // The cursor the list shows at a viewport position.
  Qt::CursorShape cursorAt(const QPoint& position) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  groupmembers::TableModel* model_;
  groupmembers::TableDelegate* delegate_;
};
