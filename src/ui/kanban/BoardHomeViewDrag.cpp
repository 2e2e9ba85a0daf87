// BoardHomeView: card and list drags. Each drag carries a private payload naming this kanban and
// the dragged list (and card); a drop decides by that payload alone, so a drag from another
// window, another kanban or another program moves nothing.
#include <QApplication>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/BoardHomeViewRow.h"
#include "ui/kanban/BoardHomeViewTexts.h"

namespace {
// Scroll-bar units moved by one autoScrollFor call, so a drag held at an edge scrolls as fast as
// those calls come.
constexpr int kAutoScrollStep = 24;

// The payload's object when it is one of this kanban's; empty otherwise.
QJsonObject payloadOf(const QMimeData* mime, const QString& type, const std::optional<qint64>& kanbanId) {
  // A kanban that has no id yet matches no payload, so nothing can be dropped on it.
  if (!mime || !kanbanId || !mime->hasFormat(type)) return {};
  const QJsonDocument document = QJsonDocument::fromJson(mime->data(type));
  if (!document.isObject()) return {};
  const QJsonObject payload = document.object();
  const QJsonValue kanban = payload.value(kanbanboard::kPayloadKanbanId);
  // The id has to be a JSON string: for kanban 42 the text "42" matches, while the number 42 is
  // refused.
  if (!kanban.isString() || kanban.toString() != QString::number(*kanbanId)) return {};
  if (!payload.value(kanbanboard::kPayloadBoardId).isString()) return {};
  return payload;
}

// Ids travel as decimal texts: JSON numbers would lose 64-bit ids.
std::optional<qint64> idOf(const QJsonObject& payload, const QString& key) {
  // A missing key reads as an empty text, which fails to parse like "12x" does, so both give
  // nullopt rather than id 0.
  bool ok = false;
  const qint64 id = payload.value(key).toString().toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}
}  // namespace

// Searches the kanban's own lists, not boards_. An empty id is refused first, because it would
// otherwise compare equal to the empty id of a list that has none.
BoardDataPtr BoardHomeView::findBoardByBoardId(std::optional<qint64> boardId) const {
  if (!kanban_ || !boardId) return nullptr;
  for (const BoardDataPtr& board : kanban_->board)
    if (board && board->boardId == boardId) return board;
  return nullptr;
}

void BoardHomeView::didDragBoard(const BoardDataPtr& board) {
  draggedBoard_ = board;
  draggedBoardIndex_ = kanban_ ? int(kanban_->board.indexOf(board)) : -1;
}

// The row is the card's row in the column's table, one more than its index in the list's cards;
// dropCardWithPayload passes it that way.
void BoardHomeView::dragCardStarted(const CardDataPtr& card, int row) {
  draggedCard_ = card;
  draggedCardIndex_ = row;
}

// Gives null unless the kanban, the list and the card all have ids, since a drop finds them by id
// alone. The object has no parent, so the caller has to hand it to a drag or delete it.
QMimeData* BoardHomeView::cardDragData(const CardDataPtr& card, const BoardDataPtr& board) const {
  if (!kanban_ || !kanban_->kanbanId || !card || !card->cardId || !board || !board->boardId) return nullptr;
  QJsonObject payload;
  payload.insert(kanbanboard::kPayloadKanbanId, QString::number(*kanban_->kanbanId));
  payload.insert(kanbanboard::kPayloadBoardId, QString::number(*board->boardId));
  payload.insert(kanbanboard::kPayloadCardId, QString::number(*card->cardId));
  auto* mime = new QMimeData;
  mime->setData(kanbancolumn::kCardDragType, QJsonDocument(payload).toJson(QJsonDocument::Compact));
  return mime;
}

QMimeData* BoardHomeView::boardDragData(const BoardDataPtr& board, int index) const {
  if (!kanban_ || !kanban_->kanbanId || !board || !board->boardId) return nullptr;
  QJsonObject payload;
  payload.insert(kanbanboard::kPayloadKanbanId, QString::number(*kanban_->kanbanId));
  payload.insert(kanbanboard::kPayloadBoardId, QString::number(*board->boardId));
  payload.insert(kanbanboard::kPayloadIndex, index);
  auto* mime = new QMimeData;
  mime->setData(kanbanboard::kBoardDragType, QJsonDocument(payload).toJson(QJsonDocument::Compact));
  return mime;
}

// Looks the card up for real, so a payload naming a card that has since left its list is refused
// while the drag is still moving.
bool BoardHomeView::acceptsCardPayload(const QMimeData* mime) const {
  if (!kanbanCanEdit_ || !kanban_) return false;
  return payloadCard(mime).first != nullptr;
}

// Finds the card and its 0-based index in the list the payload names. Failure gives a null card
// with index 0, so test the pointer and not the index.
std::pair<CardDataPtr, int> BoardHomeView::payloadCard(const QMimeData* mime) const {
  if (!kanban_) return {};
  const QJsonObject payload = payloadOf(mime, kanbancolumn::kCardDragType, kanban_->kanbanId);
  const BoardDataPtr source =
      payload.isEmpty() ? nullptr : findBoardByBoardId(idOf(payload, kanbanboard::kPayloadBoardId));
  const std::optional<qint64> cardId = idOf(payload, kanbanboard::kPayloadCardId);
  if (!source || !cardId) return {};
  for (int i = 0; i < source->cards.size(); ++i)
    if (source->cards[i] && source->cards[i]->cardId == cardId) return {source->cards[i], i};
  return {};
}

bool BoardHomeView::acceptsBoardPayload(const QMimeData* mime) const {
  if (!kanbanCanEdit_ || !kanban_) return false;
  const QJsonObject payload = payloadOf(mime, kanbanboard::kBoardDragType, kanban_->kanbanId);
  return !payload.isEmpty() && findBoardByBoardId(idOf(payload, kanbanboard::kPayloadBoardId));
}

void BoardHomeView::dropCardWithPayload(const BoardDataPtr& target, int index, const QMimeData* mime) {
  if (!target || !acceptsCardPayload(mime)) return;
  // The card the payload names, in the list it names: never whichever card was dragged last.
  const auto [card, at] = payloadCard(mime);
  // The list comes from the card's own boardId this time, and it must really hold the card; if the
  // two disagree, the drop does nothing.
  const BoardDataPtr source = findBoardByBoardId(card->boardId);
  if (!source || !source->cards.contains(card)) return;
  // The row is recorded before the event goes out, because changeCardPositionFromBoard takes the
  // row to remove from it. A card at index 2 is row 3.
  dragCardStarted(card, at + 1);
  send(BoardHomeViewEventType::MoveCard, BoardHomeCardMoveRequest{card, source, target, index});
}

// Moves the card's row between the columns on screen, using the row left by dragCardStarted. A
// list for which columnAt gives no column is skipped.
void BoardHomeView::changeCardPositionFromBoard(const BoardDataPtr& from, const BoardDataPtr& to, qint64 toIndex) {
  if (!kanban_ || !from || !to) return;
  BoardCell* source = columnAt(int(kanban_->board.indexOf(from)));
  BoardCell* target = columnAt(int(kanban_->board.indexOf(to)));
  const int r = draggedCardIndex_;
  const int insertRow = int(toIndex) + 1;
  // Moving down inside one list inserts first: from row 2 to index 4, the new row goes in at 5 and
  // the original is still at 2. Moving up removes first: from row 5 to index 1, inserting at 2
  // beforehand would push the original to 6 and row 5 would be the wrong card.
  if (from->boardId == to->boardId && r < insertRow) {
    if (target) target->addCardAtNewPosition(insertRow);
    if (source) source->removeOriginalCardAfterMove(r);
  } else {
    if (source) source->removeOriginalCardAfterMove(r);
    if (target) target->addCardAtNewPosition(insertRow);
  }
}

void BoardHomeView::replaceBoard(const BoardDataPtr& from, const BoardDataPtr& to) {
  const QSize size = itemSize();
  for (const BoardDataPtr& board : {from, to}) {
    if (!board) continue;
    if (BoardCell* cell = columnAt(int(boards_.indexOf(board)))) {
      cell->setupWithBoard(board, kanban_ ? kanban_->userType : 0, size.width(), size.height(), smallStyle_);
      cell->updateTableViewHeight();
    }
  }
}

void BoardHomeView::moveBoard(const KanbanDataPtr& kanban, const BoardDataPtr& moved, qint64 toIndex) {
  // A copy: the caller's reference may be an element of the list changed here.
  const BoardDataPtr board = moved;
  if (!kanban || !board || kanban != kanban_) return;
  const int old = int(kanban_->board.indexOf(board));
  if (old < 0) return;
  kanban_->board.removeAt(old);
  const int i = int(qint32(toIndex));
  // The target index counts places before the removal. In A B C D, moving A to 3 leaves B C D and
  // inserts at 2, giving B C A D; moving it to 4 exceeds the remaining three and appends.
  if (old < i) {
    if (kanban_->board.size() < i)
      kanban_->board.append(board);
    else
      kanban_->board.insert(i - 1, board);
  } else {
    // Here the target is at or before the old place, which is still a valid insertion point after
    // the removal; only negative values need raising to 0.
    kanban_->board.insert(std::max(0, i), board);
  }
  // boards_ must keep the same order as the kanban's lists, as columns are looked up by an index
  // from either one.
  boards_ = kanban_->board;
  reloadData();
}

bool BoardHomeView::eventFilter(QObject* watched, QEvent* event) {
  // The search mode goes first, and an event it takes never reaches the list drag.
  if (searchEventFilter(watched, event)) return true;
  // A press on a list header (or its read-only title), then a move, starts dragging the list.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
    return QWidget::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  BoardCell* cell = nullptr;
  // Climbs from the watched widget to its column, so a press on the title inside a header counts
  // too.
  for (QObject* at = watched; at && !cell; at = at->parent()) cell = qobject_cast<BoardCell*>(at);
  if (!cell || !cell->board()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    // While the name is being edited, only a press on the header itself can begin a drag; one in
    // the title belongs to the text. Any other press drops an earlier candidate.
    if (mouse->button() == Qt::LeftButton && (watched == cell->boardHeader() || !cell->editingBoardName())) {
      pressedColumn_ = cell;
      pressPoint_ = mouse->globalPosition().toPoint();
    } else {
      pressedColumn_ = nullptr;
    }
  } else if (pressedColumn_ == cell && (mouse->buttons() & Qt::LeftButton) &&
             (mouse->globalPosition().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, since the default runner blocks in its own event loop and
    // further moves could otherwise start a second drag.
    pressedColumn_ = nullptr;
    startBoardDrag(cell);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void BoardHomeView::startBoardDrag(BoardCell* cell) {
  if (!kanbanCanEdit_ || !kanban_) return;
  const BoardDataPtr board = cell->board();
  QMimeData* mime = boardDragData(board, int(kanban_->board.indexOf(board)));
  if (!mime) return;
  didDragBoard(board);
  auto* drag = new QDrag(cell);
  // From here the drag owns the payload.
  drag->setMimeData(mime);
  drag->setPixmap(cell->grab());
  // The picture is held at the point where the pointer is on the column, so it does not jump when
  // the drag begins.
  drag->setHotSpot(cell->mapFromGlobal(QCursor::pos()));
  runDrag(drag);
}

void BoardHomeView::boardDragMoved(const QPoint& rowPoint) {
  const int index = dropIndexAt(rowPoint);
  // Moves arrive constantly, so the row is repainted only when the insertion mark changes place.
  if (index != boardDropIndicator_) {
    boardDropIndicator_ = index;
    row_->viewport()->update();
  }
}

void BoardHomeView::boardDropped(const QMimeData* mime, const QPoint& rowPoint) {
  // The mark goes away first, so that a refused drop does not leave it painted.
  boardDropIndicator_ = -1;
  row_->viewport()->update();
  if (!acceptsBoardPayload(mime)) return;
  const QJsonObject payload = payloadOf(mime, kanbanboard::kBoardDragType, kanban_->kanbanId);
  const BoardDataPtr board = findBoardByBoardId(idOf(payload, kanbanboard::kPayloadBoardId));
  if (!board) return;
  didDragBoard(board);
  send(BoardHomeViewEventType::MoveBoard, board, qint64(dropIndexAt(rowPoint)));
}

// Outside the two edge strips nothing happens, and the scroll bar itself keeps the value within
// its range.
void BoardHomeView::autoScrollFor(const QPoint& viewportPoint) {
  QScrollBar* bar = row_->horizontalScrollBar();
  if (viewportPoint.x() < kAutoScrollEdge)
    bar->setValue(bar->value() - kAutoScrollStep);
  else if (viewportPoint.x() > row_->viewport()->width() - kAutoScrollEdge)
    bar->setValue(bar->value() + kAutoScrollStep);
}

void BoardHomeView::setDragRunner(DragRunner runner) {
  // An empty runner restores the default, so runDrag always has something to call after this.
  dragRunner_ = runner ? std::move(runner) : DragRunner([](QDrag* drag) { drag->exec(Qt::MoveAction); });
}

void BoardHomeView::runDrag(QDrag* drag) {
  dragRunner_(drag);
}
