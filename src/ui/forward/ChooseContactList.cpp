/*
 * Presents the controller's rows in a list view: the model answers from them, and the delegate
 * paints them and handles check box clicks. Neither keeps a copy, so the controller changes its
 * rows first and then has the model reset. One cell object is bound anew for each entry painted,
 * and the row of a check box click is remembered so that the controller can look up the entry.
 */
#include "ui/forward/ChooseContactList.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/PlainToolTip.h"

ChooseContactListModel::ChooseContactListModel(ChooseContactViewController* controller)
    : QAbstractListModel(controller), controller_(controller) {}

int ChooseContactListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(controller_->rows().size());
}

QVariant ChooseContactListModel::data(const QModelIndex& index, int role) const {
  // The upper bound is tested against the live rows, which may have shrunk since the index was
  // made.
  if (!index.isValid() || index.row() >= controller_->rows().size()) return {};
  const choose::Row& row = controller_->rows().at(index.row());
  if (role == Qt::ToolTipRole && row.entry) {
    ContactChooseCellView cell;
    cell.setData(*row.entry, false);
    return foundation::plainToolTip(cell.toolTip());
  }
  if (role == Qt::DisplayRole) return row.header ? controller_->headerText(row.section) : QVariant();
  return {};
}

Qt::ItemFlags ChooseContactListModel::flags(const QModelIndex& index) const {
  // Every row is selectable, headers too: selecting a header collapses its section.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The reset makes the view ask for counts and sizes again. It also clears the current index, which
// reloadAllTable puts back.
void ChooseContactListModel::reload() {
  beginResetModel();
  endResetModel();
}

ChooseContactListDelegate::ChooseContactListDelegate(ChooseContactViewController* controller)
    : QStyledItemDelegate(controller), controller_(controller) {
  // The callback can fire late, so it holds a guarded pointer and does nothing once the controller
  // is gone.
  QPointer<ChooseContactViewController> weakController(controller);
  cell_.avatarArrived = [weakController](const QString&) {
    if (weakController && weakController->tableView()) weakController->tableView()->viewport()->update();
  };
}

void ChooseContactListDelegate::bindCell(ContactChooseCellView& cell, int row) const {
  // The cell may still hold another row, so it is reset before the lookup; a header or a row out
  // of range leaves it at that.
  cell.prepareForReuse();
  const std::optional<choose::Entry> entry = controller_->getObjectByRow(row);
  if (!entry) return;
  cell.setData(*entry, controller_->selectedContactsContainObj(*entry).has_value());
  cell.hideSelectButton(controller_->chooseType == choose::kChooseTypeSharedGroups);
  cell.delegate = controller_;
}

void ChooseContactListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= controller_->rows().size()) return;
  const choose::Row& layoutRow = controller_->rows().at(row);
  if (layoutRow.header) {
    // rowHeight gives headers 0 in the flat choose types, and those are not drawn.
    if (option.rect.height() < 1) return;
    ContactNSTableRowView rowView;
    rowView.isHeader = true;
    rowView.drawBackgroundInRect(painter, option.rect);
    GroupTableHeadView head;
    head.headerLabel = controller_->headerText(layoutRow.section);
    // Must be the set that reloadAllTable laid the rows out with, or the header would show the
    // wrong state.
    const QSet<int>& collapsed =
        controller_->searching() ? controller_->searchCollapsedSections() : controller_->collapsedSections();
    head.isCollapsed = collapsed.contains(layoutRow.section);
    head.paint(painter, option.rect);
    return;
  }
  ContactChooseTableRowView rowView;
  rowView.setContactIsSelected(layoutRow.entry && controller_->selectedContactsContainObj(*layoutRow.entry));
  rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
  rowView.drawBackground(painter, option.rect);
  bindCell(cell_, row);
  cell_.paint(painter, option.rect);
}

QSize ChooseContactListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(option.rect.width(), controller_->rowHeight(index.row()));
}

bool ChooseContactListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  // Press, double click and release inside the box are all consumed, but only a left release acts,
  // so a double click toggles twice, once for each release.
  if ((press || release) && controller_->chooseType != choose::kChooseTypeSharedGroups &&
      controller_->getObjectByRow(index.row())) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (ContactChooseCellView::checkBoxRect(option.rect).contains(mouse->position().toPoint())) {
      // The check box takes the click; the list's selection stays as it is.
      if (release && mouse->button() == Qt::LeftButton) {
        // Set before the action, because the controller finds the entry by this row number and not
        // by the cell it is handed.
        checkBoxRow_ = index.row();
        ContactChooseCellView cell;
        bindCell(cell, index.row());
        cell.checkBoxAction();
      }
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
