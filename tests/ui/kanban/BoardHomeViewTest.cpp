// The board view filled from fixture records: the columns it builds and virtualises, the
// toolbar's rules by user type, the list items' requests, list moves on screen and backgrounds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <QLabel>
#include <QLineEdit>
#include "BoardHomeViewTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCreateCell.h"

using namespace boardviewtest;

namespace {
// Builds board views over fixture kanbans and checks which column widgets exist, what their
// controls show and which requests reach the recording owner. Only lists in or near the viewport
// have a widget, so columnAt can return null and callers have to allow for it. The edit right
// arrives from a worker after setup, which is why some tests run the event loop before they use
// the creation controls. The records are held by shared pointers, so a test can change a kanban
// and pass it to setupWithKanbanData again.
QStringList shownTitles(const BoardHomeView& view) {
  QStringList titles;
  // The index equal to boards().size() is the creation item's place. It has no column, and like a
  // list that is not live it adds no title.
  for (int i = 0; i <= int(view.boards().size()); ++i)
    if (BoardCell* cell = view.columnAt(i)) titles << cell->board()->title;
  return titles;
}

// Sends a wheel event with a horizontal angle and no pixel delta. Qt counts 120 as one notch, so
// -720 is six notches towards the end of the row and 720 six back. sendEvent delivers at once, so
// the scroll bar can be read right after the call.
void turnWheel(QWidget* target, int angleX) {
  const QPoint at(target->width() / 2, 10);
  QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(angleX, 0), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}
}  // namespace

TEST(BoardHomeViewTest, FillsColumnsFromTheKanbanAndAsksPagesOfUnloadedLists) {
  Owner owner;
  BoardHomeView view;
  view.delegate = &owner;
  view.resize(1500, 700);
  view.show();
  const KanbanDataPtr kanban = fixtureKanban();
  view.setupWithKanbanData(kanban);

  EXPECT_EQ(view.boards(), kanban->board);
  EXPECT_EQ(shownTitles(view), (QStringList{"To do", "Doing", "Waiting for review and sign-off", "Done"}));
  ASSERT_NE(view.columnAt(0), nullptr);
  EXPECT_EQ(view.columnAt(0)->getCards().size(), 3);
  EXPECT_EQ(view.columnAt(0)->size(), view.itemSize());
  EXPECT_EQ(view.itemSize(), QSize(315, view.collectionView()->height() - 14));
  ASSERT_NE(view.createCell(), nullptr);
  // itemRect gives places along the whole row, so the scroll position is subtracted to get the
  // place in the viewport. Index 4 follows the four lists, 0 to 3.
  EXPECT_EQ(view.createCell()->geometry().left(), view.itemRect(4).left() - view.horizontalScrollBar()->value());
  // Only the list that never asked for cards asks for its first page.
  const auto pages = owner.of(BoardHomeViewEventType::LoadCards);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(std::get<BoardDataPtr>(pages[0].para1), kanban->board[3]);
  // Unseen activity shows the red dot; the edit right arrives from its worker.
  EXPECT_TRUE(view.activityLogRedDotView()->isVisibleTo(&view));
  // The right has to land in two places, the view and the column's own copy, so the wait asks for
  // both.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.kanbanCanEdit() && view.columnAt(0)->kanbanCanEdit; }));

  // A kanban without lists shows only the creation item.
  auto empty = std::make_shared<KanbanData>(*kanban);
  // The copied record has its own list container, so clearing it leaves the first kanban's lists
  // as they were.
  empty->board.clear();
  view.setupWithKanbanData(empty);
  EXPECT_TRUE(view.liveColumns().isEmpty());
  EXPECT_NE(view.createCell(), nullptr);
  // With no list before it the creation item takes place 0, which starts right after the section
  // inset.
  EXPECT_EQ(view.createCell()->geometry().left(), BoardHomeView::kSectionInset);
}

TEST(BoardHomeViewTest, ToolbarFollowsTheUserTypeAndSendsItsRequests) {
  struct Case {
    int userType;
    bool share;
    bool leave;
  };
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, true}, Case{0, false, false}}) {
    BoardHomeView view;
    view.resize(1200, 700);
    view.setupWithKanbanData(fixtureKanban(c.userType));
    // This view is never shown, so isVisible would be false for every button. isVisibleTo asks
    // instead whether the button would appear once the view does.
    EXPECT_EQ(view.shareKanbanButton()->isVisibleTo(&view), c.share) << c.userType;
    EXPECT_EQ(view.leaveKanbanButton()->isVisibleTo(&view), c.leave) << c.userType;
    for (BoardCursorButton* always : {view.searchButton(), view.archiveCardListButton(), view.kanbanBGButton(),
                                      view.activityLogButton(), view.favoriteButton()})
      EXPECT_TRUE(always->isVisibleTo(&view)) << c.userType;
  }

  Owner owner;
  BoardHomeView view;
  view.delegate = &owner;
  view.resize(1200, 700);
  view.show();
  // Type 1 is needed here because the share button clicked below is hidden for the other types.
  view.setupWithKanbanData(fixtureKanban(1));
  owner.events.clear();
  struct Click {
    BoardCursorButton* button;
    BoardHomeViewEventType type;
  };
  for (const Click& click : {Click{view.archiveCardListButton(), BoardHomeViewEventType::ShowArchivedCards},
                             Click{view.shareKanbanButton(), BoardHomeViewEventType::ShareKanban},
                             Click{view.activityLogButton(), BoardHomeViewEventType::ShowActivity},
                             Click{view.kanbanBGButton(), BoardHomeViewEventType::ChangeBackground},
                             Click{view.favoriteButton(), BoardHomeViewEventType::ToggleFavorite}}) {
    owner.events.clear();
    QTest::mouseClick(click.button, Qt::LeftButton);
    ASSERT_EQ(owner.events.size(), 1u) << int(click.type);
    EXPECT_EQ(owner.events[0].type, click.type);
  }
  // The favourite mark changes only when the owner says so.
  EXPECT_EQ(view.favoriteImageName(), QStringLiteral("icon_kanban_favorite"));
  view.changeFavorite(true);
  // The call also writes to the kanban record, so data, icon and tooltip change together.
  EXPECT_TRUE(view.kanban()->favorite);
  EXPECT_EQ(view.favoriteImageName(), QStringLiteral("icon_kanban_favorite_filled"));
  EXPECT_EQ(view.favoriteButton()->toolTip(), QStringLiteral("Remove From Favorite"));
  EXPECT_FALSE(view.invisibleView()->isVisible());
}

TEST(BoardHomeViewTest, OnlyTheVisibleColumnsAreLiveWhileWheelTurnsScrollTheRow) {
  Owner owner;
  BoardHomeView view;
  view.delegate = &owner;
  view.resize(1000, 700);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const KanbanDataPtr kanban = bigKanban(50, 20);
  view.setupWithKanbanData(kanban);

  const int stride = view.itemSize().width() + BoardHomeView::kItemSpacing;
  // The division counts whole columns, and the 2 allows for one partly shown at each edge. With a
  // width of 1000 and a stride of 325, for example, 1000 / 325 = 3, which gives 5.
  const int visible = view.collectionView()->width() / stride + 2;
  const int limit = visible + 2 * BoardHomeView::kLiveMargin;
  // Until the first paint only the lists on screen are built; the one past the edge follows it.
  const int lastShown = (view.collectionView()->width() - 1 - BoardHomeView::kSectionInset) / stride;
  // lastShown is worked out from the last pixel, width - 1, so a list that starts exactly at the
  // right edge does not count as on screen.
  ASSERT_NE(view.columnAt(lastShown), nullptr);
  EXPECT_EQ(view.columnAt(lastShown + 1), nullptr);
  view.repaint();
  // The column past the edge may come only in a later turn of the event loop, after repaint has
  // returned, so the test waits for it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.columnAt(lastShown + 1) != nullptr; }));
  EXPECT_EQ(view.columnAt(lastShown + 1)->board(), kanban->board[lastShown + 1]);
  EXPECT_EQ(view.columnAt(lastShown + 1)->geometry(), view.itemRect(lastShown + 1));
  // Holds the rules of the recycling in one place, to be run again after each wheel turn: a
  // bounded number of widgets, the right list in each, and no hole in the middle of the viewport.
  auto checkLive = [&] {
    const QList<BoardCell*> live = view.liveColumns();
    EXPECT_LE(live.size(), limit);
    // findChildren also finds cells that are not live at the moment, so one more than the limit is
    // allowed. Without this check, recycling that kept creating cells would pass as long as the
    // live ones stayed few.
    EXPECT_LE(view.findChildren<BoardCell*>().size(), limit + 1);
    // Every live column shows the list of its place, where that place is.
    const int offset = view.horizontalScrollBar()->value();
    // Place 50 belongs to the creation item; columnAt gives null there and the loop moves on.
    for (int i = 0; i <= 50; ++i) {
      BoardCell* cell = view.columnAt(i);
      if (!cell) continue;
      EXPECT_EQ(cell->board(), kanban->board[i]);
      EXPECT_EQ(cell->geometry(), view.itemRect(i).translated(-offset, 0));
    }
    // The columns under the viewport's middle and its edges are live.
    const int middle = view.itemAt(QPoint(offset + view.collectionView()->width() / 2, 100));
    // The middle can fall between two columns, which gives a negative index, or on the creation
    // item at 50; neither has a column to check.
    if (middle >= 0 && middle < 50) {
      EXPECT_NE(view.columnAt(middle), nullptr) << middle;
    }
  };
  checkLive();
  EXPECT_EQ(view.firstLiveIndex(), 0);

  // -1 is no scroll position, so the first pass always runs. If a turn then leaves the bar where
  // it was, the loop ends instead of spinning forever, and the check for the maximum below fails.
  int lastValue = -1;
  while (view.horizontalScrollBar()->value() < view.horizontalScrollBar()->maximum() &&
         view.horizontalScrollBar()->value() != lastValue) {
    lastValue = view.horizontalScrollBar()->value();
    turnWheel(view.collectionView(), -720);
    checkLive();
  }
  EXPECT_EQ(view.horizontalScrollBar()->value(), view.horizontalScrollBar()->maximum());
  EXPECT_NE(view.columnAt(49), nullptr);
  ASSERT_NE(view.createCell(), nullptr);
  EXPECT_EQ(view.columnAt(0), nullptr);
  // Every list was loaded, so scrolling the whole row asked for no page.
  EXPECT_TRUE(owner.of(BoardHomeViewEventType::LoadCards).empty());

  // And back to the start, the columns recycled again.
  for (int i = 0; i < 100 && view.horizontalScrollBar()->value() > 0; ++i) turnWheel(view.collectionView(), 720);
  // The way back is capped at 100 turns, so a bar that is stuck shows up here as a value other
  // than 0.
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.columnAt(0)->board(), kanban->board[0]);
  checkLive();
}

TEST(BoardHomeViewTest, ListMovesShowInTheOrderOfTheMoveRule) {
  struct Case {
    int dragged;
    // Counts places in the order before the move, with the dragged list still in it: the list goes
    // in front of the one now at toIndex. Moving A to 2 puts it before C, giving B, A, C. 3 is the
    // end, 9 is treated like the end, and moving B to its own place 1 changes nothing.
    qint64 toIndex;
    QStringList order;
  };
  // Lists A, B, C (the fixture's first three).
  for (const Case& c : {Case{0, 2, {"B", "A", "C"}}, Case{2, 0, {"C", "A", "B"}}, Case{0, 3, {"B", "C", "A"}},
                        Case{0, 9, {"B", "C", "A"}}, Case{1, 1, {"A", "B", "C"}}}) {
    BoardHomeView view;
    view.resize(1500, 700);
    view.show();
    KanbanDataPtr kanban = fixtureKanban();
    kanban->board = kanban->board.mid(0, 3);
    const QStringList names{"A", "B", "C"};
    for (int i = 0; i < 3; ++i) kanban->board[i]->title = names[i];
    view.setupWithKanbanData(kanban);
    // The move reorders the kanban's own list, so the order is read back from the record. The
    // view's list and the columns from left to right then have to agree with it. No delegate is
    // set, so none of this waits for an owner.
    view.moveBoard(kanban, kanban->board[c.dragged], c.toIndex);
    QStringList order;
    for (const BoardDataPtr& board : kanban->board) order << board->title;
    EXPECT_EQ(order, c.order) << c.dragged << " to " << c.toIndex;
    EXPECT_EQ(view.boards(), kanban->board);
    EXPECT_EQ(shownTitles(view), c.order);
  }
}

TEST(BoardHomeViewTest, ListItemsRequestsFollowTheUserType) {
  Owner owner;
  BoardHomeView view;
  view.delegate = &owner;
  view.resize(1500, 700);
  view.show();
  const KanbanDataPtr kanban = fixtureKanban(3);
  view.setupWithKanbanData(kanban);
  BoardCell* first = view.columnAt(0);
  ASSERT_NE(first, nullptr);
  owner.events.clear();

  // A read-only viewer: a quick card save sends nothing, an expansion sends nothing but ends
  // the quick creation, a rename sends nothing.
  first->setQuickCreateCardShow(true);
  first->quickCreateCardTextView()->setPlainText(QStringLiteral("Send the invoice"));
  first->onSaveButton();
  first->onExpandButton();
  first->editBoard(kanban->board[0], QStringLiteral("Renamed"));
  // The calls go straight to the cell's handlers, past any hidden button, so the requests
  // themselves have to be held back for a viewer.
  EXPECT_TRUE(owner.events.empty());
  EXPECT_TRUE(view.tempQuickTitle().isEmpty());
  EXPECT_EQ(view.quickCreateCardBoardData(), nullptr);

  // A member: the same actions become requests with their lists and texts.
  kanban->userType = 1;
  // The test changed the record directly, so the view is set up again to take in the new type.
  view.setupWithKanbanData(kanban);
  // Setup may give place 0 to another cell, so the pointer is fetched again rather than reused.
  first = view.columnAt(0);
  owner.events.clear();
  first->onExpandButton();
  first->selectCard(kanban->board[0]->cards[1]);
  first->editBoard(kanban->board[0], QStringLiteral("Renamed"));
  first->sortingCards(kanban->board[0], 2);
  first->moveSignleCards(kanban->board[0], kanban->board[2], kanban->board[0]->cards[0]);
  // Five calls make five events in the order of the calls; the indexes below rely on that.
  ASSERT_EQ(owner.events.size(), 5u);
  EXPECT_EQ(owner.events[0].type, BoardHomeViewEventType::NewCardWindow);
  EXPECT_EQ(std::get<QString>(owner.events[0].para2), QString());
  EXPECT_EQ(owner.events[1].type, BoardHomeViewEventType::OpenCard);
  EXPECT_EQ(std::get<CardDataPtr>(owner.events[1].para1), kanban->board[0]->cards[1]);
  EXPECT_EQ(std::get<BoardDataPtr>(owner.events[1].para2), kanban->board[0]);
  EXPECT_EQ(owner.events[2].type, BoardHomeViewEventType::RenameBoard);
  EXPECT_EQ(std::get<QString>(owner.events[2].para2), QStringLiteral("Renamed"));
  EXPECT_EQ(owner.events[3].type, BoardHomeViewEventType::SortCards);
  EXPECT_EQ(std::get<qint64>(owner.events[3].para2), 2);
  EXPECT_EQ(owner.events[4].type, BoardHomeViewEventType::MoveCard);
  const auto& move = std::get<BoardHomeCardMoveRequest>(owner.events[4].para1);
  EXPECT_EQ(move.card, kanban->board[0]->cards[0]);
  EXPECT_EQ(move.fromBoard, kanban->board[0]);
  EXPECT_EQ(move.toBoard, kanban->board[2]);
  // The call names no target place, and the request carries that as -1, since 0 would mean the
  // first place in the list.
  EXPECT_EQ(move.toIndex, -1);

  // Opening the quick box in list B closes it in list A and offers B the text A reported.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.kanbanCanEdit() && view.columnAt(0)->kanbanCanEdit; }));
  first = view.columnAt(0);
  first->btnAddCardPressed();
  first->quickCreateCardTextView()->setPlainText(QStringLiteral("Half typed"));
  EXPECT_EQ(view.quickCreateCardBoardData(), kanban->board[0]);
  BoardCell* second = view.columnAt(1);
  second->btnAddCardPressed();
  EXPECT_EQ(view.quickCreateCardBoardData(), kanban->board[1]);
  EXPECT_FALSE(view.columnAt(0)->quickCreateShown());
  EXPECT_TRUE(view.columnAt(1)->quickCreateShown());
  EXPECT_EQ(view.columnAt(1)->quickCreateCardTextView()->toPlainText(), QStringLiteral("Half typed"));
  // Ending also drops the text the view carries from box to box; otherwise the next list to open
  // its box would be offered it.
  view.endQuickCardCreate();
  EXPECT_FALSE(view.columnAt(1)->quickCreateShown());
  EXPECT_TRUE(view.tempQuickTitle().isEmpty());
}

TEST(BoardHomeViewTest, BackgroundsByNumberAndPictureArePaintedOncePerSize) {
  BoardHomeView view;
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  KanbanDataPtr kanban = fixtureKanban();
  kanban->background = 0;
  view.setupWithKanbanData(kanban);
  EXPECT_TRUE(view.backgroundImage().isNull());
  kanban->background = 3;
  view.setupWithKanbanData(kanban);
  EXPECT_FALSE(view.backgroundImage().isNull());
  view.setupBackground(qint64(21));  // outside the table: nothing changes
  EXPECT_FALSE(view.backgroundImage().isNull());
  view.setupBackground(qint64(0));  // the default wallpaper: the plain look
  EXPECT_TRUE(view.backgroundImage().isNull());
  // The counts below need a picture: with the plain look there would be nothing to scale.
  view.setupBackground(qint64(7));
  EXPECT_FALSE(view.backgroundImage().isNull());

  view.repaint();
  // Earlier paints may already have scaled something, so the number reached here is the base and
  // only the difference from it counts.
  const int scaled = view.backgroundScaleCount();
  EXPECT_GE(scaled, 1);
  view.repaint();
  QCoreApplication::processEvents();
  view.repaint();
  // Two more repaints at the same size, with pending events handled in between, have to reuse the
  // scaled picture. A new size then costs exactly one more scaling.
  EXPECT_EQ(view.backgroundScaleCount(), scaled);
  view.resize(1000, 650);
  view.repaint();
  EXPECT_EQ(view.backgroundScaleCount(), scaled + 1);

  // A cover picture: nothing until its bytes arrive, then the picture.
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  BoardHomeView::CoverFetch saved = BoardHomeView::coverFetch();
  // Holding the callback back lets the test look at the view between the request and the arrival
  // of the bytes.
  std::function<void(const std::optional<QByteArray>&)> pending;
  QString asked;
  BoardHomeView::coverFetch() = [&](const QString& key, std::function<void(const std::optional<QByteArray>&)> done) {
    asked = key;
    pending = std::move(done);
  };
  kanban->coverObject = QStringLiteral("kanban/cover/501.png");
  // A usable number is set beside the cover to show which one wins: the image stays null while the
  // bytes are pending, instead of showing background 5 in the meantime.
  kanban->background = 5;
  view.setupWithKanbanData(kanban);
  EXPECT_EQ(asked, kanban->coverObject);
  EXPECT_TRUE(view.backgroundImage().isNull());
  ASSERT_TRUE(pending);
  pending(png);
  // The picture need not be ready when the callback returns, so the test waits for it. It is kept
  // at its own 40 by 30, not at the size of the view.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.backgroundImage().isNull(); }));
  EXPECT_EQ(view.backgroundImage().size(), QSize(40, 30));
  BoardHomeView::coverFetch() = saved;
}

// A viewer is offered neither "Create List" nor "Create Card": the creation item and the lists'
// footers show no button and take no input; a member gets both, and the item closes when told.
TEST(BoardHomeViewTest, TheCreationControlsShowOnlyWithTheEditRight) {
  for (const int userType : {3, 2, 1}) {
    const bool member = userType == 1;
    Owner owner;
    BoardHomeView view;
    view.delegate = &owner;
    view.resize(1500, 700);
    view.show();
    view.setupWithKanbanData(fixtureKanban(userType));
    ASSERT_TRUE(testsupport::drain());  // the edit right's worker has answered
    EXPECT_EQ(view.kanbanCanEdit(), member);
    BoardCreateCell* create = view.createCell();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->addButton()->isVisibleTo(create), member) << userType;
    BoardCell* column = view.columnAt(0);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->boardFooter()->buttonShown(), member) << userType;
    // The footer's button, clicked where it would be: the quick creation opens only for a member.
    QTest::mouseClick(column->boardFooter(), Qt::LeftButton, {}, column->boardFooter()->buttonRect().center());
    EXPECT_EQ(column->quickCreateShown(), member) << userType;
    owner.events.clear();
    // The handler is called directly because a viewer has no button to click; it has to refuse by
    // itself and leave the item closed.
    create->onAddButton();
    EXPECT_EQ(create->editing(), member) << userType;
    // The title is filled in and saved for viewers too, so that a missing request comes from the
    // right and not from an empty title.
    create->boardTextField()->setText(QStringLiteral("Backlog"));
    create->onSaveButton();
    const auto created = owner.of(BoardHomeViewEventType::CreateBoard);
    if (member) {
      ASSERT_EQ(created.size(), 1u);
      EXPECT_EQ(std::get<QString>(created[0].para1), QStringLiteral("Backlog"));
      // Saving sends the request but leaves the item open; only endBoardCreate closes it and
      // empties the field.
      EXPECT_TRUE(create->editing());
      view.endBoardCreate();
      // Fetched again, since closing may replace the item.
      ASSERT_NE(view.createCell(), nullptr);
      EXPECT_FALSE(view.createCell()->editing());
      EXPECT_TRUE(view.createCell()->boardTextField()->text().isEmpty());
    } else {
      EXPECT_TRUE(created.empty());
    }
    // A column made later (scrolled into view) follows the same rule.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // Columns that scrolling brings in, and the right passed to them, may need the event loop, so
    // it is drained before the footer is read.
    ASSERT_TRUE(testsupport::drain());
    if (BoardCell* last = view.columnAt(int(view.boards().size()) - 1)) {
      EXPECT_EQ(last->boardFooter()->buttonShown(), member) << userType;
    }
  }
}

TEST(BoardHomeViewTest, EachTitleLimitReportAddsItsOwnToast) {
  BoardHomeView view;
  view.resize(1200, 700);
  view.show();
  view.setupWithKanbanData(fixtureKanban());
  BoardCell* first = view.columnAt(0);
  ASSERT_NE(first, nullptr);
  first->startEditBoardName();
  first->boardNameTextView()->setPlainText(QString(31, QLatin1Char('a')));
  // The second text is over the limit as well and reports again. That report makes a toast of its
  // own instead of reusing the one still there.
  first->boardNameTextView()->setPlainText(QString(35, QLatin1Char('b')));
  const QList<ToastTipView*> toasts = view.findChildren<ToastTipView*>();
  ASSERT_EQ(toasts.size(), 2);
  for (ToastTipView* toast : toasts) {
    EXPECT_EQ(toast->notifyLabel()->text(), QStringLiteral("The word limit has been reached"));
    // Centred, (1200 - 316) / 2 = 442, and 16 above the bottom edge, 700 - 16 - 48 = 636. Both
    // toasts get the same place, so the later one does not move up to make room.
    EXPECT_EQ(toast->geometry(), QRect((1200 - 316) / 2, 700 - 16 - 48, 316, 48));
  }
}
