#include "ui/kanban/BoardSearchSelectionCellView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/foundation/DefaultStyle.h"
#include "ui/kanban/BoardSearchChipFlow.h"
#include "ui/kanban/CardMemberViewItem.h"

BoardSearchSelectionCellView::BoardSearchSelectionCellView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateScrollViewHeight();
}

BoardSearchSelectionCellView::~BoardSearchSelectionCellView() = default;

double BoardSearchSelectionCellView::chipWidth(const BoardSearchItem& item) {
  const QFont font = DefaultStyle::systemFont(kFontSize);
  const QSizeF maxSize(itemMaxW, itemH);
  if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&item))
    return BoardTagCollectionViewItem::getCellWidth(*tag ? (*tag)->title : QString(), false, true, maxSize, font);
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

int BoardSearchSelectionCellView::heightForWidth(int width) const {
  if (selectedArr_.isEmpty()) return 0;
  // Measured as painted (persons with their avatar), so no chip falls below the row.
  return int(boardsearchflow::height(widths(), wrapWidth(width), itemH, lineSpacing)) + kBottomMargin;
}

QSize BoardSearchSelectionCellView::sizeHint() const {
  return QSize(width(), heightForWidth(width()));
}

void BoardSearchSelectionCellView::updateScrollViewHeight() {
  if (selectedArr_.isEmpty()) {
    heightConstraint_ = 0;
    bottomConstraint_ = 0;
    places_.clear();
  } else {
    bottomConstraint_ = kBottomMargin;
    const QList<double> chipWidths = widths();
    heightConstraint_ = boardsearchflow::height(chipWidths, wrapWidth(width()), itemH, lineSpacing);
    places_ = boardsearchflow::layout(chipWidths, wrapWidth(width()), itemH, lineSpacing);
  }
  updateGeometry();
}

QRectF BoardSearchSelectionCellView::chipRect(int index) const {
  if (index < 0 || index >= places_.size()) return {};
  return places_.at(index).translated(kSideMargin, 0);
}

void BoardSearchSelectionCellView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (int i = 0; i < chipCount(); ++i) {
    const QRectF rect = chipRect(i);
    if (rect.intersects(event->rect())) chips_[size_t(i)].paint(&painter, rect);
  }
}

int BoardSearchSelectionCellView::closeButtonAt(const QPointF& point) const {
  for (int i = 0; i < chipCount(); ++i)
    if (chips_[size_t(i)].closeButtonRect(chipRect(i)).contains(point)) return i;
  return -1;
}

void BoardSearchSelectionCellView::mousePressEvent(QMouseEvent* event) {
  pressedClose_ = event->button() == Qt::LeftButton ? closeButtonAt(event->position()) : -1;
  if (pressedClose_ < 0) QWidget::mousePressEvent(event);
}

void BoardSearchSelectionCellView::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release on the close button that was pressed acts; elsewhere a chip does nothing.
  const int index = closeButtonAt(event->position());
  const bool click = event->button() == Qt::LeftButton && index >= 0 && index == pressedClose_;
  pressedClose_ = -1;
  if (!click) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const BoardTagCollectionViewItem& chip = chips_[size_t(index)];
  // Copies: the chips are made anew while the handler runs.
  const std::function<void(const QString&)> cancel = chip.onCancelSelection;
  const QString text = chip.text();
  if (cancel) cancel(text);
}

void BoardSearchSelectionCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateScrollViewHeight();
}
