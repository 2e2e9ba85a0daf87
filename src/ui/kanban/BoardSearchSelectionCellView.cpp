/*
 * Turns the chosen labels and persons into chips with a close button. setSelectedArr rebuilds
 * chips_ in the order of selectedArr_, so an index means the same item in both, and then measures
 * and places them. A click on a close button runs that chip's onCancelSelection, which passes the
 * index to didSelectionCanceled; the row does not remove the item itself but shows what the next
 * setSelectedArr brings.
 */
#include "ui/kanban/BoardSearchSelectionCellView.h"

#include <QPointer>

#include "ui/foundation/DefaultStyle.h"
#include "ui/kanban/CardMemberViewItem.h"

BoardSearchSelectionCellView::BoardSearchSelectionCellView(QWidget* parent)
    : BoardSearchChipRow({itemH, lineSpacing, kSideMargin, 0}, parent) {
  updateScrollViewHeight();
}

BoardSearchSelectionCellView::~BoardSearchSelectionCellView() = default;

double BoardSearchSelectionCellView::chipWidth(const BoardSearchItem& item) {
  const QFont font = DefaultStyle::systemFont(kFontSize);
  const QSizeF maxSize(itemMaxW, itemH);
  if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&item))
    return BoardTagCollectionViewItem::getCellWidth(*tag ? (*tag)->title : QString(), false, true, maxSize, font);
  // A person is measured by searchKey; a null label or person counts as empty text, so it still
  // has a width and keeps its index.
  const ContactPtr contact = std::get<ContactPtr>(item);
  return BoardTagCollectionViewItem::getCellWidth(contact ? contact->searchKey() : QString(), true, true, maxSize,
                                                  font);
}

void BoardSearchSelectionCellView::setSelectedArr(const QList<BoardSearchItem>& items) {
  selectedArr_ = items;
  chips_.clear();
  chips_.resize(size_t(items.size()));
  for (qsizetype i = 0; i < items.size(); ++i) {
    BoardTagCollectionViewItem& chip = chips_[size_t(i)];
    if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&items[i])) {
      if (*tag) chip.setData(**tag);
    } else {
      const ContactPtr contact = std::get<ContactPtr>(items[i]);
      chip.setContact(contact);
      if (contact) {
        // The request carries the index and the account name: the index finds the chip, if there
        // still is one, and avatarArrived gets the name, as the chip may show another item by
        // then.
        CardMemberViewItem::requestAvatar(contact, [cell = QPointer<BoardSearchSelectionCellView>(this), i,
                                                    name = contact->accountName](const QImage& image) {
          if (!cell || size_t(i) >= cell->chips_.size()) return;
          if (cell->chips_[size_t(i)].avatarArrived(name, image)) cell->update();
        });
      }
    }
    chip.setShowCloseBtn(true);
    const int index = int(i);
    chip.onCancelSelection = [cell = QPointer<BoardSearchSelectionCellView>(this), index](const QString&) {
      if (!cell) return;
      // A copy: the panel reloads this row from inside the call.
      const std::function<void(int)> canceled = cell->didSelectionCanceled;
      if (canceled) canceled(index);
    };
  }
  updateScrollViewHeight();
  update();
}

QList<double> BoardSearchSelectionCellView::widths() const {
  QList<double> widths;
  for (const BoardSearchItem& item : selectedArr_) widths.append(chipWidth(item));
  return widths;
}

// At a width of 300 chips wrap at 300 - 2 * 16 = 268. Three chips of 120 take two lines, 28 + 28 +
// 8 = 64, and with the bottom margin the row is 76 high.
int BoardSearchSelectionCellView::heightForWidth(int width) const {
  if (selectedArr_.isEmpty()) return 0;
  // Measured as painted (persons with their avatar), so no chip falls below the row.
  return int(flowHeight(widths(), width)) + kBottomMargin;
}

void BoardSearchSelectionCellView::updateScrollViewHeight() {
  if (selectedArr_.isEmpty()) {
    heightConstraint_ = 0;
    bottomConstraint_ = 0;
    // Drops the old places, so chipRect finds none for an emptied row.
    placeChips({});
  } else {
    bottomConstraint_ = kBottomMargin;
    const QList<double> chipWidths = widths();
    // Kept without the margin, which bottomConstraint_ holds; heightForWidth returns the two
    // together.
    heightConstraint_ = flowHeight(chipWidths, width());
    placeChips(chipWidths);
  }
  updateGeometry();
}

QRectF BoardSearchSelectionCellView::hitRect(int index) const {
  return chips_[size_t(index)].closeButtonRect(chipRect(index));
}

void BoardSearchSelectionCellView::chipClicked(int index) {
  const BoardTagCollectionViewItem& chip = chips_[size_t(index)];
  // Copies: the chips are made anew while the handler runs.
  const std::function<void(const QString&)> cancel = chip.onCancelSelection;
  const QString text = chip.text();
  if (cancel) cancel(text);
}
