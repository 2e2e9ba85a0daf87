// The kanban window model's loading side against the emulator: the kanban and the first page of
// every list, the paging cursor over full and short pages, pages refused while one is in flight
// or for an earlier load, reloads of a list and a card (one asked while a page is in flight runs
// after it), the read mark, the search filters, and replies that arrive after the model is gone.
#include "BoardHomeModelFixture.h"

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"

namespace boardhometest {
namespace {

QJsonObject card(int board, const QString& title, std::optional<double> position = std::nullopt) {
  QJsonObject c{{"board", board}, {"title", title}};
  if (position) c.insert("position", *position);
  return c;
}

// A card page of the service: `length` cards with ids from `firstId`, each at its index + 0.75.
QJsonObject page(int length, qint64 firstId, qint64 count) {
  QJsonArray cards;
  for (int i = 0; i < length; ++i) {
    cards.append(QJsonObject{
        {"cardId", firstId + i}, {"title", QStringLiteral("c%1").arg(firstId + i)}, {"position", i + 0.75}});
  }
  return QJsonObject{{"status", 1}, {"cards", cards}, {"count", count}};
}

TEST_F(BoardHomeModelTest, LoadsTheKanbanThenTheFirstPageOfEveryList) {
  seed("900", {"Todo", "Done"}, {card(0, "a", 10), card(0, "b", 1234.75)});
  load("900");
  settle();

  ASSERT_FALSE(recorder->events.empty());
  EXPECT_EQ(recorder->events.front().type, BoardHomeModelEventType::KanbanLoaded);
  EXPECT_EQ(std::get<KanbanDataPtr>(recorder->events.front().para1), model->kanban());
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::TagsLoaded), 1);
  QStringList changed = recorder->changedBoards();
  changed.sort();
  EXPECT_EQ(changed, QStringList({"Done", "Todo"}));
  for (const Event& e : recorder->events) EXPECT_TRUE(e.onGuiThread) << static_cast<int>(e.type);

  const BoardDataPtr todo = board(0);
  EXPECT_EQ(titles(todo), QStringList({"a", "b"}));
  EXPECT_EQ(todo->afterPosition, 1234);
  EXPECT_TRUE(todo->loadFinish);
  EXPECT_EQ(todo->searchCardCount, 2);
  EXPECT_EQ(todo->cards.first()->roomId, "900");
  const BoardDataPtr done = board(1);
  EXPECT_TRUE(done->cards.isEmpty());
  EXPECT_EQ(done->afterPosition, 0);
  EXPECT_TRUE(done->loadFinish && done->firstLoaded);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// A full page leaves the list open and asks nothing by itself; the next one goes on after its
// greatest position, skips a card already held, and a page of fewer than 200 ends the list. A
// failed page keeps the cursor and says so.
TEST_F(BoardHomeModelTest, PagesFollowTheCursorUntilAShortPage) {
  seed("901", {"Todo"});
  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"json", page(200, 1000, 250)}});
  load("901");
  settle();
  const BoardDataPtr todo = board(0);
  EXPECT_EQ(todo->cards.size(), 200);
  EXPECT_FALSE(todo->loadFinish);
  EXPECT_EQ(todo->afterPosition, 199);
  EXPECT_EQ(todo->searchCardCount, 250);
  EXPECT_EQ(requests(cardList()).size(), 1);

  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"json", QJsonObject{{"status", 0}}}});
  model->getCardInfoWithBoard(todo);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !todo->isLoading && !errors.isEmpty(); }, 15000));
  EXPECT_EQ(errors, QStringList({"Unknown error (0)"}));
  EXPECT_EQ(todo->afterPosition, 199);
  EXPECT_EQ(todo->cards.size(), 200);

  QJsonObject next = page(2, 1200, 250);
  QJsonArray cards = next.value("cards").toArray();
  cards.append(QJsonObject{{"cardId", 1000}, {"title", "again"}, {"position", 0.75}});
  next.insert("cards", cards);
  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"json", next}});
  model->getCardInfoWithBoard(todo);
  ASSERT_TRUE(testsupport::spinUntil([&] { return todo->loadFinish; }, 15000));
  EXPECT_EQ(todo->cards.size(), 202);
  EXPECT_EQ(todo->cards.first()->title, "c1000");
  const QJsonArray sent = requests(cardList());
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent.at(1).toObject().value("json").toObject().value("afterPosition").toString(), "199");
  EXPECT_EQ(sent.at(2).toObject().value("json").toObject().value("afterPosition").toString(), "199");

  model->getCardInfoWithBoard(todo);
  settle();
  EXPECT_EQ(requests(cardList()).size(), 3) << "a finished list asks nothing";
}

TEST_F(BoardHomeModelTest, NoSecondPageWhileOneIsInFlightNorForAnEarlierLoad) {
  seed("902", {"Todo"}, {card(0, "a")});
  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"hold", "page"}});
  model->roomId = "902";
  model->getKanbanInfoWithRoomId("902");
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "page"}}).toInt() == 1; }));
  const BoardDataPtr todo = board(0);
  EXPECT_TRUE(todo->isLoading);
  model->getCardInfoWithBoard(todo);
  model->reloadBoard(todo);
  EXPECT_EQ(requests(cardList()).size(), 1) << "nothing more is asked while the page is in flight";
  emulator->control("release", {{"name", "page"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return todo->firstLoaded; }, 15000));
  settle();
  // The reload asked meanwhile runs once the page answered: the list is read again from its start.
  const QJsonArray sent = requests(cardList());
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent.at(1).toObject().value("json").toObject().value("afterPosition").toString(), "0");
  EXPECT_EQ(titles(todo), QStringList({"a"}));

  load("902");
  settle();
  const int asked = requests(cardList()).size();
  todo->loadFinish = false;
  model->getCardInfoWithBoard(todo);
  model->reloadBoard(todo);
  settle();
  EXPECT_NE(board(0), todo);
  EXPECT_EQ(requests(cardList()).size(), asked) << "a list of an earlier load is not paged";
}

// A list reloaded for a change (a card added by someone) while a page read before that change is
// still on its way: once the old page answered, the list is read again and shows the new card.
TEST_F(BoardHomeModelTest, AReloadAskedWhileAnOlderPageIsInFlightIsNotLost) {
  const QJsonObject ids = seed("908", {"Todo"}, {card(0, "a", 10)});
  load("908");
  settle();
  const BoardDataPtr todo = board(0);
  const qint64 cardA = ids.value("cardIds").toArray().at(0).toInteger();
  const QJsonObject stale{{"status", 1},
                          {"cards", QJsonArray{QJsonObject{{"cardId", cardA}, {"title", "a"}, {"position", 10}}}},
                          {"count", 1}};
  emulator->control("respond",
                    {{"method", "POST"}, {"path", cardList()}, {"hold", "stale"}, {"status", 200}, {"json", stale}});
  model->reloadBoard(todo);
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "stale"}}).toInt() == 1; }));

  api::BoardCalls::CardCreateFields fields;
  fields.userId = aliceId;
  fields.userName = "alice";
  fields.token = tokenOf("alice");
  fields.kanbanId = ids.value("kanbanId").toInteger();
  fields.boardId = *todo->boardId;
  fields.title = "b";
  const apitest::CallResult created =
      run([&](api::DataCompletion done) { api::BoardCalls::instance().board_createCardWithUserID(fields, done); });
  ASSERT_FALSE(created.error);
  model->reloadBoard(todo);

  emulator->control("release", {{"name", "stale"}});
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return titles(todo) == QStringList({"a", "b"}) && !todo->isLoading;
      },
      15000))
      << titles(todo).join(", ").toStdString();
  settle();
  EXPECT_EQ(titles(todo), QStringList({"a", "b"}));
}

TEST_F(BoardHomeModelTest, ReloadsOneListAndOneCard) {
  const QJsonObject ids = seed("903", {"Todo"}, {card(0, "a"), card(0, "b")});
  load("903");
  settle();
  const BoardDataPtr todo = board(0);
  recorder->events.clear();
  model->reloadBoardWithBoardId(todo->boardId);
  EXPECT_TRUE(todo->cards.isEmpty()) << "the list's cards are dropped at once";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !todo->isLoading; }, 15000));
  EXPECT_EQ(titles(todo), QStringList({"a", "b"}));
  EXPECT_EQ(recorder->changedBoards(), QStringList({"Todo"}));

  const qint64 cardId = ids.value("cardIds").toArray().at(1).toInteger();
  loadings.clear();
  model->reloadCardWithCardId(cardId);
  ASSERT_TRUE(testsupport::spinUntil([&] { return loadings.size() == 2; }, 15000));
  EXPECT_EQ(loadings, QList<bool>({true, false}));
  ASSERT_EQ(recorder->count(BoardHomeModelEventType::CardReloaded), 1);
  const Event& reloaded = recorder->events.back();
  EXPECT_EQ(std::get<QJsonObject>(reloaded.para1).value("title").toString(), "b");

  refuseNext("GET /card/detail", 5);
  loadings.clear();
  model->reloadCardWithCardId(cardId);
  ASSERT_TRUE(testsupport::spinUntil([&] { return loadings.size() == 2; }, 15000));
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::CardReloaded), 1);
  EXPECT_EQ(errors, QStringList({"Unknown error (5)"}));
}

// Unread log entries mark the kanban read on loading (and the my-kanbans page hears of it); a
// kanban whose log was read is not marked.
TEST_F(BoardHomeModelTest, MarksTheKanbanReadOnlyWithUnreadLogEntries) {
  const QJsonObject ids = seed("904", {"Todo"});
  const auto reloads = observe(foundation::kReloadMeKanbanNotification);
  load("904");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reloads->isEmpty(); }, 15000));
  EXPECT_TRUE(reloads->first().second);
  QJsonArray reads = requests(kanbanPath("/read"));
  ASSERT_EQ(reads.size(), 1);
  EXPECT_EQ(reads.at(0).toObject().value("json").toObject().value("readType").toInt(), 0);

  const apitest::CallResult logRead = run([&](api::DataCompletion done) {
    api::BoardCalls::instance().board_setKanbanReadWithUserID(aliceId, "alice", tokenOf("alice"),
                                                              ids.value("kanbanId").toInteger(), 1, done);
  });
  ASSERT_FALSE(logRead.error);
  load("904");
  settle();
  EXPECT_EQ(requests(kanbanPath("/read")).size(), 2) << "only the log read of this test was added";
}

TEST_F(BoardHomeModelTest, FiltersSendTheFirstWordAndEmptyFiltersClearTheLists) {
  seed("905", {"Todo", "Done"}, {card(0, "alpha one"), card(0, "beta two"), card(1, "alpha three")});
  load("905");
  settle();
  model->startSearch();
  EXPECT_TRUE(model->searching());
  model->setFilter(QStringList({"alpha", "beta"}), {}, {}, "OR");
  settle();
  EXPECT_EQ(titles(board(0)), QStringList({"alpha one"}));
  EXPECT_EQ(titles(board(1)), QStringList({"alpha three"}));
  const QJsonObject sent = requests(cardList()).last().toObject().value("json").toObject();
  EXPECT_EQ(sent.value("filterTitle").toString(), "alpha");
  EXPECT_EQ(sent.value("filterMode").toString(), "OR");
  EXPECT_FALSE(sent.contains("filterTagIds"));

  // People go to the service by user id, which it matches assignees by.
  auto bob = std::make_shared<Contact>();
  bob->accountName = QStringLiteral("bob");
  bob->userId = 4242;
  model->setFilter(std::nullopt, {}, {bob}, "AND");
  settle();
  const QJsonObject byPerson = requests(cardList()).last().toObject().value("json").toObject();
  EXPECT_EQ(byPerson.value("filterDelegates").toArray(), QJsonArray({4242}));

  const int asked = requests(cardList()).size();
  recorder->events.clear();
  model->setFilter(QStringList(), {}, {}, "AND");
  EXPECT_EQ(recorder->changedBoards(), QStringList({"Todo", "Done"})) << "sent at once";
  EXPECT_TRUE(board(0)->cards.isEmpty() && board(1)->cards.isEmpty());
  settle();
  EXPECT_EQ(requests(cardList()).size(), asked);

  model->endSearch();
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorder->count(BoardHomeModelEventType::KanbanLoaded) == 1; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return board(0)->firstLoaded && board(1)->firstLoaded; }, 15000));
  EXPECT_FALSE(model->searching());
  EXPECT_FALSE(model->filterTitles());
  EXPECT_EQ(titles(board(0)), QStringList({"alpha one", "beta two"}));
}

TEST_F(BoardHomeModelTest, RefusedLabelsAreShown) {
  seed("906", {"Todo"});
  refuseNext("GET /tag", 3);
  load("906");
  settle();
  EXPECT_EQ(recorder->count(BoardHomeModelEventType::TagsLoaded), 0);
  EXPECT_EQ(errors, QStringList({"Unknown error (3)"}));
}

TEST_F(BoardHomeModelTest, RepliesAfterTheModelIsGoneAreDropped) {
  seed("907", {"Todo"}, {card(0, "a")});
  emulator->control("respond", {{"method", "POST"}, {"path", cardList()}, {"hold", "late"}});
  model->getKanbanInfoWithRoomId("907");
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "late"}}).toInt() == 1; }));
  const BoardDataPtr todo = board(0);
  const size_t before = recorder->events.size();
  model.reset();
  emulator->control("release", {{"name", "late"}});
  settle();
  EXPECT_EQ(recorder->events.size(), before);
  EXPECT_TRUE(todo->cards.isEmpty());
}

}  // namespace
}  // namespace boardhometest
