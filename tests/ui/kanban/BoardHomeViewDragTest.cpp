// Card and list drags on the board view: real mouse presses and moves start the drag (caught
// through the view's drag runner), real drag and drop events end it on another column or place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTest>

#include "BoardHomeViewTestSupport.h"
#include "TestSupport.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/BoardHomeViewTexts.h"

using namespace boardviewtest;

namespace {

struct Board {
  Owner owner;
  BoardHomeView view;
  KanbanDataPtr kanban;
  // The payload of the last drag the view started (the drag itself is not run).
  std::unique_ptr<QMimeData> dragged;

  explicit Board(int userType = 1) {
    view.delegate = &owner;
    view.resize(1500, 760);
    view.setDragRunner([this](QDrag* drag) {
      dragged = std::make_unique<QMimeData>();
      for (const QString& format : drag->mimeData()->formats())
        dragged->setData(format, drag->mimeData()->data(format));
      drag->deleteLater();
    });
    view.show();
    kanban = fixtureKanban(userType);
    view.setupWithKanbanData(kanban);
  }
  bool ready() {
    return QTest::qWaitForWindowExposed(&view) &&
           testsupport::spinUntil([&] { return view.kanbanCanEdit() && view.columnAt(0)->kanbanCanEdit; });
  }

  // Press on a row of a column's table and move past the drag distance.
  void dragCardRow(int column, int row) {
    BoardCellTable* table = view.columnAt(column)->tableView();
    const QPoint start = table->rowRect(row).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)), QPointF(table->viewport()->mapToGlobal(start)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 30));
  }

  // Enter, move and drop the payload at a point of a widget; answers whether it was accepted.
  static bool dropOn(QWidget* target, const QPoint& point, const QMimeData* mime) {
    QDragEnterEvent enter(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
  }
  bool dropCardOn(int column, int row, bool upperHalf, const QMimeData* mime) {
    BoardCellTable* table = view.columnAt(column)->tableView();
    const QRect rect = table->rowRect(row);
    return dropOn(table->viewport(), QPoint(rect.center().x(), upperHalf ? rect.top() + 2 : rect.bottom() - 2), mime);
  }
};

std::unique_ptr<QMimeData> payload(const QString& type, const QJsonObject& object) {
  auto mime = std::make_unique<QMimeData>();
  mime->setData(type, QJsonDocument(object).toJson());
  return mime;
}

}  // namespace

TEST(BoardHomeViewDragTest, ACardDraggedToAnotherListAsksToMoveThatCard) {
  Board board;
  ASSERT_TRUE(board.ready());
  board.owner.events.clear();
  // The second card of "To do" (row 2) onto the upper half of the first card of "Doing".
  board.dragCardRow(0, 2);
  ASSERT_TRUE(board.dragged);
  EXPECT_EQ(board.view.draggedCard(), board.kanban->board[0]->cards[1]);
  EXPECT_EQ(board.view.draggedCardIndex(), 2);
  const QJsonObject sent = QJsonDocument::fromJson(board.dragged->data(kanbancolumn::kCardDragType)).object();
  EXPECT_EQ(sent.value(QStringLiteral("kanbanId")).toString(), QStringLiteral("501"));
  EXPECT_EQ(sent.value(QStringLiteral("boardId")).toString(), QStringLiteral("7"));
  EXPECT_EQ(sent.value(QStringLiteral("cardId")).toString(), QStringLiteral("1001"));

  EXPECT_TRUE(board.dropCardOn(1, 1, true, board.dragged.get()));
  const auto moves = board.owner.of(BoardHomeViewEventType::MoveCard);
  ASSERT_EQ(moves.size(), 1u);
  const auto& move = std::get<BoardHomeCardMoveRequest>(moves[0].para1);
  EXPECT_EQ(move.card, board.kanban->board[0]->cards[1]);
  EXPECT_EQ(move.fromBoard, board.kanban->board[0]);
  EXPECT_EQ(move.toBoard, board.kanban->board[1]);
  EXPECT_EQ(move.toIndex, 0);

  // Within its own list, below the last card: the index after the last.
  board.owner.events.clear();
  board.dragCardRow(0, 1);
  EXPECT_TRUE(board.dropCardOn(0, 3, false, board.dragged.get()));
  const auto within = board.owner.of(BoardHomeViewEventType::MoveCard);
  ASSERT_EQ(within.size(), 1u);
  EXPECT_EQ(std::get<BoardHomeCardMoveRequest>(within[0].para1).card, board.kanban->board[0]->cards[0]);
  EXPECT_EQ(std::get<BoardHomeCardMoveRequest>(within[0].para1).toIndex, 3);
}

TEST(BoardHomeViewDragTest, ForeignStaleAndEmptyCardPayloadsAreRefused) {
  Board board;
  ASSERT_TRUE(board.ready());
  // A card drag begins here, so the view remembers a dragged card...
  board.dragCardRow(0, 1);
  ASSERT_TRUE(board.dragged);
  ASSERT_NE(board.view.draggedCard(), nullptr);
  board.owner.events.clear();

  // ...and drops whose payload is not this kanban's must not move it (nor anything else).
  const QJsonObject otherKanban{{"kanbanId", "502"}, {"boardId", "7"}, {"cardId", "1000"}};
  const QJsonObject unknownCard{{"kanbanId", "501"}, {"boardId", "7"}, {"cardId", "99999"}};
  const QJsonObject unknownList{{"kanbanId", "501"}, {"boardId", "70"}, {"cardId", "1000"}};
  const QJsonObject numbersNotTexts{{"kanbanId", 501}, {"boardId", 7}, {"cardId", 1000}};
  std::vector<std::unique_ptr<QMimeData>> refused;
  refused.push_back(payload(kanbancolumn::kCardDragType, otherKanban));
  refused.push_back(payload(kanbancolumn::kCardDragType, unknownCard));
  refused.push_back(payload(kanbancolumn::kCardDragType, unknownList));
  refused.push_back(payload(kanbancolumn::kCardDragType, numbersNotTexts));
  refused.push_back(std::make_unique<QMimeData>());
  refused.back()->setData(kanbancolumn::kCardDragType, QByteArray());
  refused.push_back(std::make_unique<QMimeData>());
  refused.back()->setData(kanbancolumn::kCardDragType, QByteArray("2"));  // the bare row number
  refused.push_back(std::make_unique<QMimeData>());
  refused.back()->setText(QStringLiteral("plain text"));
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_FALSE(board.dropCardOn(1, 1, true, refused[i].get())) << i;
    EXPECT_FALSE(board.view.acceptsCardPayload(refused[i].get())) << i;
  }
  EXPECT_TRUE(board.owner.events.empty());

  // A list payload is no card payload, and a card payload no list payload.
  EXPECT_FALSE(board.view.acceptsCardPayload(
      payload(kanbanboard::kBoardDragType, QJsonObject{{"kanbanId", "501"}, {"boardId", "7"}, {"index", 0}}).get()));
  EXPECT_FALSE(board.view.acceptsBoardPayload(board.dragged.get()));
}

TEST(BoardHomeViewDragTest, AViewerWithoutTheEditRightMovesNothing) {
  Board board(3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.view));
  ASSERT_TRUE(testsupport::drain());  // the edit right's worker has answered
  ASSERT_FALSE(board.view.kanbanCanEdit());
  board.dragCardRow(0, 1);
  ASSERT_TRUE(board.dragged);
  board.owner.events.clear();
  EXPECT_FALSE(board.dropCardOn(1, 1, true, board.dragged.get()));
  EXPECT_TRUE(board.owner.of(BoardHomeViewEventType::MoveCard).empty());
}

TEST(BoardHomeViewDragTest, AListDraggedByItsHeaderAsksToMoveItBeforeTheDropPlace) {
  Board board;
  ASSERT_TRUE(board.ready());
  board.owner.events.clear();
  BoardCell* first = board.view.columnAt(0);
  QWidget* header = first->boardHeader();
  const QPoint start(header->width() - 60, header->height() / 2);
  QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, start);
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 0)),
                   QPointF(header->mapToGlobal(start + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(header, &move);
  QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 0));
  ASSERT_TRUE(board.dragged);
  ASSERT_TRUE(board.dragged->hasFormat(kanbanboard::kBoardDragType));
  EXPECT_EQ(board.view.draggedBoard(), board.kanban->board[0]);
  EXPECT_EQ(board.view.draggedBoardIndex(), 0);

  // Dropped over the right half of the third list: before the fourth.
  QWidget* row = board.view.collectionView();
  const QRect third = board.view.itemRect(2);
  const QPoint at(third.center().x() + third.width() / 4, 200);
  QDragEnterEvent enter(at, Qt::MoveAction, board.dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent over(at, Qt::MoveAction, board.dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &over);
  EXPECT_EQ(board.view.boardDropIndicator(), 3);
  QDropEvent drop(QPointF(at), Qt::MoveAction, board.dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &drop);
  EXPECT_EQ(board.view.boardDropIndicator(), -1);
  const auto moves = board.owner.of(BoardHomeViewEventType::MoveBoard);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(std::get<BoardDataPtr>(moves[0].para1), board.kanban->board[0]);
  EXPECT_EQ(std::get<qint64>(moves[0].para2), 3);

  // Over the creation item (slot 4, after the last list) and before the first list.
  struct Case {
    int x;
    qint64 index;
  };
  const QRect create = board.view.itemRect(4);
  for (const Case& c : {Case{create.right() - 4, 5}, Case{create.left() + 4, 4}, Case{2, 0}}) {
    board.owner.events.clear();
    EXPECT_TRUE(Board::dropOn(row, QPoint(c.x, 200), board.dragged.get()));
    const auto placed = board.owner.of(BoardHomeViewEventType::MoveBoard);
    ASSERT_EQ(placed.size(), 1u) << c.x;
    EXPECT_EQ(std::get<qint64>(placed[0].para2), c.index) << c.x;
  }

  // Another kanban's list, or a card payload, is refused on the row.
  board.owner.events.clear();
  auto foreign = payload(kanbanboard::kBoardDragType, QJsonObject{{"kanbanId", "502"}, {"boardId", "7"}, {"index", 0}});
  EXPECT_FALSE(Board::dropOn(row, at, foreign.get()));
  auto card =
      payload(kanbancolumn::kCardDragType, QJsonObject{{"kanbanId", "501"}, {"boardId", "7"}, {"cardId", "1000"}});
  EXPECT_FALSE(Board::dropOn(row, at, card.get()));
  EXPECT_TRUE(board.owner.events.empty());
}

TEST(BoardHomeViewDragTest, ACardFromAnotherKanbanWindowNeverMovesTheCardDraggedLastHere) {
  Board here;
  ASSERT_TRUE(here.ready());
  // This window's last card drag: the first card of "To do".
  here.dragCardRow(0, 1);
  ASSERT_EQ(here.view.draggedCard(), here.kanban->board[0]->cards[0]);
  std::unique_ptr<QMimeData> ownDrag = std::move(here.dragged);

  // Another kanban's window starts a drag of one of its cards...
  Owner otherOwner;
  BoardHomeView other;
  other.delegate = &otherOwner;
  other.resize(1000, 700);
  std::unique_ptr<QMimeData> foreign;
  other.setDragRunner([&](QDrag* drag) {
    foreign = std::make_unique<QMimeData>();
    for (const QString& format : drag->mimeData()->formats()) foreign->setData(format, drag->mimeData()->data(format));
    drag->deleteLater();
  });
  other.show();
  const KanbanDataPtr otherKanban = bigKanban(3, 3);
  other.setupWithKanbanData(otherKanban);
  ASSERT_TRUE(testsupport::spinUntil([&] { return other.kanbanCanEdit() && other.columnAt(0)->kanbanCanEdit; }));
  BoardCellTable* table = other.columnAt(0)->tableView();
  const QPoint start = table->rowRect(1).center();
  QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, start);
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)), QPointF(table->viewport()->mapToGlobal(start)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(table->viewport(), &move);
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 30));
  ASSERT_TRUE(foreign);

  // ...and drops it here: refused, and this window's remembered card stays where it is.
  here.owner.events.clear();
  EXPECT_FALSE(here.dropCardOn(1, 1, true, foreign.get()));
  EXPECT_TRUE(here.owner.events.empty());
  // The window's own payload still lands.
  EXPECT_TRUE(here.dropCardOn(1, 1, true, ownDrag.get()));
  ASSERT_EQ(here.owner.of(BoardHomeViewEventType::MoveCard).size(), 1u);
}

TEST(BoardHomeViewDragTest, AReportedCardMoveShowsInBothColumnsAtOnce) {
  Board board;
  ASSERT_TRUE(board.ready());
  const BoardDataPtr from = board.kanban->board[0];
  const BoardDataPtr to = board.kanban->board[1];
  BoardCell* source = board.view.columnAt(0);
  BoardCell* target = board.view.columnAt(1);
  ASSERT_EQ(source->tableView()->numberOfRowsShown(), 3 + 2);
  ASSERT_EQ(target->tableView()->numberOfRowsShown(), 2 + 2);

  // The second card of "To do" dropped at the top of "Doing"; the model moves it in its lists
  // and reports the move (replaceBoard, then the rows).
  board.dragCardRow(0, 2);
  const CardDataPtr card = from->cards[1];
  ASSERT_TRUE(board.dropCardOn(1, 1, true, board.dragged.get()));
  from->cards.removeAt(1);
  to->cards.insert(0, card);
  board.view.replaceBoard(from, to);
  board.view.changeCardPositionFromBoard(from, to, 0);
  EXPECT_EQ(source->getCards(), from->cards);
  EXPECT_EQ(target->getCards().value(0), card);
  EXPECT_EQ(source->tableView()->numberOfRowsShown(), 2 + 2);
  EXPECT_EQ(target->tableView()->numberOfRowsShown(), 3 + 2);

  // A move by menu (to the end) with a drag state that describes another card.
  const CardDataPtr last = to->cards.last();
  to->cards.removeLast();
  board.kanban->board[2]->cards.append(last);
  board.view.replaceBoard(to, board.kanban->board[2]);
  board.view.changeCardPositionFromBoard(to, board.kanban->board[2], -1);
  EXPECT_EQ(target->tableView()->numberOfRowsShown(), 2 + 2);
  EXPECT_EQ(board.view.columnAt(2)->getCards().last(), last);
}

// Over a list's footer ("Create Card", all an empty list shows below its header) a card goes
// after the last card; over its header, before the first. The drop reaches the list through the
// widgets under the pointer, as Qt hands it on.
TEST(BoardHomeViewDragTest, ACardDroppedOnAListsFooterOrHeaderGoesLastOrFirst) {
  Board board;
  ASSERT_TRUE(board.ready());
  struct Case {
    const char* place;
    bool header;
  };
  for (const Case& c : {Case{"footer", false}, Case{"header", true}}) {
    SCOPED_TRACE(c.place);
    board.owner.events.clear();
    board.dragCardRow(0, 1);
    ASSERT_TRUE(board.dragged);
    BoardCell* target = board.view.columnAt(1);
    QWidget* part = c.header ? target->boardHeader() : static_cast<QWidget*>(target->boardFooter());
    EXPECT_TRUE(Board::dropOn(part, part->rect().center(), board.dragged.get()));
    const auto moves = board.owner.of(BoardHomeViewEventType::MoveCard);
    ASSERT_EQ(moves.size(), 1u);
    const auto& move = std::get<BoardHomeCardMoveRequest>(moves[0].para1);
    EXPECT_EQ(move.card, board.kanban->board[0]->cards[0]);
    EXPECT_EQ(move.toBoard, board.kanban->board[1]);
    EXPECT_EQ(move.toIndex, c.header ? 0 : board.kanban->board[1]->cards.size());
  }
}
