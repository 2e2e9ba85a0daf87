#include "ui/contacts/ContactListItemDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/contacts/ContactListModel.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/SectionHeader.h"

ContactListItemDelegate::ContactListItemDelegate(ContactListModel* model, std::function<QString(int)> headerText,
                                                 std::function<bool(int)> collapsed, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), headerText_(std::move(headerText)), collapsed_(std::move(collapsed)) {
  // The provider keeps a late picture: the next paint of its row shows it.
  cell_.avatarArrived = [this](const QString&, bool) {
    if (view_) view_->viewport()->update();
  };
}

ContactListItemDelegate::~ContactListItemDelegate() {
  cell_.avatarArrived = {};
}

const ContactTableCellView& ContactListItemDelegate::fill(int row) const {
  cell_.prepareForReuse();
  if (row < 0 || row >= model_->rows().size()) return cell_;
  const contactlist::Row& layoutRow = model_->rows().at(row);
  if (layoutRow.header) return cell_;
  std::visit([this](const auto& record) { cell_.setData(ContactTableCellView::Record(record), false); },
             layoutRow.item);
  return cell_;
}

void ContactListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const int row = index.row();
  if (row < 0 || row >= model_->rows().size()) return;
  const contactlist::Row& layoutRow = model_->rows().at(row);
  ContactNSTableRowView rowView;
  rowView.isHeader = layoutRow.header;
  rowView.highlight = contactlist::rowHighlighted(layoutRow);
  rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
  rowView.drawBackgroundInRect(painter, option.rect);
  if (layoutRow.header) {
    sectionheader::paintSectionHeader(painter, option.rect, headerText_ ? headerText_(row) : QString(),
                                      collapsed_ && collapsed_(layoutRow.sectionKey));
    return;
  }
  fill(row).paint(painter, option.rect);
}

QSize ContactListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const bool header = row >= 0 && row < model_->rows().size() && model_->rows().at(row).header;
  return QSize(option.rect.width(), header ? 30 : ContactTableCellView::kRowHeight);
}

bool ContactListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString tip = fill(index.row()).toolTip();
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), foundation::plainToolTip(tip), view->viewport(), option.rect);
  }
  return true;
}
