// The kanban window model's list and card operations against the emulator: lists created,
// renamed, moved, sorted, archived and deleted; card moves within and across lists with the
// positions sent and the model's lists after the service took them (also while a list's page is
// in flight); a refused move rolled back; archiving and quick creation of cards; favourites with
// their notification and the my-kanbans refresh.
#include "BoardHomeModelFixture.h"

#include "core/foundation/NotificationNames.h"

namespace boardhometest {
namespace {

// Runs list and card operations on a seeded kanban and checks the body sent, the lists the model
// then holds, and the events and errors it reported. The cards are seeded at known positions, so
// the position a move sends can be worked out from its neighbours. A card move is announced by
// events at once, but the model's lists change only after the service's answer, so the tests wait
// for that before reading titles(). Refused and held replies place a failure or an overlap at a
// chosen step. A seeded card's "board" is an index into the list titles, not a board id.
QJsonObject card(int board, const QString& title, double position) {
  return QJsonObject{{"board", board}, {"title", title}, {"position", position}};
}

class BoardHomeModelListsTest : public BoardHomeModelTest {
 protected:
  // The body of the last card-position request.
  QJsonObject lastMove() const {
    // At least one move must have been recorded, since last() needs a non-empty array.
    return requests(kanbanPath("/card/position")).last().toObject().value("json").toObject();
  }
  // Moves a card and waits for the service's answer.
  void move(const CardDataPtr& c, const BoardDataPtr& from, const BoardDataPtr& to, qint64 index) {
    // Earlier moves stay in the log, so the new one is recognised by the count going up.
    const int before = requests(kanbanPath("/card/position")).size();
    model->changeCardPosition(c, from, to, index);
    // This shows only that the request arrived; settle() then waits for the answer and for any
    // pages the model reads because of it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return requests(kanbanPath("/card/position")).size() > before; }));
    settle();
  }
};

TEST_F(BoardHomeModelListsTest, ListsAreCreatedRenamedSortedArchivedAndDeleted) {
  seed("910", {"Todo", "Done"}, {card(0, "b", 20), card(0, "a", 10)});
  load("910");
  settle();

  model->createBoardWithTitle(QString());
  settle();
  // The prefix also covers paths such as /board/title and /board/sort, so this check has to come
  // before the other list operations.
  EXPECT_TRUE(requests(kanbanPath("/board")).isEmpty()) << "an empty title sends nothing";
  model->createBoardWithTitle("Later");
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->kanban()->board.size() == 3; }, 15000));
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::BoardCreated), 1);
  EXPECT_EQ(board(2)->title, "Later");

  std::optional<std::pair<bool, QString>> renamed;
  model->changeBoardName(board(0), "Todo", [&](bool ok, const QString& m) { renamed = {ok, m}; });
  // The completion is not called when the title is unchanged, so there is nothing to spin on, and
  // draining the network is the way to see that nothing came.
  settle();
  EXPECT_FALSE(renamed) << "the same title sends nothing";
  model->changeBoardName(board(0), "Next", [&](bool ok, const QString& m) { renamed = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed.has_value(); }, 15000));
  EXPECT_TRUE(renamed->first);
  EXPECT_EQ(board(0)->title, "Next");
  refuseNext("PUT /board/title", 3);
  // Without the reset the wait below would end at once on the result of the previous rename.
  renamed.reset();
  model->changeBoardName(board(0), "Never", [&](bool ok, const QString& m) { renamed = {ok, m}; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed.has_value(); }, 15000));
  EXPECT_EQ(*renamed, std::make_pair(false, QString("Unknown error (3)")));
  // The refused title never stays in the model: the list keeps the last one the service took.
  EXPECT_EQ(board(0)->title, "Next");

  model->sortCardsInboardWithBoardId(board(0), 2);
  settle();
  EXPECT_EQ(requests(kanbanPath("/board/sort")).last().toObject().value("json").toObject().value("sortBy").toInt(), 2);
  // Sorting neither loses nor doubles the two cards.
  EXPECT_EQ(titles(board(0)).size(), 2);

  model->doBoardArchiveAllCardsWithBoardId(board(0));
  settle();
  EXPECT_TRUE(board(0)->cards.isEmpty());
  // An emptied list counts as fully loaded, so no further page is due for it.
  EXPECT_TRUE(board(0)->loadFinish);

  // The id is copied first, because after the deletion index 1 belongs to the list "Later".
  const qint64 removed = *board(1)->boardId;
  model->deleteBoard(board(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->kanban()->board.size() == 2; }, 15000));
  for (const BoardDataPtr& b : model->kanban()->board) EXPECT_NE(b->boardId, removed);
  settle();
  // The refused rename above reached its completion but not the error alert, so this list is still
  // empty.
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(loadings.count(true), loadings.count(false));
}

// A list move goes to the service first and is shown only once taken; a refusal is shown.
TEST_F(BoardHomeModelListsTest, AListMovesOnceTheServiceTookIt) {
  seed("911", {"One", "Two", "Three"});
  load("911");
  settle();
  // Kept as a pointer, because an index may name another list after a move.
  const BoardDataPtr three = board(2);
  model->changeBoardPosition(three, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorder->count(BoardHomeModelEventType::BoardMoved) == 1; }));
  // Index 1 puts "Three" between "One" and "Two", and a fractional position allows that without
  // giving those two new ones.
  EXPECT_DOUBLE_EQ(
      requests(kanbanPath("/board/position")).last().toObject().value("json").toObject().value("position").toDouble(),
      1.5);
  const auto moved = std::get<BoardHomeBoardMove>(recorder->events.back().para1);
  EXPECT_EQ(moved.board, three);
  EXPECT_EQ(moved.toIndex, 1);
  EXPECT_EQ(moved.kanban, model->kanban());

  refuseNext("PUT /board/position", 3);
  // With three lists, index 3 is one past the last, so a valid request goes out and it is the
  // service that refuses it.
  model->changeBoardPosition(board(0), 3);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  // Still the one event of the first move: the refused one was never announced.
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::BoardMoved), 1);
  EXPECT_EQ(errors, QStringList({"Unknown error (3)"}));
}

TEST_F(BoardHomeModelListsTest, CardMovesSendTheRulesPositionAndTheListsFollow) {
  seed("912", {"Todo", "Done", "Empty"},
       {card(0, "a", 65536), card(0, "b", 131072), card(0, "c", 196608), card(1, "x", 100)});
  load("912");
  settle();
  // The pointers stay valid through the moves, because the model changes the lists' cards in
  // place.
  const BoardDataPtr todo = board(0), done = board(1), empty = board(2);

  // Events 5 and 3 come at once, before the service answers.
  model->changeCardPosition(todo->cards.at(0), todo, todo, 2);
  // There is no spinning before this check, so both events must have been sent from within
  // changeCardPosition itself.
  ASSERT_GE(recorder->events.size(), 2u);
  EXPECT_EQ(recorder->events.at(recorder->events.size() - 2).type, BoardHomeModelEventType::CardMovingBetween);
  const auto shown = std::get<BoardHomeCardMove>(recorder->events.back().para1);
  EXPECT_EQ(shown.fromBoard, todo);
  EXPECT_EQ(shown.toIndex, 2);
  // The index counts places with the card still in its old one: in a, b, c index 2 means before c,
  // which gives b, a, c.
  ASSERT_TRUE(testsupport::spinUntil([&] { return titles(todo) == QStringList({"b", "a", "c"}); }, 15000));
  // Halfway between the new neighbours b and c: (131072 + 196608) / 2 = 163840.
  EXPECT_DOUBLE_EQ(lastMove().value("position").toDouble(), 163840);

  struct Case {
    const char* name;
    BoardDataPtr to;
    qint64 index;
    // Before a first card at 100 half of it is sent, 50; an empty list gets 65535; past the last
    // card -1 is sent instead of a computed position.
    double sent;
    QStringList todoAfter, targetAfter;
  };
  const std::vector<Case> cases = {
      {"before the first card of another list", done, 0, 50, {"a", "c"}, {"b", "x"}},
      {"into an empty list", empty, 0, 65535, {"c"}, {"a"}},
      {"past the last card of another list", done, 2, -1, {}, {"b", "x", "c"}},
  };
  for (const Case& c : cases) {
    const CardDataPtr moving = todo->cards.first();
    move(moving, todo, c.to, c.index);
    EXPECT_DOUBLE_EQ(lastMove().value("position").toDouble(), c.sent) << c.name;
    EXPECT_EQ(lastMove().value("boardId").toInteger(), *c.to->boardId) << c.name;
    EXPECT_EQ(titles(todo), c.todoAfter) << c.name;
    EXPECT_EQ(titles(c.to), c.targetAfter) << c.name;
    // The model moves the same card object over and gives it the target's id.
    EXPECT_EQ(moving->boardId, c.to->boardId) << c.name;
  }

  // To the end: -1, the target paged again from its start, the card held once.
  const int asked = requests(cardList()).size();
  // "Done" holds b, x, c by now, so b is the card that joins a in "Empty".
  move(done->cards.first(), done, empty, -1);
  EXPECT_DOUBLE_EQ(lastMove().value("position").toDouble(), -1);
  EXPECT_GT(requests(cardList()).size(), asked);
  // The pages read again bring b from the service, so b would show twice if the model also kept a
  // copy of its own.
  EXPECT_EQ(titles(empty).count("b"), 1);
  EXPECT_EQ(titles(empty).size(), 2);

  // A card its source list does not hold moves nowhere.
  const size_t events = recorder->events.size();
  const int moves = requests(kanbanPath("/card/position")).size();
  // The card is in "Empty" while "Done" is named as its source. The model stops before its first
  // event, and neither a request nor an error follows.
  model->changeCardPosition(empty->cards.first(), done, todo, 0);
  settle();
  EXPECT_EQ(recorder->events.size(), events);
  EXPECT_EQ(requests(kanbanPath("/card/position")).size(), moves);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// The service takes a move while a page of the target list is in flight (its reload for someone's
// change started after the move was sent): the model reads both lists again rather than put the
// card into a list whose page is still to land, and ends in the service's order.
TEST_F(BoardHomeModelListsTest, AMoveTakenWhileAListPageIsInFlightEndsInTheServicesOrder) {
  seed("916", {"Todo", "Done"}, {card(0, "a", 10), card(1, "x", 100), card(1, "y", 200)});
  load("916");
  settle();
  const BoardDataPtr todo = board(0), done = board(1);
  // True once one request waits under that name: it has reached the emulator, but its reply is
  // held back until "release".
  const auto held = [&](const char* name) { return emulator->control("held", {{"name", name}}).toInt() == 1; };
  emulator->control("respond", {{"method", "PUT"}, {"path", kanbanPath("/card/position")}, {"hold", "move"}});
  model->changeCardPosition(todo->cards.first(), todo, done, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return held("move"); }));
  // Index 1 is between x at 100 and y at 200, so the midpoint 150 is sent.
  EXPECT_DOUBLE_EQ(lastMove().value("position").toDouble(), 150);
  // Set up only after the first pages were loaded, so the page held is the one the reload below
  // asks for.
  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"hold", "page"}});
  model->reloadBoard(done);
  ASSERT_TRUE(testsupport::spinUntil([&] { return held("page"); }));

  emulator->control("release", {{"name", "move"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return titles(todo).isEmpty() && !todo->isLoading; }, 15000));
  emulator->control("release", {{"name", "page"}});
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        // isLoading is part of the condition because the held page is followed by another reading
        // of the list.
        return titles(done) == QStringList({"x", "a", "y"}) && !done->isLoading;
      },
      15000))
      << titles(done).join(", ").toStdString();
  settle();
  // Checked again once all is quiet: a page landing late must not change the order or add the card
  // twice.
  EXPECT_EQ(titles(done), QStringList({"x", "a", "y"}));
  EXPECT_TRUE(titles(todo).isEmpty());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// A refused move is shown, and both lists show again the cards the model holds (the move never
// changed them); a refusal with 504 pages the target list again as well.
TEST_F(BoardHomeModelListsTest, ARefusedMoveIsRolledBack) {
  seed("913", {"Todo", "Done"}, {card(0, "a", 10), card(1, "x", 10)});
  load("913");
  settle();
  const BoardDataPtr todo = board(0), done = board(1);
  struct Case {
    const char* name;
    int status;
    bool repaged;
  };
  for (const Case& c : {Case{"refused", 3, false}, Case{"refused for the list's state", 504, true}}) {
    errors.clear();
    recorder->events.clear();
    // Counted before the move, so that a page read because of the refusal shows as an increase.
    const int pages = requests(cardList()).size();
    refuseNext("PUT /card/position", c.status);
    move(todo->cards.first(), todo, done, 0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000)) << c.name;
    settle();
    EXPECT_EQ(errors, QStringList({QStringLiteral("Unknown error (%1)").arg(c.status)})) << c.name;
    EXPECT_EQ(titles(todo), QStringList({"a"})) << c.name;
    EXPECT_EQ(titles(done), QStringList({"x"})) << c.name;
    QStringList changed = recorder->changedBoards();
    // Source first, then target. Only the first two entries are compared, because paging the
    // target again after a 504 can report it once more.
    EXPECT_EQ(changed.mid(0, 2), QStringList({"Todo", "Done"})) << c.name;
    EXPECT_EQ(requests(cardList()).size() > pages, c.repaged) << c.name;
  }
}

TEST_F(BoardHomeModelListsTest, CardsAreArchivedMovedTogetherAndCreatedFromATitle) {
  seed("914", {"Todo", "Done"}, {card(0, "a", 10), card(0, "b", 20)});
  load("914");
  settle();
  const BoardDataPtr todo = board(0), done = board(1);
  // The observer must be in place before the card is archived, as it hears only what is posted
  // from then on.
  const auto archived = observe(foundation::kUpdateArchivedCardsNotification);
  recorder->events.clear();
  model->doArchiveCard(todo->cards.first());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !archived->isEmpty(); }, 15000));
  // The notification's object is the kanban's id, not the card's.
  EXPECT_EQ(archived->first().first.toLongLong(), *model->kanban()->kanbanId);
  EXPECT_EQ(titles(todo), QStringList({"b"}));
  // Archiving reports just the list that lost the card.
  EXPECT_EQ(recorder->changedBoards(), QStringList({"Todo"}));

  model->moveAllBoardCard(todo, done);
  settle();
  EXPECT_TRUE(todo->cards.isEmpty());
  EXPECT_EQ(titles(done), QStringList({"b"}));

  model->createCardToServer("quick", todo);
  // Two calls, because the delegate hears true when the creation starts and false when it ends.
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorder->creatingCalls.size() == 2; }, 15000));
  settle();
  EXPECT_EQ(recorder->creatingCalls, QList<bool>({true, false}));
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::QuickCardCreated), 1);
  EXPECT_EQ(titles(todo), QStringList({"quick"}));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(BoardHomeModelListsTest, FavouritesPostTheChangeAndRefreshMyKanbans) {
  seed("915", {"Todo"});
  load("915");
  settle();
  QStringList refreshed;
  // The hook is static, so it outlives the model, and it captures a local by reference. That is
  // why it is set back to empty below, before refreshed goes out of scope.
  BoardHomeModel::setBoardMeRefresh([&](const QString& account) { refreshed << account; });
  const auto changes = observe(foundation::kCardFavouriteChangeNotification);
  model->addKanbanToFavorite();
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes->size() == 1; }, 15000));
  EXPECT_TRUE(model->kanban()->favorite);
  model->deleteKanbanFromFavorite();
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes->size() == 2; }, 15000));
  BoardHomeModel::setBoardMeRefresh({});
  EXPECT_FALSE(model->kanban()->favorite);
  const QVariantMap added = changes->at(0).first.toMap(), removed = changes->at(1).first.toMap();
  EXPECT_EQ(added.value("D_SHOW_KANBAN_ROOM_ID").toString(), "915");
  EXPECT_EQ(added.value("D_SHOW_KANBAN_IS_FAVORITE").toInt(), 1);
  EXPECT_EQ(removed.value("D_SHOW_KANBAN_IS_FAVORITE").toInt(), 0);
  // One refresh for each change, under the account name. There is no further wait, so the second
  // refresh must have run by the time its notification was seen.
  EXPECT_EQ(refreshed, QStringList({"alice", "alice"}));

  // Status 803 has a text of its own, where other refusals here show "Unknown error" with the
  // number.
  refuseNext("POST /favorite", 803);
  model->addKanbanToFavorite();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  EXPECT_EQ(errors, QStringList({"limit exceeded"}));
  // The flag follows the service's answer, so a refused request leaves it false.
  EXPECT_FALSE(model->kanban()->favorite);
}

}  // namespace
}  // namespace boardhometest
