// The card model's loading against the emulator: the kanban with its display title and mention
// list, the card detail with its contacts, list title and room, the member list of the assignee
// chooser, and the states a refused or missing card leaves.
#include "BoardCardModelLoadFixture.h"
#include "GuiThreadDatabaseCalls.h"

namespace cardmodeltest {
namespace {

class LoadTest : public BoardCardModelTest {};

TEST_F(LoadTest, TheDisplayTitleFollowsTheRoomTheKanbanTitleAndTheTitleCache) {
  const qint64 bob = idOf("bob"), carol = idOf("carol");
  storedContact("bob", "Bob B", bob);
  storedContact("carol", "Carol C", carol);
  storedGroup(4242, "Team", {member("bob", bob), member("alice", me())});
  storedGroup(4243, "Team", {member("bob", bob), member("alice", me())});
  cacheTitle("4343", "Cached group");
  cacheTitle("4444", "");
  cacheTitle(pair("alice", "alice"), "Notes to self");
  cacheTitle(pair("bob", "carol"), "Bob and Carol");

  struct Case {
    const char* name;
    QString owner;
    QString roomId;
    QString title;
    QString displayTitle;
    QStringList mentions;
  };
  const std::vector<Case> cases = {
      {"group known, no kanban title: the group's name", "alice", "4242", "", "Team", {"bob", "alice", "carol"}},
      {"group known with a kanban title", "alice", "4243", "Plan", "Plan", {"bob", "alice", "carol"}},
      {"group missing: the title cache", "alice", "4343", "", "Cached group", {"carol"}},
      {"group missing, the cache's title empty", "alice", "4444", "", localizedKanban(), {"carol"}},
      {"one-to-one: the other person's name", "alice", pair("alice", "bob"), "", "Bob B", {"bob", "carol"}},
      {"one-to-one with a kanban title", "alice", pair("bob", "alice"), "Ours", "Ours", {"bob", "carol"}},
      {"one-to-one with oneself: the title cache", "alice", pair("alice", "alice"), "", "Notes to self", {"carol"}},
      // Alice sees it as a viewer; the people are offered, but the room is not hers to name.
      {"one-to-one of two others", "bob", pair("bob", "carol"), "Theirs", "Bob and Carol", {"bob", "carol", "alice"}},
  };
  for (const Case& c : cases) {
    const QJsonArray viewers = c.owner == "bob" ? QJsonArray{QJsonObject{{"account", "alice"}}}
                                                : QJsonArray{QJsonObject{{"account", "carol"}}};
    // Each case is a room of its own: the service keeps one kanban per room.
    seed({{"owner", c.owner},
          {"roomId", c.roomId},
          {"title", c.title},
          {"boards", QJsonArray{"Todo"}},
          {"viewers", viewers}});
    makeModel();
    const KanbanDataPtr kanban = loadKanban(c.roomId);
    ASSERT_TRUE(kanban) << c.name;
    EXPECT_EQ(model->kanban, kanban) << c.name;
    EXPECT_EQ(kanban->displayTitle, c.displayTitle) << c.name;
    EXPECT_EQ(names(kanban->mentionUsers), c.mentions) << c.name;
  }
  EXPECT_EQ(offGui, 0);
}

TEST_F(LoadTest, AKanbanThatDoesNotComeLeavesTheModelAsItWas) {
  // No kanban for the room on the service, then a refused one: nothing stored, no message.
  model->getKanbanInfoWithRoomId("5555");
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->control("board.refuseNext", {{"op", "GET /info"}, {"status", 3}});
  model->getKanbanInfoWithRoomId("5555");
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(model->kanban);
  EXPECT_TRUE(kanbans.isEmpty());
  EXPECT_EQ(loading, (QList<bool>{true, false, true, false}));

  // While a checklist request runs, the kanban is not asked.
  seed({{"owner", "alice"}, {"roomId", "5555"}, {"boards", QJsonArray{"Todo"}}});
  emulator->clearRequests();
  model->loadingData = true;
  model->getKanbanInfoWithRoomId("5555");
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("info")).isEmpty());
  model->loadingData = false;
  EXPECT_TRUE(loadKanban("5555"));
}

TEST_F(LoadTest, TheDetailIsPreparedOffTheGuiThreadWithItsContactsListAndRoom) {
  const QString room = pair("alice", "bob");
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", room},
                                {"boards", QJsonArray{"Todo", "Doing"}},
                                {"cards", QJsonArray{QJsonObject{{"board", 1},
                                                                 {"title", "Plan"},
                                                                 {"delegates", QJsonArray{me(), idOf("bob")}},
                                                                 {"replies", QJsonArray{"mine"}}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger(), cardId = at(ids, "cardIds");
  ASSERT_EQ(comment("bob", kanbanId, cardId, "first"), 1);
  ASSERT_EQ(comment("bob", kanbanId, cardId, "second"), 1);
  ASSERT_EQ(comment("carol", kanbanId, cardId, "never"), 3);  // carol is no member of the room
  ASSERT_TRUE(loadKanban(room));

  testsupport::GuiThreadDatabaseCalls guiCalls;
  const CardDataPtr card = loadDetail(cardId, true);
  ASSERT_TRUE(card);
  EXPECT_EQ(guiCalls.count(), 0);
  EXPECT_EQ(offGui, 0);
  ASSERT_EQ(details.size(), 1);
  EXPECT_TRUE(details[0].scroll);
  EXPECT_TRUE(details[0].published);
  EXPECT_EQ(card->boardTitle, "Doing");
  EXPECT_EQ(card->roomId, room);
  // The assignees: alice made in memory with her display name, bob added and read back.
  ASSERT_EQ(names(card->delegateContacts), (QStringList{"alice", "bob"}));
  EXPECT_EQ(card->delegateContacts[0]->searchKey(), "Alice A");
  EXPECT_EQ(card->delegateContacts[0]->userId, me());
  EXPECT_TRUE(card->delegateContacts[1]->contactId());
  // Comments: alice's own marked, bob's two sharing the one contact read for him.
  ASSERT_EQ(card->replys.size(), 3);
  EXPECT_TRUE(card->replys[0]->isSelfReply);
  EXPECT_FALSE(card->replys[0]->contact);
  ASSERT_TRUE(card->replys[1]->contact);
  EXPECT_EQ(card->replys[1]->contact->accountName, "bob");
  EXPECT_EQ(card->replys[1]->contact.get(), card->replys[2]->contact.get());
  EXPECT_FALSE(card->replys[1]->isSelfReply);
  EXPECT_TRUE(Contact::readByAccountName("bob"));
  EXPECT_EQ(loading, (QList<bool>{true, false, true, false}));
}

TEST_F(LoadTest, EachDetailLoadIsANewRecordAndEmptiesTheActivityList) {
  const QString room = pair("alice", "bob");
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", room},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "Plan"}}}}});
  const qint64 cardId = at(ids, "cardIds");
  archive("alice", ids.value("kanbanId").toInteger(), cardId, true);
  archive("alice", ids.value("kanbanId").toInteger(), cardId, false);
  open(room, cardId);
  loadLog();
  ASSERT_EQ(model->dataSource.size(), 2);
  const CardDataPtr first = model->card;

  const CardDataPtr second = loadDetail(cardId);
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(model->card, second);
  EXPECT_EQ(details.last().dataSourceSize, 0);
  // No page was asked since this detail: the model asks one itself, so the list is not left empty.
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->dataSource.size() == 2; }, 15000));

  // Storing the very record again changes nothing; another record empties the list.
  model->setCard(second);
  EXPECT_EQ(model->dataSource.size(), 2);
  model->setCard(std::make_shared<CardData>(*second));
  EXPECT_TRUE(model->dataSource.isEmpty());
}

TEST_F(LoadTest, AMissingCardCallsCardNotFoundAndOtherRefusalsShowNothing) {
  const QString room = pair("alice", "bob");
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", room},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "Plan"}}}}});
  const qint64 cardId = at(ids, "cardIds");
  open(room, cardId);
  const CardDataPtr held = model->card;
  loading.clear();

  emulator->respond({{"path", path("card/detail")}, {"json", QJsonObject{{"status", 800}}}});
  model->getCardDetailWithKanbanId(model->kanban->kanbanId, cardId, room, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return notFound == 1; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(model->card, held);
  EXPECT_EQ(details.size(), 1);
  EXPECT_EQ(loading, (QList<bool>{true, false}));

  // The service's other refusals, a transport error and a reply without a card leave the card and
  // show nothing.
  emulator->respond({{"path", path("card/detail")}, {"json", QJsonObject{{"status", 2}}}});
  model->getCardDetailWithKanbanId(model->kanban->kanbanId, cardId, room, false);
  emulator->respond({{"path", path("card/detail")}, {"status", 500}, {"json", QJsonObject{{"status", 1}}}});
  model->getCardDetailWithKanbanId(model->kanban->kanbanId, cardId + 1000, room, false);
  // A success without a card object names no card.
  emulator->respond({{"path", path("card/detail")}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{}}}}});
  model->getCardDetailWithKanbanId(model->kanban->kanbanId, cardId, room, false);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(model->card, held);
  EXPECT_EQ(details.size(), 1);
  EXPECT_EQ(loading.last(), false);
  EXPECT_EQ(offGui, 0);
}

TEST_F(LoadTest, ACallMissingARequiredIdIsRefusedAndLeavesNoLoadingState) {
  const QString room = pair("alice", "bob");
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", room},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "Plan"}}}}});
  const qint64 cardId = at(ids, "cardIds");
  open(room, cardId);
  loading.clear();
  emulator->clearRequests();

  // No card id, no kanban id: nothing is sent and the busy state never starts.
  model->getCardDetailWithKanbanId(model->kanban->kanbanId, std::nullopt, room, false);
  model->getCardDetailWithKanbanId(std::nullopt, cardId, room, false);
  // A kanban without its id: the activity request is refused and its flag stays down.
  const KanbanDataPtr loaded = model->kanban;
  model->kanban = std::make_shared<KanbanData>(*loaded);
  model->kanban->kanbanId.reset();
  model->getBaseLog();
  EXPECT_FALSE(model->loadingActivityData);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card")).isEmpty());
  EXPECT_TRUE(loading.isEmpty());

  // With the ids back, both load as before.
  model->kanban = loaded;
  EXPECT_TRUE(loadDetail(cardId));
  loadLog();
}

TEST_F(LoadTest, TheListTitleStaysEmptyWhenTheKanbanHasNoSuchList) {
  const QString room = pair("alice", "bob");
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", room},
                                {"boards", QJsonArray{"Todo", "Doing"}},
                                {"cards", QJsonArray{QJsonObject{{"board", 1}, {"title", "Plan"}}}}});
  ASSERT_TRUE(loadKanban(room));
  // The window's kanban knows only the first list.
  model->kanban = std::make_shared<KanbanData>(*model->kanban);
  model->kanban->board = {model->kanban->board.first()};
  const CardDataPtr card = loadDetail(at(ids, "cardIds"));
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->boardTitle.isEmpty());
  EXPECT_EQ(card->roomId, room);
}

TEST_F(LoadTest, TheAssigneeChooserListsTheRoomsPeopleThenTheViewers) {
  const qint64 bob = idOf("bob"), carol = idOf("carol");
  const ContactPtr bobContact = storedContact("bob", "Bob B", bob);
  storedContact("carol", "Carol C", carol);
  storedRoom(bobContact);

  // One-to-one: the signed-in account made in memory, the other person's room contact, then the
  // viewers, bob a second time as one of them.
  const QString room = pair("alice", "bob");
  seed({{"owner", "alice"},
        {"roomId", room},
        {"viewers", QJsonArray{QJsonObject{{"account", "carol"}}, QJsonObject{{"account", "bob"}}}}});
  ASSERT_TRUE(loadKanban(room));
  const QList<ContactPtr> pairMembers = model->getMemberArrayByRoomID(room);
  ASSERT_EQ(names(pairMembers), (QStringList{"alice", "bob", "carol", "bob"}));
  EXPECT_EQ(pairMembers[0]->contactId(), -1);
  EXPECT_EQ(pairMembers[0]->searchKey(), "Alice A");
  EXPECT_EQ(pairMembers[0]->userId, me());

  // Group: members with a user id in member order, the signed-in account moved to the front.
  storedGroup(4242, "Team", {member("bob", bob), member("dave"), member("alice", me()), member("carol", carol)});
  makeModel();
  seed({{"owner", "alice"}, {"roomId", "4242"}, {"viewers", QJsonArray{QJsonObject{{"account", "carol"}}}}});
  ASSERT_TRUE(loadKanban("4242"));
  EXPECT_EQ(names(model->getMemberArrayByRoomID("4242")), (QStringList{"alice", "bob", "carol", "carol"}));
  EXPECT_TRUE(names(model->getMemberArrayByRoomID("4343")).endsWith("carol"));
}

TEST_F(LoadTest, UserIdsOfAssignees) {
  const QJsonArray delegates{QJsonObject{{"userName", "bob"}, {"userId", 7}}, QJsonObject{{"userName", "x"}},
                             QJsonObject{{"userId", "8"}}, QJsonObject{{"userName", "carol"}, {"userId", 9}}};
  EXPECT_EQ(BoardCardModel::getUserIDArrayFromDelegates(delegates), (QList<qint64>{7, 9}));

  auto withId = std::make_shared<Contact>();
  withId->userId = 5;
  auto withoutId = std::make_shared<Contact>();
  EXPECT_EQ(BoardCardModel::getUserIDArrayFromDelegatesContact(QList<ContactPtr>{withId, withoutId}),
            (QList<qint64>{5}));
  EXPECT_FALSE(BoardCardModel::getUserIDArrayFromDelegatesContact(std::nullopt));
}

}  // namespace
}  // namespace cardmodeltest
