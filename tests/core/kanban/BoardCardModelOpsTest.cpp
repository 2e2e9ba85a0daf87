// The card model's changing operations and its activity list against the emulator: each
// operation's request, completion and failure texts, the activity pages with their paging and
// merging, and an activity reply that arrives before the detail reply.
#include <QFile>

#include "BoardCardModelLoadFixture.h"
#include "GuiThreadDatabaseCalls.h"
#include "core/foundation/TextKeys.h"
#include "platform/Reachability.h"

namespace cardmodeltest {
namespace {

using Completion = BoardCardModel::OperationCompletion;

// Each test starts from the same opened card: alice's one-to-one room with bob, two lists and a
// card holding one reply. The operation tests change the card through the model and then read it
// back from the emulator, so both the request and its effect are checked.
class OpsTest : public BoardCardModelTest {
 protected:
  void SetUp() override {
    BoardCardModelTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // seeding would go on with a half-prepared fixture.
    if (HasFatalFailure()) return;
    room = pair("alice", "bob");
    // The single reply matters to the counts below: a comment added by a test makes two, and
    // deleting it leaves one.
    ids = seed({{"owner", "alice"},
                {"roomId", room},
                {"boards", QJsonArray{"Todo", "Done"}},
                {"cards", QJsonArray{QJsonObject{{"title", "Plan"}, {"replies", QJsonArray{"mine"}}}}}});
    kanbanId = ids.value("kanbanId").toInteger();
    cardId = at(ids, "cardIds");
    open(room, cardId);
    // Opening the card has already reported busy changes. They are dropped so that a test can
    // expect an empty list when nothing was started.
    loading.clear();
  }

  // The calls are counted, not just flagged, so a completion that runs twice is noticed.
  struct Outcome {
    int calls = 0;
    bool success = false;
    QString message;
  };
  // Runs one operation and waits until its completion and the end of the busy state.
  Outcome operate(const std::function<void(Completion)>& start) {
    // Shared with the completion because the wait below can time out: a completion arriving after
    // this function has returned still writes to a living object.
    auto outcome = std::make_shared<Outcome>();
    loading.clear();
    start([this, outcome](bool success, const QString& message) {
      onGui();
      ++outcome->calls;
      outcome->success = success;
      outcome->message = message;
    });
    // Waits for both signs, since either the completion or the second busy change may come first.
    EXPECT_TRUE(testsupport::spinUntil([&] { return outcome->calls > 0 && loading.size() == 2; }, 15000));
    // Draining before the exact checks lets a second completion or an extra busy change show
    // itself.
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    return *outcome;
  }
  // Reads the card from the emulator's state, not from the model. A card that is no longer there
  // gives an empty object, which is how deletion is recognized.
  QJsonObject serviceCard() {
    for (const QJsonValue& c : emulator->control("board.state").toObject().value("cards").toArray())
      if (c.toObject().value("cardId").toInteger() == cardId) return c.toObject();
    return {};
  }
  // The code goes in parentheses after the localized text, so 3 ends in " (3)". It serves for the
  // service's status values as well as for HTTP status 500.
  static QString unknown(qint64 code) {
    return foundation::localized(foundation::textkey::kUnknownError) + QStringLiteral(" (%1)").arg(code);
  }
  // A log object as the service sends it.
  static QJsonObject logObject(qint64 id, qint64 time, int type, const QString& user = QStringLiteral("bob")) {
    // Only the id, time, type and author vary; the kanban, card and list values are fixed and not
    // taken from the seeded card. The user id comes from idOf, so it belongs to the named account.
    return {{"id", id},           {"kanbanId", 1},       {"userId", idOf(user)}, {"userName", user},
            {"cardId", 2},        {"cardTitle", "Plan"}, {"boardId", 3},         {"boardTitle", "Todo"},
            {"createTime", time}, {"actionType", type}};
  }
  static QJsonArray fixture(const QString& name) {
    QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value. If
    // the file does not open, the result is an empty array and the caller's expectations fail
    // next.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).array();
  }
  // Hands log objects to the model without any request. The merged list arrives later, so the wait
  // is for one more entry in logs. A timeout here ends only this helper, not the calling test.
  void merge(const QJsonArray& logObjects) {
    const qsizetype before = logs.size();
    model->handleLogs(logObjects);
    ASSERT_TRUE(testsupport::spinUntil([&] { return logs.size() > before; }, 15000));
  }

  QString room;
  // The seed's reply; the tests take the kanban, card, list and reply ids from it.
  QJsonObject ids;
  qint64 kanbanId = 0;
  qint64 cardId = 0;
};

// One card goes through all the operations, so their order counts: each step starts from the state
// the previous one left, and deletion has to come last.
TEST_F(OpsTest, EachOperationChangesTheCardOnTheServiceAndCompletesOnTheGuiThread) {
  Outcome o = operate([&](Completion c) { model->doReplyCardWithPayload("  a comment\n", std::move(c)); });
  EXPECT_TRUE(o.success);
  EXPECT_TRUE(o.message.isEmpty());
  const QJsonArray replies = serviceCard().value("replies").toArray();
  ASSERT_EQ(replies.size(), 2);
  EXPECT_EQ(replies.last().toObject().value("payload"), "  a comment\n");  // sent as typed

  // The id is that of the last reply, the one just added, so the seeded reply is the one that
  // remains.
  o = operate([&](Completion c) {
    model->doDeleteCardReplyWithId(replies.last().toObject().value("replyId").toInteger(), std::move(c));
  });
  EXPECT_TRUE(o.success);
  EXPECT_EQ(serviceCard().value("replies").toArray().size(), 1);

  const qint64 done = at(ids, "boardIds", 1);
  EXPECT_TRUE(operate([&](Completion c) { model->doChangeCardBoardTo(done, std::move(c)); }).success);
  EXPECT_EQ(serviceCard().value("boardId").toInteger(), done);
  // The caller names only the target list; the request is still expected to carry a position, -1.
  EXPECT_EQ(emulator->lastRequest(path("card/position")).value("json").toObject().value("position"), -1);

  EXPECT_TRUE(operate([&](Completion c) { model->doArchiveCardCompletion(std::move(c)); }).success);
  EXPECT_TRUE(serviceCard().value("archived").toBool());
  EXPECT_TRUE(operate([&](Completion c) { model->doUnarchiveCardCompletion(std::move(c)); }).success);
  EXPECT_FALSE(serviceCard().value("archived").toBool());
  EXPECT_TRUE(operate([&](Completion c) { model->doDeleteCardCompletion(std::move(c)); }).success);
  EXPECT_TRUE(serviceCard().isEmpty());
  // The operations leave the model's state alone.
  EXPECT_EQ(model->card->cardId, cardId);
  EXPECT_EQ(offGui, 0);
}

TEST_F(OpsTest, FailuresGiveTheirTexts) {
  const qint64 replyId = at(ids, "replyIds");
  struct Case {
    const char* op;  // the service's name of the call
    std::function<void(Completion)> start;
  };
  const std::vector<Case> cases = {
      {"PUT /card/archive", [&](Completion c) { model->doArchiveCardCompletion(std::move(c)); }},
      {"PUT /card/unarchive", [&](Completion c) { model->doUnarchiveCardCompletion(std::move(c)); }},
      {"DELETE /card", [&](Completion c) { model->doDeleteCardCompletion(std::move(c)); }},
      {"POST /card/reply", [&](Completion c) { model->doReplyCardWithPayload("hi", std::move(c)); }},
      {"DELETE /card/reply", [&](Completion c) { model->doDeleteCardReplyWithId(replyId, std::move(c)); }},
      {"PUT /card/position", [&](Completion c) { model->doChangeCardBoardTo(at(ids, "boardIds", 1), std::move(c)); }},
  };
  // Each call is refused with a different status, from 2 for the first case to 7 for the sixth, so
  // a message can only match if it carries the code of its own refusal.
  int status = 2;
  for (const Case& c : cases) {
    // Names the operation in failures reported from inside operate as well.
    SCOPED_TRACE(c.op);
    emulator->control("board.refuseNext", {{"op", c.op}, {"status", status}});
    const Outcome o = operate(c.start);
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.message, unknown(status));
    ++status;
  }
  // Transport errors: the base model's texts.
  emulator->respond({{"path", path("card/archive")}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  // The HTTP status decides the text here: 500 appears in the message, not the 0 in the reply's
  // body.
  EXPECT_EQ(operate([&](Completion c) { model->doArchiveCardCompletion(std::move(c)); }).message, unknown(500));
  // A lost connection is tried again by the transport: every try is dropped.
  emulator->respond({{"path", path("card/archive")}, {"drop", true}, {"times", -1}});
  EXPECT_EQ(operate([&](Completion c) { model->doArchiveCardCompletion(std::move(c)); }).message,
            foundation::localized(foundation::textkey::kTimeout));
  // The dropping rule has no end of its own, so it is removed before the next case, which must
  // fail for lack of a network alone.
  emulator->control("clearResponses");
  // Reachability is one shared instance, so it has to be set back before the test goes on. The
  // checks in operate are non-fatal, which lets the restoring line run even when one of them
  // fails.
  platform::Reachability::instance().updateReachable(false);
  const Outcome offline = operate([&](Completion c) { model->doArchiveCardCompletion(std::move(c)); });
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(offline.message, foundation::localized(foundation::textkey::kNoNetwork));
  // Four archive attempts failed in four ways: refused, answered with 500, dropped and offline.
  // None may have reached the card.
  EXPECT_FALSE(serviceCard().value("archived").toBool());
  EXPECT_EQ(offGui, 0);
}

// The completion is not called either, so a caller must not wait for it. That is why operate,
// which waits for one, is not used here.
TEST_F(OpsTest, AnOperationWithoutItsValuesSendsNothing) {
  emulator->clearRequests();
  int called = 0;
  const Completion count = [&](bool, const QString&) { ++called; };
  // An empty and a null text both count as no comment, while text padded with blanks is sent.
  model->doReplyCardWithPayload("", count);
  model->doReplyCardWithPayload(QString(), count);
  model->doDeleteCardReplyWithId(std::nullopt, count);
  model->doChangeCardBoardTo(std::nullopt, count);
  const CardDataPtr held = model->card;
  model->card = std::make_shared<CardData>();  // a card without its id
  model->doArchiveCardCompletion(count);
  model->doDeleteCardCompletion(count);
  // The card is put back before the kanban is taken away, so the last call lacks the kanban only.
  model->card = held;
  model->kanban = nullptr;
  model->doUnarchiveCardCompletion(count);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(loading.isEmpty());
  EXPECT_TRUE(emulator->requests(path("card")).isEmpty());
}

// The service holds 53 entries in the end: 51 by alice, one comment and one by bob. The first page
// takes the newest 50, which are bob's, the comment and 48 of alice's, and so leaves three for the
// second.
TEST_F(OpsTest, TheActivityListPagesNewestFirstAndKeepsCardEntriesOnly) {
  // 51 card entries: archive and unarchive in turn. Comments (19) are no card entries.
  for (int i = 0; i < 51; ++i) archive("alice", kanbanId, cardId, i % 2 == 0);
  EXPECT_EQ(comment("bob", kanbanId, cardId, "not in the activity list"), 1);
  archive("bob", kanbanId, cardId, false);  // bob is a member of the room: his entry, his contact
  // Counts from here on, so that reading or storing bob's contact for his entry would show if it
  // ran on the GUI thread.
  testsupport::GuiThreadDatabaseCalls guiCalls;
  loadLog();
  EXPECT_EQ(guiCalls.count(), 0);
  ASSERT_EQ(model->dataSource.size(), 49);  // a page of 50, one of them the comment
  // Whether more is expected depends on the 50 entries the service sent, not on the 49 left after
  // filtering.
  EXPECT_TRUE(model->haveMoreData);
  const BoardActivityLogPtr newest = model->dataSource.first();
  EXPECT_EQ(newest->userName, "bob");
  EXPECT_FALSE(newest->isSelfLog);
  ASSERT_TRUE(newest->contact);
  EXPECT_EQ(newest->contact->accountName, "bob");
  for (const BoardActivityLogPtr& entry : model->dataSource) {
    EXPECT_TRUE(entry->showForCardLog);
    EXPECT_TRUE(BoardActivityLog::cardDisplayLog().contains(int(entry->actionType.value_or(-1))));
    if (entry->userName == "alice") {
      EXPECT_TRUE(entry->isSelfLog);
      // The account's own entries are marked instead of being given a contact.
      EXPECT_FALSE(entry->contact);
    }
  }

  // The last entry's id is the paging key, so the list must keep its oldest entry at the end.
  const qint64 oldest = model->dataSource.last()->logId.value_or(-1);
  model->loadMoreLog();
  // The lowered flag alone does not show that entries were added, so the size is awaited too.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->loadingActivityData && model->dataSource.size() > 49; }));
  EXPECT_EQ(emulator->lastRequest(path("card/log")).value("query").toObject().value("queryLogId").toString(),
            QString::number(oldest));
  // The 49 entries held plus the remaining three. A page of three is not full, so paging ends.
  EXPECT_EQ(model->dataSource.size(), 52);
  EXPECT_FALSE(model->haveMoreData);
  QList<qint64> sorted = logIds(model->dataSource);
  std::sort(sorted.begin(), sorted.end(), std::greater<qint64>());
  EXPECT_EQ(logIds(model->dataSource), sorted);  // the service's ids grow with time

  // Without more pages nothing is asked.
  emulator->clearRequests();
  model->loadMoreLog();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/log")).isEmpty());
  EXPECT_EQ(offGui, 0);
}

TEST_F(OpsTest, AFullPageMeansMoreAndAFailedPageChangesNothing) {
  // The full page comes second on purpose: it leaves haveMoreData true, and only then can the
  // failed request below show that it does not reset it.
  for (const int size : {49, 50}) {
    QJsonArray page;
    for (int i = 0; i < size; ++i) page << logObject(1000 + i, 5000 + i, 8);
    emulator->respond({{"path", path("card/log")}, {"json", QJsonObject{{"status", 1}, {"data", page}}}});
    loadLog();
    EXPECT_EQ(model->haveMoreData, size == 50) << size;
  }
  // The list holds shared pointers, so the later comparison demands the very same records, not
  // just equal content.
  const QList<BoardActivityLogPtr> held = model->dataSource;
  emulator->respond({{"path", path("card/log")}, {"json", QJsonObject{{"status", 3}}}});
  // Cleared before the first request, which may reach the service before the second call.
  emulator->clearRequests();
  model->getBaseLog();
  // The flag is up as soon as the call returns, before any reply, and this is what the next call
  // meets.
  EXPECT_TRUE(model->loadingActivityData);
  // A second request waits for the first.
  model->getBaseLog();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The second call is dropped, not queued: even after draining, one request is all there is.
  EXPECT_EQ(emulator->requests(path("card/log")).size(), 1);
  EXPECT_FALSE(model->loadingActivityData);
  EXPECT_TRUE(model->haveMoreData);
  EXPECT_EQ(model->dataSource, held);
}

// An author's name from the service becomes a contact row only when it is an account name.
TEST_F(OpsTest, AnAuthorWhoseNameIsNoAccountNameGetsNoContact) {
  QJsonObject odd = logObject(1200, 6000, 8);
  odd["userName"] = "bad name!";
  odd["userId"] = 4242;
  emulator->respond({{"path", path("card/log")},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{odd, logObject(1201, 6001, 8)}}}}});
  // Both entries stay in the list; only the contact is withheld from the odd one.
  loadLog();
  ASSERT_EQ(model->dataSource.size(), 2);
  for (const BoardActivityLogPtr& entry : model->dataSource) {
    if (entry->userName == "bob") {
      EXPECT_TRUE(entry->contact);
    } else {
      EXPECT_FALSE(entry->contact);
    }
  }
  // Looking up by user id shows that no row was stored under the rejected name.
  EXPECT_FALSE(Contact::readByUserID(4242));
}

TEST_F(OpsTest, MergingReplacesEntriesInPlaceKeepsOlderOnesAndSortsNewestFirst) {
  merge(fixture("cardmodel-logs-first.json"));
  EXPECT_EQ(logIds(model->dataSource), (QList<qint64>{13, 12, 11}));  // 14 is a kanban entry
  const BoardActivityLogPtr kept = model->dataSource.last();
  // Ids do not decide the order: 12 ends up before 15 because its time is now the newer one.
  merge(fixture("cardmodel-logs-again.json"));
  // 12 came again, now newest; 15 is new; 11 and 13, not sent again, stay.
  EXPECT_EQ(logIds(model->dataSource), (QList<qint64>{12, 15, 13, 11}));
  EXPECT_EQ(model->dataSource.first()->actionValue, "again");
  // The same pointer as before: an entry that is not sent again keeps its record, while 12 takes
  // the new content.
  EXPECT_EQ(model->dataSource.last(), kept);
  EXPECT_EQ(logs.last(), model->dataSource);
}

// Storing another card record normally empties the activity list. A page asked for while the
// detail is still loading belongs to the new card view and must not be lost that way.
TEST_F(OpsTest, AnActivityReplyBeforeTheDetailReplySurvivesIt) {
  archive("alice", kanbanId, cardId, true);
  archive("alice", kanbanId, cardId, false);
  // The window reloads: the detail is held on the service while the activity page comes.
  emulator->respond({{"path", path("card/detail")}, {"hold", "detail"}});
  const qsizetype before = details.size();
  model->getCardDetailWithKanbanId(kanbanId, cardId, room, false);
  model->getBaseLog();
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->dataSource.size() == 2; }, 15000));
  // The detail request must have reached the service before the release, or there would be nothing
  // to let go.
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->control("held", {{"name", "detail"}}).toInt() == 1; }));
  // Confirms the intended order: the page is in the list and the detail has not been delivered.
  ASSERT_EQ(details.size(), before);
  emulator->control("release", {{"name", "detail"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return details.size() > before; }, 15000));
  // This size was recorded when the detail was reported, so a list emptied and filled again
  // afterwards would not pass.
  EXPECT_EQ(details.last().dataSourceSize, 2);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(model->dataSource.size(), 2);
  // A third request would mean that the model asked for the page again after the detail, although
  // one had already been asked for.
  EXPECT_EQ(emulator->requests(path("card/log")).size(), 2);  // the one of the opening, this one

  // A window opened without a card asks the page only once the card is known: the model asks it.
  makeModel();
  ASSERT_TRUE(loadKanban(room));
  // Without a card nothing starts and the flag stays down. The two entries awaited below come
  // although the test makes no second call.
  model->getBaseLog();
  EXPECT_FALSE(model->loadingActivityData);
  ASSERT_TRUE(loadDetail(cardId));
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->dataSource.size() == 2; }, 15000));
}

}  // namespace
}  // namespace cardmodeltest
