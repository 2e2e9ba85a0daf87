/*
 * Draws candidates and reports clicks without storing any: rows are pulled from the owner's
 * callbacks at every count, paint and bind. One delegate paints all rows with a single cell, bound
 * afresh for each row, and a click travels back through rowClicked, after which the owner changes
 * its data and reloads.
 */
#include "ui/groupmanage/create/CreateGroupCandidateList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "core/rooms/Contact.h"
#include "ui/forward/ContactChooseTableRowView.h"

class CreateGroupCandidateList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CreateGroupCandidateList* list) : QStyledItemDelegate(list), list_(list) {
    QPointer<CreateGroupCandidateList> weak(list);
    // The callback does not know which row the shared cell was bound to, so the whole viewport is
    // repainted.
    cell_.avatarArrived = [weak](const QString&) {
      if (weak) weak->viewport()->update();
    };
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QList<ContactPtr> shown = list_->shownContacts ? list_->shownContacts() : QList<ContactPtr>();
    // The list is fetched anew for each paint and may be shorter than when the row was counted.
    if (index.row() < 0 || index.row() >= shown.size()) return;
    ContactChooseTableRowView rowView;
    const ContactPtr& contact = shown.at(index.row());
    // The background follows the contact's own flag, while the check box follows isChosen in
    // bindCell.
    rowView.setContactIsSelected(contact && contact->selected);
    rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
    rowView.drawBackground(painter, option.rect);
    list_->bindCell(cell_, index.row());
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Rows span the list; a zero width would leave them unpainted.
    return QSize(std::max(1, option.rect.width()), kRowHeight);
  }

 private:
  CreateGroupCandidateList* list_;
  mutable ContactChooseCellView cell_;
};

CreateGroupCandidateList::CreateGroupCandidateList(QWidget* parent)
    : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return shownContacts ? static_cast<int>(shownContacts().size()) : 0; });
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
}

void CreateGroupCandidateList::bindCell(ContactChooseCellView& cell, int row) const {
  // Clears the previous row first, so an out-of-range row or a null contact leaves a blank cell.
  cell.prepareForReuse();
  const QList<ContactPtr> shown = shownContacts ? shownContacts() : QList<ContactPtr>();
  if (row < 0 || row >= shown.size() || !shown.at(row)) return;
  cell.setContactData(shown.at(row), isChosen && isChosen(shown.at(row)));
}

void CreateGroupCandidateList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  // The box is located within the row's on-screen rectangle, so the test holds when the list is
  // scrolled.
  const bool onBox = ContactChooseCellView::checkBoxRect(visualRect(index)).contains(event->position().toPoint());
  if (rowClicked) rowClicked(index.row(), onBox);
}
