// BoardHomeView: the virtualised row of list columns. Only the items within the viewport and
// kLiveMargin either side are live widgets; a column leaving that range is kept as a spare and
// configured anew for the next list that comes into it.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "ui/foundation/Palette.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/BoardHomeViewRow.h"
#include "ui/kanban/BoardHomeViewTexts.h"

namespace {
// Pixels the row moves for one wheel notch of 120 angle units, and for one single step of the bar.
// A smaller turn gives its share, cut to whole pixels: 60 units give 20, while 2 units give 80 /
// 120 = 0.
constexpr int kWheelStep = 40;
}

BoardHomeViewRow::BoardHomeViewRow(BoardHomeView* view) : QAbstractScrollArea(view), view_(view) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setAutoFillBackground(false);
  // Nothing paints the row's background, so it takes no style sheet: one here would reach every
  // column, and each column's table and editors would be polished through it.
  viewport()->setAutoFillBackground(false);
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  horizontalScrollBar()->setSingleStep(kWheelStep);
  // A slim bar over the lists' background, as the platform's overlay scroller.
  horizontalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:horizontal { height: 8px; background: transparent; margin: 0 16px 0 16px; }"
      "QScrollBar::handle:horizontal { background: rgba(3, 7, 26, 64); border-radius: 4px; min-width: 40px; }"
      "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
      "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
}

BoardHomeViewRow::~BoardHomeViewRow() = default;

// The bar's value can be clamped by the new range. That runs scrollContentsBy() and so
// updateLiveItems() before this method returns, so boards_ must already match the new width.
void BoardHomeViewRow::setContentWidth(int width) {
  contentWidth_ = width;
  updateRange();
}

int BoardHomeViewRow::offset() const {
  return horizontalScrollBar()->value();
}

QPoint BoardHomeViewRow::toContent(const QPoint& viewportPoint) const {
  return viewportPoint + QPoint(offset(), 0);
}

void BoardHomeViewRow::updateRange() {
  QScrollBar* bar = horizontalScrollBar();
  bar->setPageStep(viewport()->width());
  // The range ends where the content's right edge meets the viewport's: content of 1340 in a
  // viewport of 1000 scrolls from 0 to 340. Content narrower than the viewport gives 0, hence no
  // scrolling.
  bar->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
}

// The deltas are not used: updateLiveItems() places the items from the bar's absolute value, so no
// rounding or missed step can add up.
void BoardHomeViewRow::scrollContentsBy(int, int) {
  view_->updateLiveItems();
  viewport()->update();
}

void BoardHomeViewRow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateRange();
}

void BoardHomeViewRow::wheelEvent(QWheelEvent* event) {
  // Either turn of the wheel moves the row sideways: it has nothing to scroll vertically.
  const QPoint delta = event->angleDelta();
  const int turn = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
  const QPoint pixels = event->pixelDelta();
  const int pixelTurn = std::abs(pixels.x()) >= std::abs(pixels.y()) ? pixels.x() : pixels.y();
  QScrollBar* bar = horizontalScrollBar();
  const int before = bar->value();
  // Pixel deltas, where the device gives them, are used as they are; the angle is only the
  // fallback. Positive deltas move towards the first list, hence the subtraction.
  if (pixelTurn != 0)
    bar->setValue(bar->value() - pixelTurn);
  else
    bar->setValue(bar->value() - turn * kWheelStep / 120);
  // Accepted also when the bar already stands at its end, so a turn there still counts as handled
  // by the row.
  if (bar->value() != before || turn != 0 || pixelTurn != 0) event->accept();
}

// Only list payloads are taken here; a card drag is refused by the row itself and is dealt with by
// the columns through acceptsCardDrop and dropCardData.
void BoardHomeViewRow::dragEnterEvent(QDragEnterEvent* event) {
  if (view_->acceptsBoardPayload(event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    view_->boardDragMoved(toContent(event->position().toPoint()));
  } else {
    event->ignore();
  }
}

void BoardHomeViewRow::dragMoveEvent(QDragMoveEvent* event) {
  if (view_->acceptsBoardPayload(event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Takes the viewport point, as the edges that matter are those on screen. It comes before
    // boardDragMoved(): toContent() adds the offset, so if the row scrolls here, the mark is
    // worked out from the new offset.
    view_->autoScrollFor(event->position().toPoint());
    view_->boardDragMoved(toContent(event->position().toPoint()));
  } else {
    event->ignore();
  }
}

void BoardHomeViewRow::dragLeaveEvent(QDragLeaveEvent* event) {
  view_->boardDropIndicator_ = -1;
  viewport()->update();
  event->accept();
}

void BoardHomeViewRow::dropEvent(QDropEvent* event) {
  // Asked before boardDropped(), so that the answer given to the drag's source does not depend on
  // what the drop changes.
  const bool ours = view_->acceptsBoardPayload(event->mimeData());
  view_->boardDropped(event->mimeData(), toContent(event->position().toPoint()));
  if (ours) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

bool BoardHomeViewRow::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) view_->buildMarginAfterPaint();
  if (event->type() == QEvent::Paint && view_->boardDropIndicator_ >= 0) {
    // The insertion mark of a list drop: a bar in the gap before the item it goes before.
    QPainter painter(viewport());
    // itemRect() is in content coordinates, so the offset is taken off below. Before item 2 of the
    // large style at offset 100: left is 16 + 2 * 331 = 678, x is 678 - 8 - 100 = 570, and the 4
    // pixel bar covers 568 to 571, in the middle of the 16 pixel gap.
    const QRect item = view_->itemRect(view_->boardDropIndicator_);
    const int x = item.left() - BoardHomeView::kItemSpacing / 2 - offset();
    painter.fillRect(QRect(x - 2, item.top(), 4, item.height()), QColor(QStringLiteral("#" DNMR_HEX_ACCENT)));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// The view's side.

void BoardHomeView::buildCollection() {
  // The item widgets are children of this row's viewport, not of the view, so their geometry is in
  // viewport coordinates.
  row_ = new BoardHomeViewRow(this);
  row_->setObjectName(QStringLiteral("collectionView"));
  dragRunner_ = [](QDrag* drag) { drag->exec(Qt::MoveAction); };
}

QWidget* BoardHomeView::collectionView() const {
  return row_->viewport();
}

QScrollBar* BoardHomeView::horizontalScrollBar() const {
  return row_->horizontalScrollBar();
}

// The height follows the viewport, so it changes with the window; it is held at 0 while the
// viewport is lower than the margin.
QSize BoardHomeView::itemSize() const {
  return QSize(smallStyle_ ? kSmallItemWidth : kLargeItemWidth,
               std::max(0, row_->viewport()->height() - kItemHeightMargin));
}

// In content coordinates, whatever the scroll offset; the index is not checked. With the large
// style the stride is 315 + 16 = 331, so item 1 starts at 16 + 331 = 347.
QRect BoardHomeView::itemRect(int index) const {
  const QSize size = itemSize();
  return QRect(kSectionInset + index * (size.width() + kItemSpacing), kItemHeightMargin / 2, size.width(),
               size.height());
}

int BoardHomeView::itemAt(const QPoint& rowPoint) const {
  const int stride = itemSize().width() + kItemSpacing;
  const int x = rowPoint.x() - kSectionInset;
  // Needed before the division: it rounds towards zero, so a point in the left inset would
  // otherwise count as item 0.
  if (x < 0) return -1;
  const int index = x / stride;
  // The second test refuses the gap after an item. With the large style, row x 336 gives x = 320,
  // index 0, and 320 >= 315 means the gap. The creation item is a valid result, with index
  // boards_.size().
  if (index >= itemCount() || x - index * stride >= itemSize().width()) return -1;
  return index;
}

int BoardHomeView::dropIndexAt(const QPoint& rowPoint) const {
  // Before the item under the pointer, after it over its right half; the creation item counts.
  const int stride = itemSize().width() + kItemSpacing;
  // Shifted by half a gap, so that each stride holds an item with half a gap on either side. With
  // the large style, row x 150 gives 142, within the first half of 331, so slot 0; row x 200 gives
  // 192, past 165, so slot 1.
  const int x = rowPoint.x() - kSectionInset + kItemSpacing / 2;
  if (x <= 0) return 0;
  const int index = x / stride;
  const int within = x - index * stride;
  const int slot = within > stride / 2 ? index + 1 : index;
  // The result runs from 0 to itemCount(), which is one more than the creation item's index; with
  // 3 lists that is 0 to 4. Callers that index boards_ with it have to allow for the top two
  // values.
  return std::min(slot, itemCount());
}

// A full reload, because the width goes into each column's setup as well as into the stride and
// the scroll range.
void BoardHomeView::setSmallStyle(bool small) {
  smallStyle_ = small;
  reloadData();
}

void BoardHomeView::layoutCollection() {
  const QSize size = itemSize();
  const int count = itemCount();
  // The creation item is always counted, so count is at least 1. Three lists in the large style
  // give 32 + 4 * 315 + 3 * 16 = 1340.
  row_->setContentWidth(2 * kSectionInset + count * size.width() + std::max(0, count - 1) * kItemSpacing);
  // Called explicitly because setContentWidth() reaches it only when the bar's value has to move.
  updateLiveItems();
}

// In the order of live_, which is the order in which the columns came into range: after scrolling
// back, a column entering on the left stands last.
QList<BoardCell*> BoardHomeView::liveColumns() const {
  QList<BoardCell*> cells;
  for (const auto& [index, cell] : live_) cells << cell;
  return cells;
}

BoardCell* BoardHomeView::columnAt(int index) const {
  for (const auto& [at, cell] : live_)
    if (at == index) return cell;
  return nullptr;
}

// isVisible() is also false while a parent is hidden, so there is no creation item to return
// before the view is shown.
BoardCreateCell* BoardHomeView::createCell() const {
  return createCell_ && createCell_->isVisible() ? createCell_ : nullptr;
}

// Searches for the smallest index, since live_ is not sorted. The creation item is not in live_
// and does not count; -1 means no live column.
int BoardHomeView::firstLiveIndex() const {
  int first = -1;
  for (const auto& [index, cell] : live_)
    if (first < 0 || index < first) first = index;
  return first;
}

void BoardHomeView::reloadData() {
  // As a collection reload: every live item is configured again from the current state, each
  // column keeping its place.
  for (auto it = live_.begin(); it != live_.end();) {
    // The columns get their new lists before layoutCollection() runs, because updateLiveItems()
    // lets go of any column whose board() is not the list at its index. Columns past the end of a
    // shortened boards_ become spares.
    if (it->first < int(boards_.size())) {
      configureColumn(it->second, boards_[it->first]);
      ++it;
    } else {
      it->second->hide();
      spare_.push_back(it->second);
      it = live_.erase(it);
    }
  }
  if (createCell_ && createCell_->isVisible()) configureCreateCell(createCell_);
  layoutCollection();
}

// Brings the live widgets in line with the scroll offset, the viewport's size and boards_. It lets
// go of columns first, so that the second loop can reuse them as spares, then places or makes the
// items of the range.
void BoardHomeView::updateLiveItems() {
  const QSize size = itemSize();
  const int stride = size.width() + kItemSpacing;
  const int left = row_->offset();
  const int right = left + row_->viewport()->width();
  // Both ends are item indexes. With 5 lists in the large style, a viewport of 1000 and offset
  // 700: first is 684 / 331 - 1 = 1, last is 1684 / 331 + 1 = 6, held to 5, the creation item.
  int first = std::max(0, (left - kSectionInset) / stride - kLiveMargin);
  int last = std::min(itemCount() - 1, (right - kSectionInset) / stride + kLiveMargin);
  // With no width yet, at most one item is built.
  if (row_->viewport()->width() <= 0) last = std::min(last, first);
  // The items past the viewport's edges only make sideways scrolling smooth: before the board's
  // first paint they wait, so that the lists on screen show sooner.
  const int firstShown = std::max(0, (left - kSectionInset) / stride);
  // Uses right - 1, the last pixel on screen, so an item that starts exactly at the right edge
  // counts as margin.
  const int lastShown = std::max(firstShown, (right - 1 - kSectionInset) / stride);
  auto waits = [&](int index) { return marginPending_ && (index < firstShown || index > lastShown); };

  // Let go of the columns that left the range.
  for (auto it = live_.begin(); it != live_.end();) {
    // The size test must stand before the one that indexes boards_: last may be the creation
    // item's index, which equals boards_.size(). The board test catches lists that were moved or
    // replaced at the same index.
    if (it->first < first || it->first > last || it->first >= int(boards_.size()) ||
        it->second->board() != boards_[it->first]) {
      it->second->hide();
      spare_.push_back(it->second);
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
  for (int index = first; index <= last; ++index) {
    const QRect place = itemRect(index).translated(-left, 0);
    if (index == int(boards_.size())) {
      // isHidden() tells whether the item itself was hidden, whatever its parents do; with
      // isVisible() it would be configured again on every pass while the window is not shown.
      const bool fresh = !createCell_ || createCell_->isHidden();
      if (fresh && waits(index)) continue;
      if (!createCell_) createCell_ = new BoardCreateCell(row_->viewport());
      if (fresh) configureCreateCell(createCell_);
      createCell_->setGeometry(place);
      createCell_->show();
      continue;
    }
    BoardCell* cell = columnAt(index);
    // Only items not yet built can wait; a live column is still moved with the others.
    if (!cell && waits(index)) continue;
    if (!cell) {
      if (!spare_.empty()) {
        cell = spare_.back();
        spare_.pop_back();
      } else {
        // The header's event filter is installed only on making a column, since a spare taken
        // above already has it.
        cell = new BoardCell(row_->viewport());
        // The title is painted on the header until renaming makes its editor.
        cell->boardHeader()->installEventFilter(this);
      }
      // Entered in live_ before configureColumn(), which can send LoadCards to the owner; from
      // here on columnAt() finds the column.
      live_.emplace_back(index, cell);
      cell->setGeometry(place);
      configureColumn(cell, boards_[index]);
    } else {
      // A column that stays live is only moved, which keeps scrolling cheap. New content for it
      // has to come through reloadData() or another call of configureColumn().
      cell->setGeometry(place);
    }
    cell->show();
  }
  // The loop above does not visit the creation item once it is out of range. It is hidden and
  // kept, not made a spare.
  if (createCell_ && (int(boards_.size()) < first || int(boards_.size()) > last)) createCell_->hide();
}

void BoardHomeView::buildMarginAfterPaint() {
  // Runs on every paint of the viewport; the second flag keeps several paints from queueing
  // several timers.
  if (!marginPending_ || marginQueued_) return;
  marginQueued_ = true;
  // Queued, so that it runs once the paint under way is done.
  QTimer::singleShot(0, this, [this] {
    marginQueued_ = false;
    // Cleared before updateLiveItems(), whose waits() would otherwise hold the margin items back
    // again. With the view as the timer's context, the call is dropped if the view goes first.
    marginPending_ = false;
    updateLiveItems();
  });
}

// Sets up a new, recycled or reloaded column. Every callback is assigned anew, and those that
// concern the shown list read cell->board() when they run, so a recycled column reports its
// present list.
void BoardHomeView::configureColumn(BoardCell* cell, const BoardDataPtr& board) {
  const QSize size = itemSize();
  // The callbacks hold a bare this, so each tests this weak pointer before touching the view.
  const std::weak_ptr<int> alive = alive_;
  const int userType = kanban_ ? kanban_->userType : 0;
  cell->delegate = this;
  // Quick creation is tied to a list id, not to a widget: the column that gets this list shows it
  // again after recycling, and a column reused for another list does not.
  cell->setQuickCreateCardShow(quickCreateCardBoardData_ && quickCreateCardBoardData_->boardId == board->boardId);
  cell->setQUickCreateText(tempQuickTitle_);
  cell->setupWithBoard(board, userType, size.width(), size.height(), smallStyle_);

  // The focus is cleared in any case, but the new title goes out only if the user may create.
  cell->editBoard = [this, alive](const BoardDataPtr& list, const QString& title) {
    if (alive.expired()) return;
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    if (userMayCreate()) send(BoardHomeViewEventType::RenameBoard, list, title);
  };
  cell->selectCard = [this, alive, cell](const CardDataPtr& card) {
    if (!alive.expired()) send(BoardHomeViewEventType::OpenCard, card, cell->board());
  };
  cell->dragCard = [this, alive](const CardDataPtr& card, int row) {
    if (!alive.expired()) dragCardStarted(card, row);
  };
  cell->dropCardData = [this, alive](const BoardDataPtr& target, int index, const QMimeData* mime) {
    if (!alive.expired()) dropCardWithPayload(target, index, mime);
  };
  cell->cardDragData = [this, alive, cell](const CardDataPtr& card) -> QMimeData* {
    return alive.expired() ? nullptr : cardDragData(card, cell->board());
  };
  cell->acceptsCardDrop = [this, alive](const QMimeData* mime) { return !alive.expired() && acceptsCardPayload(mime); };
  cell->runDrag = [this, alive](QDrag* drag) {
    if (!alive.expired()) runDrag(drag);
  };
  cell->scrollToBottom = [this, alive](const BoardDataPtr& list) {
    // Reaching the bottom again while a page is loading, or after the last one, asks for nothing.
    if (alive.expired() || !list || list->loadFinish || list->isLoading) return;
    send(BoardHomeViewEventType::LoadCards, list);
  };
  cell->boardDragged = [this, alive](const BoardDataPtr& list) {
    if (!alive.expired()) didDragBoard(list);
  };
  // A list's first cards are asked for when its column is configured, so lists outside the live
  // range are not loaded yet. A reload asks again unless one of the three flags has been set by
  // then.
  if (!board->firstLoaded && !board->loadFinish && !board->isLoading) send(BoardHomeViewEventType::LoadCards, board);
  cell->archiveAllCard = [this, alive](const BoardDataPtr& list) {
    if (!alive.expired()) send(BoardHomeViewEventType::ArchiveAllCards, list);
  };
  cell->sortingCards = [this, alive](const BoardDataPtr& list, int sortBy) {
    if (!alive.expired()) send(BoardHomeViewEventType::SortCards, list, qint64(sortBy));
  };
  cell->moveAllCards = [this, alive](const BoardDataPtr& list, const BoardDataPtr& target) {
    if (!alive.expired()) send(BoardHomeViewEventType::MoveAllCards, list, target);
  };
  cell->moveSignleCards = [this, alive](const BoardDataPtr& list, const BoardDataPtr& target, const CardDataPtr& card) {
    if (!alive.expired()) send(BoardHomeViewEventType::MoveCard, BoardHomeCardMoveRequest{card, list, target, -1});
  };
  cell->archiveCard = [this, alive](const CardDataPtr& card) {
    if (!alive.expired()) send(BoardHomeViewEventType::ArchiveCard, card);
  };
  cell->shareCard = [this, alive](const CardDataPtr& card) {
    if (!alive.expired()) send(BoardHomeViewEventType::ForwardCard, card);
  };
  cell->deleteBorad = [this, alive](const BoardDataPtr& list) {
    if (!alive.expired()) send(BoardHomeViewEventType::DeleteBoard, list);
  };
  cell->copyCard = [this, alive](const CardDataPtr& card, const BoardDataPtr& list) {
    if (!alive.expired()) send(BoardHomeViewEventType::CopyCard, card, list);
  };
  // A sideways turn over a column is passed to the row's viewport and ends in
  // BoardHomeViewRow::wheelEvent(). sendEvent() is synchronous and does not take ownership of the
  // event.
  cell->scrollBoardHorizontally = [this, alive](QWheelEvent* event) {
    if (!alive.expired()) QCoreApplication::sendEvent(row_->viewport(), event);
  };
  cell->kanbanCanEdit = kanbanCanEdit_;
  cell->setCreationShown(creationShown());
}

void BoardHomeView::configureCreateCell(BoardCreateCell* cell) {
  cell->delegate = this;
  cell->setCreationShown(creationShown());
  // A request that works once: it waits until the creation item is next configured, and is then
  // cleared so that later reloads do not end a new edit.
  if (endCreateBoard_) {
    cell->endBoardEdit();
    endCreateBoard_ = false;
  }
}
