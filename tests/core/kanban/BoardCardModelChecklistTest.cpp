// Checklist items of a card and forwarding a card into chats, against the emulator.
#include "CardEditTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/rooms/Contact.h"

namespace {

using cardedittest::CardEditTest;

// Finds an item in a card as the service reports it. An unknown id gives an empty object, which
// the tests read as "deleted".
QJsonObject itemOf(const QJsonObject& card, qint64 itemId) {
  for (const QJsonValue& item : card.value("checklist").toArray())
    if (item.toObject().value("itemId").toInteger() == itemId) return item.toObject();
  return {};
}

TEST_F(CardEditTest, ChecklistItemsAreCreatedRenamedCheckedAndDeleted) {
  std::optional<qint64> created;
  model->createNewTodoWithTitle("Proofread", [&](qint64 id) { created = id; });
  // The flag is up as soon as the call returns, before any reply can have been handled, and it is
  // down again by the time the completion has run.
  EXPECT_TRUE(model->loadingData);
  ASSERT_TRUE(testsupport::spinUntil([&] { return created.has_value(); }, 15000)) << errors.join("; ").toStdString();
  EXPECT_FALSE(model->loadingData);
  EXPECT_EQ(itemOf(serviceCard(cardId()), *created).value("title").toString(), "Proofread");

  // A rename with a checked flag sends the title alone: the item keeps its id and its state.
  const QJsonObject before = itemOf(serviceCard(cardId()), itemId(0));
  bool renamed = false;
  // Title, checked flag and position are all passed, yet the title wins and the other two are
  // dropped. The unchanged "checked" and "position" below confirm it on the service's side.
  model->editTodoWithItemID(itemId(0), "Draft the notes", 1, 3.5, [&](bool ok) { renamed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed; }, 15000));
  // QJsonObject gives its keys in alphabetical order, so comparing the whole list proves that
  // neither "checked" nor "position" was sent.
  EXPECT_EQ(lastBody(userPath("/card/checklist/item")).keys(), QStringList({"cardId", "itemId", "kanbanId", "title"}));
  const QJsonObject after = itemOf(serviceCard(cardId()), itemId(0));
  EXPECT_EQ(after.value("itemId").toInteger(), itemId(0));
  EXPECT_EQ(after.value("title").toString(), "Draft the notes");
  EXPECT_EQ(after.value("checked"), before.value("checked"));
  EXPECT_EQ(after.value("position"), before.value("position"));

  bool checked = false;
  // An empty title means "no new title", which lets the checked flag through. The body then holds
  // "checked" in place of "title".
  model->editTodoWithItemID(itemId(0), QString(), 1, std::nullopt, [&](bool ok) { checked = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return checked; }, 15000));
  EXPECT_EQ(lastBody(userPath("/card/checklist/item")).keys(),
            QStringList({"cardId", "checked", "itemId", "kanbanId"}));
  EXPECT_EQ(itemOf(serviceCard(cardId()), itemId(0)).value("checked").toInt(), 1);

  bool deleted = false;
  model->deleteTodoWithItemID(itemId(1), [&](bool ok) { deleted = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return deleted; }, 15000));
  EXPECT_TRUE(itemOf(serviceCard(cardId()), itemId(1)).isEmpty());
  EXPECT_FALSE(model->loadingData);
  EXPECT_TRUE(loadingEnded());
  EXPECT_TRUE(errors.isEmpty());
}

// A change that did not happen, because the service refused it or could not be reached (every
// connection closed without an answer), says so through `refused`, so that a change shown at once
// can be taken back; the completion is not called and the service's item is unchanged.
TEST_F(CardEditTest, AChecklistChangeRefusedOrUnheardTellsItsRefusedCallback) {
  const QJsonObject before = itemOf(serviceCard(cardId()), itemId(0));
  // `call` gets the two outcomes separately: `refused` is the model's failure callback,
  // `completed` is set by the success completion. `method` selects the emulator rule, as all three
  // changes share one path.
  struct Case {
    const char* name;
    std::function<void(std::function<void()> refused, bool* completed)> call;
    QString method;
  };
  const QList<Case> cases = {
      {"create",
       [&](auto refused, bool* completed) {
         model->createNewTodoWithTitle(
             "More", [completed](qint64) { *completed = true; }, refused);
       },
       "POST"},
      {"tick",
       [&](auto refused, bool* completed) {
         model->editTodoWithItemID(
             itemId(0), QString(), 1, std::nullopt, [completed](bool) { *completed = true; }, refused);
       },
       "PUT"},
      {"delete",
       [&](auto refused, bool* completed) {
         model->deleteTodoWithItemID(
             itemId(0), [completed](bool) { *completed = true; }, refused);
       },
       "DELETE"},
  };
  for (const Case& c : cases) {
    // Three changes with two kinds of failure give six runs. Each must leave the card as it was,
    // since the next run uses the same item.
    for (const bool unreachable : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (unreachable ? " unreachable" : " refused"));
      // The two failures take different routes: a dropped connection yields no reply at all, while
      // a refusal is a regular reply with a status other than 1. Both have to end in the same
      // callback.
      if (unreachable)
        emulator->respond(QJsonObject{
            {"method", c.method}, {"path", userPath("/card/checklist/item")}, {"drop", true}, {"times", 0}});
      else
        emulator->control("board.refuseNext", QJsonObject{{"op", c.method + " /card/checklist/item"}, {"status", 0}});
      bool refused = false;
      bool completed = false;
      c.call([&] { refused = true; }, &completed);
      // Waiting for either outcome makes a completion called by mistake fail the test at once
      // instead of after the full timeout.
      ASSERT_TRUE(testsupport::spinUntil([&] { return refused || completed; }, 30000));
      EXPECT_TRUE(refused);
      EXPECT_FALSE(completed);
      EXPECT_FALSE(model->loadingData);
      // The service is back: no attempt is dropped any more.
      emulator->control("clearResponses");
    }
  }
  // Whole objects are compared, so a changed title, tick or position would all show. The count of
  // two below rules out an item added by "create".
  EXPECT_EQ(itemOf(serviceCard(cardId()), itemId(0)), before);
  EXPECT_EQ(serviceCard(cardId()).value("checklist").toArray().size(), 2);
}

// A call the service could not take is refused at once and its loading state ends.
TEST_F(CardEditTest, AChecklistCallWithoutItsIdsIsRefusedAndEndsLoading) {
  const QString refused = foundation::localized("msg_unknown_error");
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // Shared by all the cases and checked once at the end, after a drain, so that a completion
  // arriving late is caught as well.
  bool called = false;
  // "create without a card" has to stay last: it takes the card away from the model, and a case
  // after it would be refused for that reason instead of its own.
  const QList<Case> cases = {
      {"rename without an item id",
       [&] { model->editTodoWithItemID(std::nullopt, "x", std::nullopt, std::nullopt, [&](bool) { called = true; }); }},
      {"change of nothing",
       [&] {
         model->editTodoWithItemID(itemId(0), QString(), std::nullopt, std::nullopt, [&](bool) { called = true; });
       }},
      {"delete without an item id", [&] { model->deleteTodoWithItemID(std::nullopt, [&](bool) { called = true; }); }},
      {"create without a title", [&] { model->createNewTodoWithTitle("", [&](qint64) { called = true; }); }},
      {"create without a card",
       [&] {
         model->setCard(nullptr);
         model->createNewTodoWithTitle("x", [&](qint64) { called = true; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    loading.clear();
    c.call();
    // The flag is already down when the call returns, because the refusal needs no reply. The
    // loading callbacks come later through the event loop, hence the wait that follows.
    EXPECT_FALSE(model->loadingData);
    ASSERT_TRUE(testsupport::spinUntil([&] { return loading.size() == 2; }));
    // The loading state is told as started and ended even though nothing was sent, so a view that
    // shows it is left in its idle state.
    EXPECT_EQ(loading, QList<bool>({true, false}));
    EXPECT_EQ(errors, QStringList{refused});
  }
  testsupport::drain();
  EXPECT_FALSE(called);
  EXPECT_EQ(emulator->requests(userPath("/card/checklist/item")).size(), 0);
}

TEST_F(CardEditTest, ChecklistRepliesThatAreNotSuccessesShowTheirTextAndCallNothing) {
  struct Case {
    int status;
    QString text;
  };
  // A status with its own text shows that text alone, as 803 does. Another one falls back to the
  // general message with the number added, so 8 ends in " (8)".
  for (const Case& c : {Case{803, foundation::localized("limit exceeded")},
                        Case{8, QStringLiteral("%1 (8)").arg(foundation::localized("msg_unknown_error"))}}) {
    errors.clear();
    emulator->control("board.refuseNext", QJsonObject{{"op", "POST /card/checklist/item"}, {"status", c.status}});
    bool called = false;
    model->createNewTodoWithTitle("One more", [&](qint64) { called = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
    EXPECT_EQ(errors, QStringList{c.text});
    EXPECT_FALSE(model->loadingData);
    EXPECT_FALSE(called);
  }
  // Status 1 without an item id calls nothing either.
  emulator->respond(QJsonObject{{"method", "POST"},
                                {"path", userPath("/card/checklist/item")},
                                {"json", QJsonObject{{"status", 1}}},
                                {"times", 1}});
  errors.clear();
  bool called = false;
  model->createNewTodoWithTitle("No id", [&](qint64) { called = true; });
  // No completion and no error text will come for this reply, so the end of the loading state is
  // the one thing to wait for. The drain then gives a late callback the chance to show itself.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->loadingData && loadingEnded(); }, 15000));
  testsupport::drain();
  EXPECT_FALSE(called);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CardEditTest, ACardIsForwardedToTheChosenChatsWithItsKanbanTitle) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = "acct1";
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 42;
  // The null in the middle stands for a target that cannot be addressed. It is skipped without
  // stopping the rest, and the order of the other two is kept.
  const QList<std::shared_ptr<DNMRModelProtocol>> targets = {contact, nullptr, group};
  bool forwarded = false;
  model->forwardCardToSelectContact(targets, [&](bool ok) { forwarded = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return forwarded; }, 15000)) << errors.join("; ").toStdString();
  const QJsonObject body = lastBody(userPath("/card/share"));
  // The topic depends on the kind of target: a contact is addressed by its account name under
  // "user", a group by its id under "chatroom".
  EXPECT_EQ(body.value("topic").toArray(), QJsonArray({"user/acct1/MessageBox", "chatroom/42/MessageBox"}));
  EXPECT_EQ(body.value("kanbanTitle").toString(), "Sprint");
  EXPECT_EQ(body.value("cardId").toInteger(), cardId());
  EXPECT_TRUE(loadingEnded());

  // Nothing to forward to: no request and no loading state.
  loading.clear();
  // A list of nothing but nulls counts as empty. The completion is not called either, so a caller
  // must not wait for it.
  model->forwardCardToSelectContact({nullptr}, [&](bool) { ADD_FAILURE(); });
  testsupport::drain();
  EXPECT_TRUE(loading.isEmpty());
  EXPECT_EQ(emulator->requests(userPath("/card/share")).size(), 1);
}

TEST_F(CardEditTest, AnUntitledKanbanIsNamedByItsRoomThenByTheTitleCache) {
  const QString fallback = foundation::localized("Kanban");
  AccountPreferenceManager::instance().setDisplayName("Maple", accountName);
  // The names are looked up in the local database, so the contact and the group have to be stored
  // before the first title is asked for.
  inDB([&](database::Connection& db) {
    auto cedar = std::make_shared<Contact>();
    cedar->accountName = "cedar";
    cedar->displayName = "Cedar";
    cedar->userId = cardedittest::kPeerId;
    EXPECT_TRUE(cedar->createWithDB(db));
    auto design = std::make_shared<GroupInfo>();
    design->groupId = 77;
    design->groupName = "Design team";
    EXPECT_TRUE(design->createWithDB(db));
  });
  const QString me = QString::number(cardedittest::kUserId);
  const QString peer = QString::number(cardedittest::kPeerId);
  struct Case {
    QString title;
    QString roomId;
    QString expected;
  };
  // A given title wins over the room. A room id with a dash is a pair of user ids whose names are
  // joined in the id's order, so swapping them turns "Maple-Cedar" into "Cedar-Maple". An unknown
  // user is left out together with the dash, leaving "Maple". A plain id is a group's; 78 is not
  // stored, so the general word is used.
  const QList<Case> cases = {
      {"Sprint", "77", "Sprint"},           {"", "77", "Design team"},   {"", me + "-" + peer, "Maple-Cedar"},
      {"", peer + "-" + me, "Cedar-Maple"}, {"", me + "-9999", "Maple"}, {"", "78", fallback},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardCardModel::forwardKanbanTitle(c.title, c.roomId), c.expected) << c.roomId.toStdString();

  // The cache names an unknown group's room, and never stands in for names that were found.
  kanban::TitleCache cache;
  // Room 78 gave the general word above, and a cached title now takes precedence over it. The
  // second entry is a decoy for a room where one of the two names is known.
  cache.insert("78", {"Cached room", QDateTime::currentDateTime()});
  cache.insert(me + "-9999", {"Not used", QDateTime::currentDateTime()});
  ASSERT_TRUE(kanban::writeTitleCache(accountName, cache));
  EXPECT_EQ(BoardCardModel::forwardKanbanTitle("", "78"), "Cached room");
  EXPECT_EQ(BoardCardModel::forwardKanbanTitle("", me + "-9999"), "Maple");
  // Neither name known: the empty title, and the cache is not asked.
  AccountPreferenceManager::instance().setDisplayName("", accountName);
  // With the user's own name emptied and neither id of this pair stored, no name is left to join.
  // The result is an empty string, not the general word that an unknown group gets.
  cache.insert("9998-9999", {"Not used either", QDateTime::currentDateTime()});
  ASSERT_TRUE(kanban::writeTitleCache(accountName, cache));
  EXPECT_EQ(BoardCardModel::forwardKanbanTitle("", "9998-9999"), "");
}

}  // namespace
