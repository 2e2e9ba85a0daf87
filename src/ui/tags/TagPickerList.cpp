/*
 * Paints a mixed list of section headers and entries whose content comes from the owner's
 * callbacks. For each row the delegate tries bindHeader first and then bindCell, and a row that
 * neither accepts is left undrawn. Tool tips go through the same bindCell, so they match the
 * painted entry. A click only reports its row number through `rowClicked`; changing the entries or
 * the choice is left to the owner.
 */
#include "ui/tags/TagPickerList.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/forward/ContactChooseTableRowView.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"

class TagPickerList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TagPickerList* list) : QStyledItemDelegate(list), list_(list) {
    // A photo can arrive after the list is destroyed, hence the weak pointer. The whole viewport
    // is repainted because the one cell has usually moved on to another row by then.
    QPointer<TagPickerList> weak(list);
    cell_.avatarArrived = [weak](const QString&) {
      if (weak) weak->viewport()->update();
    };
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (list_->bindHeader(header_, index.row())) {
      ContactNSTableRowView rowView;
      rowView.isHeader = true;
      rowView.setMouseInside(hovered);
      rowView.drawBackgroundInRect(painter, option.rect);
      // Drawn through a picture of the header view (rendering a widget straight into the list's
      // painter would disturb the painter's state for the rows after it), without its window
      // background, so that the row's colours show.
      header_.resize(option.rect.size());
      // The picture is made in device pixels and tagged with the ratio, which keeps the text
      // sharp: a 300 by 30 row at ratio 2 gets 600 by 60 pixels and is still drawn 300 by 30.
      const qreal ratio = list_->devicePixelRatioF();
      QPixmap picture(option.rect.size() * ratio);
      picture.setDevicePixelRatio(ratio);
      picture.fill(Qt::transparent);
      header_.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
      painter->drawPixmap(option.rect.topLeft(), picture);
      return;
    }
    if (!list_->bindCell(cell_, index.row())) return;
    ContactChooseTableRowView rowView;
    // Read after bindCell, so the row's background agrees with the check box drawn on it.
    rowView.setContactIsSelected(cell_.checked());
    rowView.setMouseInside(hovered);
    rowView.drawBackground(painter, option.rect);
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows span the list; a zero width would leave them unpainted.
    return QSize(std::max(1, option.rect.width()), list_->isHeaderRow(index.row()) ? kHeaderHeight : kEntryHeight);
  }

 private:
  TagPickerList* list_;
  // Both are reused from row to row and mutable because paint() is const; each bind has to
  // overwrite what the previous row left.
  mutable ContactChooseCellView cell_;
  mutable grouprows::GroupTableHeadView header_;
};

TagPickerList::TagPickerList(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return shownEntries ? static_cast<int>(shownEntries().size()) : 0; },
            [this](const QModelIndex& index, int role) {
              // The tool tip is the one role answered here, since the delegate takes its content
              // from the list and not from the model. A local cell is bound, which leaves the
              // delegate's painting cell alone; headers fail to bind and so have no tip.
              if (role != Qt::ToolTipRole || !index.isValid()) return QVariant();
              ContactChooseCellView cell;
              return bindCell(cell, index.row()) ? QVariant(foundation::plainToolTip(cell.toolTip())) : QVariant();
            });
  setItemDelegate(delegate_);
  viewport()->setCursor(Qt::PointingHandCursor);
}

TagPickerList::~TagPickerList() = default;

// True also promises that `shownEntries` is set and the row is in range, which bindHeader relies
// on.
bool TagPickerList::isHeaderRow(int row) const {
  if (!shownEntries) return false;
  const QList<tags::PickerEntry> shown = shownEntries();
  return row >= 0 && row < shown.size() && std::holds_alternative<tags::PickerSectionPtr>(shown.at(row));
}

// The cell is reset before any early return, so a false result does not leave the previous row's
// content in it.
bool TagPickerList::bindCell(ContactChooseCellView& cell, int row) const {
  cell.prepareForReuse();
  if (!shownEntries) return false;
  const QList<tags::PickerEntry> shown = shownEntries();
  if (row < 0 || row >= shown.size()) return false;
  const tags::PickerEntry& entry = shown.at(row);
  const bool chosen = isChosen && isChosen(entry);
  if (const auto* tag = std::get_if<TagPtr>(&entry)) {
    // A tag is bound with false whatever `isChosen` answers; contacts and groups pass the answer
    // on.
    cell.setTagData(*tag, false);
  } else if (const auto* contact = std::get_if<tags::ContactRef>(&entry)) {
    cell.setContactData(*contact, chosen);
  } else if (const auto* group = std::get_if<tags::GroupRef>(&entry)) {
    cell.setGroupData(*group, chosen);
  } else {
    return false;
  }
  return true;
}

bool TagPickerList::bindHeader(grouprows::GroupTableHeadView& header, int row) const {
  if (!isHeaderRow(row)) return false;
  // The entries are fetched a second time after isHeaderRow, so the owner's callback has to give
  // the same list for both calls. A null section shows an empty title and counts as not collapsed.
  const tags::PickerSectionPtr section = std::get<tags::PickerSectionPtr>(shownEntries().at(row));
  header.headerLabel->setText(section && sectionTitle ? sectionTitle(*section) : QString());
  header.setIsCollapsed(section && section->collapsed);
  return true;
}

// The inherited release handler is not called, so the click reaches the owner through `rowClicked`
// alone. Other buttons are accepted and dropped, and a release below the last row has no valid
// index.
void TagPickerList::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && rowClicked) rowClicked(index.row());
}
