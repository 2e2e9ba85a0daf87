#pragma once
// The chooser's list: a model over the controller's row layout and the delegate that binds one
// ContactChooseCellView (entries) or GroupTableHeadView (headers) per painted row, over the row
// backgrounds. A click on an entry's check box goes to the controller through the cell's
// delegate and never changes the list's selection.
#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/forward/ContactChooseCellView.h"
#include "ui/forward/ContactChooseTableRowView.h"

class ChooseContactViewController;

class ChooseContactListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ChooseContactListModel(ChooseContactViewController* controller);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The controller's rows changed.
  void reload();

 private:
  ChooseContactViewController* controller_;
};

class ChooseContactListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ChooseContactListDelegate(ChooseContactViewController* controller);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Binds the cell of a row as it is painted (exposed for tests).
  void bindCell(ContactChooseCellView& cell, int row) const;
  // The row whose cell last reported its check box.
  int checkBoxRow() const { return checkBoxRow_; }

 private:
  ChooseContactViewController* controller_;
  mutable ContactChooseCellView cell_;
  int checkBoxRow_ = -1;
};
