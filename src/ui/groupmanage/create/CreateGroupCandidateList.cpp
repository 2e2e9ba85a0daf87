#include "ui/groupmanage/create/CreateGroupCandidateList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "core/rooms/Contact.h"
#include "ui/forward/ContactChooseTableRowView.h"

class CreateGroupCandidateList::Model : public QAbstractListModel {
 public:
  explicit Model(CreateGroupCandidateList* list) : QAbstractListModel(list), list_(list) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || !list_->shownContacts) return 0;
    return static_cast<int>(list_->shownContacts().size());
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  CreateGroupCandidateList* list_;
};

class CreateGroupCandidateList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CreateGroupCandidateList* list) : QStyledItemDelegate(list), list_(list) {
    QPointer<CreateGroupCandidateList> weak(list);
    cell_.avatarArrived = [weak](const QString&) {
      if (weak) weak->viewport()->update();
    };
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QList<ContactPtr> shown = list_->shownContacts ? list_->shownContacts() : QList<ContactPtr>();
    if (index.row() < 0 || index.row() >= shown.size()) return;
    ContactChooseTableRowView rowView;
    const ContactPtr& contact = shown.at(index.row());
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
    : QListView(parent), model_(new Model(this)), delegate_(new Delegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::NoSelection);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  viewport()->setAttribute(Qt::WA_Hover);
}

void CreateGroupCandidateList::reloadData() {
  model_->reload();
  // Lay the rows out now, so that what is painted next shows the new rows.
  doItemsLayout();
  viewport()->update();
}

int CreateGroupCandidateList::numberOfRowsShown() const {
  return model_->rowCount();
}

void CreateGroupCandidateList::bindCell(ContactChooseCellView& cell, int row) const {
  cell.prepareForReuse();
  const QList<ContactPtr> shown = shownContacts ? shownContacts() : QList<ContactPtr>();
  if (row < 0 || row >= shown.size() || !shown.at(row)) return;
  cell.setContactData(shown.at(row), isChosen && isChosen(shown.at(row)));
}

QRect CreateGroupCandidateList::rowRect(int row) const {
  return visualRect(model_->index(row, 0));
}

void CreateGroupCandidateList::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void CreateGroupCandidateList::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

void CreateGroupCandidateList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  const bool onBox = ContactChooseCellView::checkBoxRect(visualRect(index)).contains(event->position().toPoint());
  if (rowClicked) rowClicked(index.row(), onBox);
}
