// The list column: rows and heights, the paging trigger, clicks, drags and drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "BoardCellTestSupport.h"
#include "TestSupport.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/CardCell.h"

using namespace columntest;

namespace {

// Adds up the exact card heights without rounding. The table rounds each row up to a whole pixel,
// so this sum is never more than the rows really take and serves as a lower bound.
double measured(const QList<CardDataPtr>& cards, double width, bool small) {
  double sum = 0;
  for (const auto& card : cards) sum += CardCell::calculateCellHeightWithCard(*card, width, small);
  return sum;
}

// Each step is an angle of -120, one usual wheel notch downwards, with no pixel delta. The events
// go straight to the viewport and are handled before sendEvent returns, so the scroll position can
// be read right after the call.
void wheelDown(QWidget* viewport, const QPoint& at, int steps) {
  for (int i = 0; i < steps; ++i) {
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }
}

}  // namespace

TEST(BoardCellTest, RowsHeightsAndColumnHeightRule) {
  const auto cards = fixtureCards();
  ASSERT_EQ(cards.size(), 12);
  BoardCell column;
  column.resize(315, 700);
  auto board = list(7, QStringLiteral("Doing"), cards);
  column.setupWithBoard(board, 1, 315, 700, false);

  // The 12 cards are framed by a blank row under the header and a blank footer row, which makes
  // 14. Table row r therefore shows card r - 1, an offset that holds in all the tests here.
  EXPECT_EQ(column.tableView()->numberOfRowsShown(), 14);
  EXPECT_EQ(column.heightOfRow(0), column.headerHeight());
  EXPECT_EQ(column.heightOfRow(13), BoardCell::kBlankFooterRowHeight);
  for (int row = 1; row <= 12; ++row) {
    const double expected = CardCell::calculateCellHeightWithCard(*cards[row - 1], 315, false);
    // The row height is the measured height rounded up to a whole pixel, while the card caches the
    // unrounded value in normalHeight.
    EXPECT_EQ(column.heightOfRow(row), int(std::ceil(expected)));
    EXPECT_DOUBLE_EQ(*cards[row - 1]->normalHeight, expected);
  }
  // Stamped with the list when shown.
  column.tableView()->cellForRow(1);
  EXPECT_EQ(cards[0]->boardTitle, QStringLiteral("Doing"));

  // A long list is capped at the view's height - 20, with quick creation at - 74.
  ASSERT_GT(124 + measured(cards, 315, false), 680);
  EXPECT_EQ(column.tableHeight(), 680);
  EXPECT_EQ(column.backgroundHeight(), 680);
  column.setQuickCreateCardShow(true);
  // The table gives up exactly the 54 of the quick creation area: 626 + 54 = 680. That is why the
  // background keeps its height.
  EXPECT_EQ(column.tableHeight(), 626);
  EXPECT_EQ(column.backgroundHeight(), 680);

  // An empty list: two rows and the fixed 124, plus 54 with quick creation open.
  column.setupWithBoard(list(8, QStringLiteral("Empty"), {}), 1, 315, 700, false);
  EXPECT_EQ(column.tableView()->numberOfRowsShown(), 2);
  EXPECT_EQ(column.tableHeight(), 124);
  // Quick creation is still open from the step before, as setting up another list does not close
  // it: 124 + 54 = 178.
  EXPECT_EQ(column.backgroundHeight(), 178);
  // A list whose first page has not arrived shows none of its cards.
  auto loading = list(9, QStringLiteral("Later"), cards.mid(0, 2));
  // The list object does hold two cards; the flag alone makes the column treat it as having none.
  loading->firstLoaded = false;
  column.setupWithBoard(loading, 1, 315, 700, false);
  EXPECT_TRUE(column.getCards().isEmpty());

  // Switching style measures again and keeps both cached heights.
  column.setupWithBoard(board, 1, 189, 700, true);
  // Asking for the row's height makes sure that the first card has been measured in the small
  // style before its cached value is read.
  column.heightOfRow(1);
  ASSERT_TRUE(cards[0]->smallHeight.has_value());
  EXPECT_DOUBLE_EQ(*cards[0]->smallHeight, CardCell::calculateCellHeightWithCard(*cards[0], 189, true));
  EXPECT_TRUE(cards[0]->normalHeight.has_value());
  // The two styles have separate caches. With a shared one, switching the style would bring back a
  // height measured for the other width.
  EXPECT_NE(*cards[0]->smallHeight, *cards[0]->normalHeight);
}

TEST(BoardCellTest, PagingAsksOnlyWhenScrolledToTheBottom) {
  const auto cards = fixtureCards();
  BoardCell column;
  column.resize(315, 500);
  auto board = list(7, QStringLiteral("Doing"), cards);
  int asked = 0;
  column.scrollToBottom = [&](const BoardDataPtr& list) {
    EXPECT_EQ(list, board);
    ++asked;
  };
  column.setupWithBoard(board, 1, 315, 500, false);
  column.show();
  QWidget* viewport = column.tableView()->viewport();
  // The scroll bar has no range until the rows are laid out, and a wheel turn before that would
  // move nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return column.tableView()->verticalScrollBar()->maximum() > 0; }));
  const QPoint at(150, 200);
  // At the top, a turn upwards moves nothing and asks nothing.
  QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_EQ(asked, 0);
  // At a height of 500 the twelve cards are far longer than the view, so a single step scrolls
  // without reaching the end.
  wheelDown(viewport, at, 1);
  EXPECT_GT(column.tableView()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(asked, 0);  // scrolled but not at the end
  QScrollBar* bar = column.tableView()->verticalScrollBar();
  // One step is sent per evaluation of the condition, which turns true as soon as the bar reaches
  // its maximum. The single request counted below thus belongs to the arrival at the end.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    wheelDown(viewport, at, 1);
    return bar->value() == bar->maximum();
  }));
  EXPECT_EQ(asked, 1);
  // Back to the top asks nothing more.
  bar->setValue(0);
  EXPECT_EQ(asked, 1);
}

TEST(BoardCellTest, ClicksOpenCardsAndRightClicksFollowTheEditRight) {
  const auto cards = fixtureCards(3);
  BoardCell column;
  column.resize(315, 700);
  auto board = list(7, QStringLiteral("Doing"), cards);
  QList<CardDataPtr> opened;
  column.selectCard = [&](const CardDataPtr& card) { opened << card; };
  column.setupWithBoard(board, 1, 315, 700, false);
  column.show();
  QWidget* viewport = column.tableView()->viewport();
  // Row 2 is the second card, cards[1], because row 0 is the blank one under the header. With
  // three cards the blank footer row is row 4.
  const QRect second = column.tableView()->rowRect(2);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second.center());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], cards[1]);
  // The blank rows open nothing.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, column.tableView()->rowRect(4).center());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, column.tableView()->rowRect(0).center());
  EXPECT_EQ(opened.size(), 1);

  // A right click shows the card menu only to those who may edit.
  column.kanbanCanEdit = false;
  QTest::mouseClick(viewport, Qt::RightButton, {}, second.center());
  // Events still waiting are handled first, so a menu whose opening was only queued would be seen
  // by the next check.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  column.kanbanCanEdit = true;
  QTest::mouseClick(viewport, Qt::RightButton, {}, second.center());
  // The menu need not be open when the click returns, so the test waits for the popup instead of
  // reading it at once.
  ASSERT_TRUE(testsupport::spinUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().size(), 4);
  // An open popup would remain the active one and be found by later checks for a popup.
  menu->close();
}

TEST(BoardCellTest, DragsStartOnCardRowsAndDropsGiveInsertionIndexes) {
  const auto cards = fixtureCards(3);
  BoardCell column;
  column.resize(315, 700);
  auto board = list(7, QStringLiteral("Doing"), cards);
  QList<std::pair<CardDataPtr, int>> dragged;
  QList<int> dropped;
  // The block gets the table row and not the card's index: for cards[1] it is 2.
  column.dragCard = [&](const CardDataPtr& card, int row) { dragged << std::make_pair(card, row); };
  QList<BoardDataPtr> droppedOn;
  column.dropCard = [&](const BoardDataPtr& list, int index) {
    droppedOn << list;
    dropped << index;
  };
  column.setupWithBoard(board, 1, 315, 700, false);
  column.show();
  BoardCellTable* table = column.tableView();
  // Rows 0 and 4 are the blank rows around the three cards. They carry no card, so no drag starts
  // and the block is not called.
  EXPECT_FALSE(table->dragRow(0));
  EXPECT_FALSE(table->dragRow(4));
  EXPECT_TRUE(table->dragRow(2));
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0].first, cards[1]);
  EXPECT_EQ(dragged[0].second, 2);

  // Table rows to indexes: above the first card 0, below the last n.
  struct Case {
    int row;
    int index;
  };
  // The index is the row less one, kept between 0 and the number of cards. Row 0 would give -1 and
  // becomes 0; row 5 would give 4 and becomes 3.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 3}})
    EXPECT_EQ(column.dropIndexForRow(c.row), c.index) << c.row;

  // Real drops: on the upper half of the second card before it, on its lower half after it.
  QMimeData mime;
  mime.setData(kanbancolumn::kCardDragType, QByteArray("2"));
  auto dropAt = [&](const QPoint& point) {
    // The enter event comes before the drop, as in a real drag, and has to be accepted for the
    // card's mime type. Sending both directly avoids a real drag with its own event loop.
    QDragEnterEvent enter(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
  };
  const QRect second = table->rowRect(2);
  // Two pixels below the top edge lies in the upper half, so the drop counts as row 2 and gives
  // index 1. Near the bottom edge it counts as the following row and gives 2.
  dropAt(QPoint(second.center().x(), second.top() + 2));
  dropAt(QPoint(second.center().x(), second.bottom() - 2));
  EXPECT_EQ(dropped, (QList<int>{1, 2}));
  EXPECT_EQ(droppedOn, (QList<BoardDataPtr>{board, board}));
  // An empty list takes the card at 0.
  column.setupWithBoard(list(8, QStringLiteral("Empty"), {}), 1, 315, 700, false);
  dropAt(QPoint(100, 100));
  EXPECT_EQ(dropped.back(), 0);

  // A press on the header starts moving the list.
  int listDragged = 0;
  column.boardDragged = [&](const BoardDataPtr&) { ++listDragged; };
  // The offset (5, 5) keeps the press near the header's corner, on the band itself. The release
  // follows so that no button is left pressed; the pair counts as one start.
  QTest::mousePress(column.boardHeader(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(column.boardHeader(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(listDragged, 1);
}

TEST(BoardCellTest, ReloadCardCellReplacesOnlyThatCard) {
  const auto cards = fixtureCards(3);
  BoardCell column;
  column.resize(315, 700);
  auto board = list(7, QStringLiteral("Doing"), cards);
  column.setupWithBoard(board, 1, 315, 700, false);
  const int before = column.tableHeight();
  // The id 1001 is that of cards[1], and it decides which card is replaced. The title is repeated
  // eight times so that it needs more lines and the table has to grow.
  QJsonObject longer{{"cardId", 1001}, {"title", QString(QStringLiteral("A much longer title ")).repeated(8)}};
  // The card is built on another thread, and get() waits for it, so the column receives a finished
  // object on the test's own thread.
  auto fresh = std::async(std::launch::async, [longer] { return CardData::initWithData(longer); }).get();
  column.reloadCardCell(fresh);
  // The new card object takes the old one's place in the list's own cards, so everyone who holds
  // this list sees it.
  EXPECT_EQ(board->cards[1], fresh);
  EXPECT_GT(column.tableHeight(), before);
  auto stranger = std::make_shared<CardData>();
  stranger->cardId = 5;
  // No card of the list has the id 5. The call then changes nothing; in particular it does not
  // append the unknown card.
  column.reloadCardCell(stranger);
  EXPECT_EQ(board->cards.size(), 3);
  EXPECT_EQ(board->cards[0], cards[0]);
  // The header shows the list's card count.
  EXPECT_EQ(column.cardCountText(), QStringLiteral("3"));
}
