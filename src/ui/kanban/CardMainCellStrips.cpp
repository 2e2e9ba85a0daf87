/*
 * Paints a card's labels and assignees from lists that the setters rebuild on each call. Label
 * rows break at a fixed limit, so setTags computes the chip rectangles once and painting only
 * reads them. Assignee places depend on the strip's current width, so painting, hit testing and
 * tooltips work them out from the item's index each time.
 */
#include "ui/kanban/CardMainCellStrips.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <cmath>

#include "ui/foundation/PlainToolTip.h"

CardMainCellTagStrip::CardMainCellTagStrip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

// Widths of 200, 200 and 200 give sums of 204, 408 and 612; the third passes 491, so a second row
// starts and the result is 52. An empty list gives 24, which is why setTags sets 0 for it itself.
int CardMainCellTagStrip::rowsHeight(const QList<double>& widths) {
  int height = kItemHeight;
  double x = 0;
  for (double w : widths) {
    x = x + w + kSpacing;
    if (x > kRowLimit) {
      height += kRowStep;
      x = w;
    }
  }
  return height;
}

void CardMainCellTagStrip::setTags(const QList<BoardTagPtr>& tags) {
  chips_.clear();
  rects_.clear();
  QList<double> widths;
  double x = 0;
  double left = 0;
  double y = 0;
  for (const BoardTagPtr& tag : tags) {
    // A null label adds to none of the lists, so chips_ and rects_ stay the same length; painting
    // pairs them by index.
    if (!tag) continue;
    BoardTagCollectionViewItem chip;
    chip.setData(*tag);
    const double w = BoardTagCollectionViewItem::getCellWidth(*tag, true);
    // Rows break where rowsHeight counts them; within a row chips keep their spacing.
    x = x + w + kSpacing;
    if (x > kRowLimit) {
      y += kRowStep;
      left = 0;
      x = w;
    }
    rects_.append(QRectF(left, y, w, kItemHeight));
    left += w + kSpacing;
    widths.append(w);
    chips_.append(chip);
  }
  rowsHeight_ = chips_.isEmpty() ? 0 : rowsHeight(widths);
  setFixedHeight(rowsHeight_);
  update();
}

void CardMainCellTagStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  for (int i = 0; i < chips_.size(); ++i) chips_.at(i).paint(&painter, rects_.at(i));
}

CardMainCellMemberStrip::CardMainCellMemberStrip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CardMainCellMemberStrip::setContacts(const QList<ContactPtr>& contacts) {
  items_.clear();
  // Each request carries the number of its list, so a late answer cannot put a picture on an item
  // of a newer list.
  const quint64 generation = ++generation_;
  QPointer<CardMainCellMemberStrip> weak(this);
  for (const ContactPtr& contact : contacts) {
    if (!contact) continue;
    CardMemberViewItem item;
    const bool ask = item.setupWithContact(contact, kItemSide);
    items_.append(item);
    if (!ask) continue;
    // The index counts items, not contacts, because null contacts are skipped.
    const int index = int(items_.size()) - 1;
    const QString account = contact->accountName;
    CardMemberViewItem::requestAvatar(contact, [weak, generation, index, account](const QImage& image) {
      if (!weak || weak->generation_ != generation || index >= weak->items_.size()) return;
      if (weak->items_[index].avatarArrived(account, image)) weak->update(weak->itemRect(index));
    });
  }
  updateGeometry();
  update();
}

// The last item needs no gap after it, hence the added spacing: width 60 gives 64 / 32 = 2 items,
// width 59 gives 1. The minimum of 1 keeps callers from dividing by zero.
int CardMainCellMemberStrip::perRow(int width) const {
  return std::max(1, (width + kSpacing) / (kItemSide + kSpacing));
}

QRect CardMainCellMemberStrip::itemRect(int index) const {
  const int columns = perRow(width());
  return QRect((index % columns) * (kItemSide + kSpacing), (index / columns) * kItemSide, kItemSide, kItemSide);
}

int CardMainCellMemberStrip::itemAt(const QPoint& point) const {
  for (int i = 0; i < items_.size(); ++i)
    if (itemRect(i).contains(point)) return i;
  return -1;
}

int CardMainCellMemberStrip::heightForWidth(int width) const {
  if (items_.isEmpty()) return 0;
  const int columns = perRow(width);
  // Rounds up to whole rows: 5 items in 2 columns make 3 rows, 84 high.
  return int((items_.size() + columns - 1) / columns) * kItemSide;
}

QSize CardMainCellMemberStrip::sizeHint() const {
  const int w = std::max(width(), kItemSide);
  return QSize(w, heightForWidth(w));
}

bool CardMainCellMemberStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = itemAt(help->pos());
    if (index >= 0)
      QToolTip::showText(help->globalPos(), foundation::plainToolTip(items_.at(index).tooltip()), this,
                         itemRect(index));
    else
      QToolTip::hideText();
    return true;
  }
  // The size hint follows the width, so the layout has to ask again after a resize.
  if (event->type() == QEvent::Resize) updateGeometry();
  return QWidget::event(event);
}

void CardMainCellMemberStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  for (int i = 0; i < items_.size(); ++i) items_.at(i).paint(&painter, itemRect(i).topLeft());
}
