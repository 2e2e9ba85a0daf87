// The chat base's view model against the emulator over HTTPS: a shared card's access level from
// the card detail, the refusals, errors and requests that cannot be made, a model gone before
// the reply; the groups with a speaking ban, in reply order, with a refused or failed request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <atomic>
#include <mutex>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/Reachability.h"
#include "ui/chat/BaseMessageModel.h"

namespace {

// One model is driven per test, and its two callbacks only append to the fixture's lists. The ask
// helpers empty those lists first, so a check made after an ask sees the signals of that ask
// alone.
class BaseMessageModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so without this check the rest
    // would run on a session that was not set up.
    if (HasFatalFailure()) return;
    model = std::make_unique<BaseMessageModel>();
    model->setDataLoading([this](bool on) { loading << on; });
    model->setErrorAlert([this](const QString& text) { errors << text; });
  }
  void TearDown() override {
    // The callbacks write to loading and errors through this. Those lists are declared after the
    // model and so would be destroyed before it; the explicit reset ends the model while they
    // still exist.
    model.reset();
    // Reachability is shared by the whole process. Putting it back here also covers a test that
    // stopped while the network was switched off.
    platform::Reachability::instance().updateReachable(true);
    testsupport::drainWithNetwork();
    EngineTest::TearDown();
  }

  // The path carries the user id of the account logged in at the moment of the call, so ask for it
  // while alice is current.
  QString detailPath() const {
    return QStringLiteral("/message/v2/kanban/%1/card/detail").arg(LoginManager::instance().user_id());
  }
  // A kanban of alice's with one card per access object; answers {kanban id, card ids}.
  std::pair<qint64, QList<qint64>> seedCards(const QJsonArray& accesses) {
    QJsonArray cards;
    for (const QJsonValue& access : accesses) {
      QJsonObject card{{"board", 0}, {"title", "card"}};
      // Only an object adds the "access" key. An undefined or null entry still makes a card, one
      // without that key, so card ids stay in step with the accesses and callers can pair them by
      // index.
      if (access.isObject()) card.insert("access", access);
      cards.append(card);
    }
    const QJsonObject ids =
        emulator
            ->control("board.seed",
                      {{"owner", "alice"}, {"roomId", "room-1"}, {"boards", QJsonArray{"Todo"}}, {"cards", cards}})
            .toObject();
    QList<qint64> cardIds;
    for (const QJsonValue id : ids.value("cardIds").toArray()) cardIds << id.toInteger();
    return {ids.value("kanbanId").toInteger(), cardIds};
  }
  // Asks the card's level and waits until loading is over; the levels the completion got.
  QList<int> askCard(const QVariant& kanbanId, const QVariant& cardId) {
    loading.clear();
    errors.clear();
    // Shared with the completion, so a reply that comes after the wait has timed out still appends
    // to a living list.
    auto levels = std::make_shared<QList<int>>();
    model->board_getCardPermission(kanbanId, cardId, [levels](int level) { levels->append(level); });
    // The wait is for the loading to go on and off, not for a level: a refused ask never calls the
    // completion. The drain that follows gives a second answer or a late signal time to show, so
    // the exact comparisons prove there was none.
    EXPECT_TRUE(testsupport::spinUntil([&] { return loading.size() == 2; }, 15000));
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    return *levels;
  }

  // What a banned-group query answered, and on which thread.
  struct Banned {
    // The completion runs on another thread than the polling test, so both sides take this lock.
    std::mutex lock;
    int calls = 0;
    // Empty optional and empty list differ: the first means the query failed, the second that no
    // asked group has a ban. calls tells either from a query still running.
    std::optional<QList<qint64>> ids;
    bool onMainThread = false;
  };
  std::shared_ptr<Banned> askBanned(const QList<qint64>& roomIds) {
    loading.clear();
    errors.clear();
    auto answer = std::make_shared<Banned>();
    model->getBannedGroup(roomIds, [answer](const std::optional<QList<qint64>>& ids) {
      std::lock_guard<std::mutex> guard(answer->lock);
      ++answer->calls;
      answer->ids = ids;
      answer->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          // Taken anew for each poll, so the completion can get in between two polls. Waiting on
          // calls works here because this query answers after a failure too.
          std::lock_guard<std::mutex> guard(answer->lock);
          return answer->calls > 0;
        },
        15000));
    EXPECT_TRUE(testsupport::drainWithNetwork());
    return answer;
  }
  // Groups 101 to 103 and anonymous groups 201, 202 with alice in each; bans where told.
  void seedGroups() {
    for (qint64 id : {101, 102, 103, 201, 202}) {
      emulator->control("groups.create",
                        {{"id", id}, {"root", "bob"}, {"members", QJsonArray{"alice"}}, {"anonymous", id > 200}});
    }
    // 102 and 202 stay without a ban, one of each kind, so leaving them out of an answer can be
    // checked. Each ban time differs by the id: 101 gets 1700000000101.
    for (qint64 id : {101, 103, 201})
      emulator->control("groups.member", {{"id", id}, {"account", "alice"}, {"banExpiredTime", 1700000000000 + id}});
  }

  std::unique_ptr<BaseMessageModel> model;
  QList<bool> loading;
  QStringList errors;
};

// The cases fix an order of rules. A missing or null "public" or "userAuth" gives 1 before
// anything else, even for an archived card. Then a set isArchive gives 4. Then userAuth 1 gives 2
// and 2 gives 3; userAuth 0 gives 1 only when public is 1, and what is left gives 0. So public 1
// with userAuth 5 is 0, and 4 once archived.
TEST_F(BaseMessageModelTest, TheCardDetailGivesTheAccessLevel) {
  struct Case {
    const char* name;
    QJsonValue access;  // the seeded "public", "userAuth", "isArchive"; undefined: none
    int level;
  };
  const QJsonValue null = QJsonValue::Null;
  // The order of the rows matters: cards[6] is used below as the "editor" card of level 3, so a
  // row added before it shifts that index.
  const std::vector<Case> cases = {
      {"nothing seeded: no public, no userAuth", QJsonValue::Undefined, 1},
      {"no userAuth", QJsonObject{{"public", 0}}, 1},
      {"userAuth null", QJsonObject{{"public", 0}, {"userAuth", null}}, 1},
      {"public null", QJsonObject{{"public", null}, {"userAuth", 5}}, 1},
      {"archived without userAuth", QJsonObject{{"public", 1}, {"isArchive", 1}}, 1},
      {"member", QJsonObject{{"public", 0}, {"userAuth", 1}}, 2},
      {"editor", QJsonObject{{"public", 0}, {"userAuth", 2}}, 3},
      {"editor as text", QJsonObject{{"public", "0"}, {"userAuth", "2"}}, 3},
      {"other right on a public card", QJsonObject{{"public", 1}, {"userAuth", 5}}, 0},
      {"no right, public", QJsonObject{{"public", 1}, {"userAuth", 0}}, 1},
      {"no right, not public", QJsonObject{{"public", 0}, {"userAuth", 0}}, 0},
      {"no right, public 2", QJsonObject{{"public", 2}, {"userAuth", 0}}, 0},
      {"archived member", QJsonObject{{"public", 0}, {"userAuth", 1}, {"isArchive", 1}}, 4},
      {"archived other right", QJsonObject{{"public", 1}, {"userAuth", 5}, {"isArchive", 1}}, 4},
      {"archived no right", QJsonObject{{"public", 0}, {"userAuth", 0}, {"isArchive", 1}}, 4},
      {"isArchive 0", QJsonObject{{"public", 0}, {"userAuth", 2}, {"isArchive", 0}}, 3},
  };
  QJsonArray accesses;
  for (const Case& c : cases) accesses.append(c.access);
  const auto [kanban, cards] = seedCards(accesses);
  // Stops the test before the loop would index past the end of a shorter list.
  ASSERT_EQ(cards.size(), qsizetype(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    // A list of exactly one level also proves that the completion ran once.
    EXPECT_EQ(askCard(kanban, cards[qsizetype(i)]), QList<int>{cases[i].level}) << cases[i].name;
    EXPECT_TRUE(errors.isEmpty()) << cases[i].name;
  }
  // Ids as the card-share payload may carry them: numbers as doubles, or numeric texts.
  EXPECT_EQ(askCard(QString::number(kanban), double(cards[6])), QList<int>{3});
  // The request just made passed one id as text and one as a double; both must reach the service
  // as plain digits, with no fraction or exponent.
  const QJsonObject query = emulator->lastRequest(detailPath()).value("query").toObject();
  EXPECT_EQ(query.value("kanbanId").toString(), QString::number(kanban));
  EXPECT_EQ(query.value("cardId").toString(), QString::number(cards[6]));
}

TEST_F(BaseMessageModelTest, ARefusalOrAnErrorIsShownAndTheCardNotAnswered) {
  // The card itself is readable at level 2, so the empty answers below come from the refusals, and
  // the last ask can show that none of them left the model unusable.
  const auto [kanban, cards] = seedCards(QJsonArray{QJsonObject{{"public", 1}, {"userAuth", 1}}});
  // The service's answer for a deleted card (status 800), the limit status and a scripted 0.
  EXPECT_TRUE(askCard(kanban, cards[0] + 1000).isEmpty());
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(foundation::textkey::kUnknownError) +
                                QStringLiteral(" (800)")});
  // A scripted reply serves one request, so it is set again before each ask. This status has a
  // text of its own and, unlike the unknown ones, no number after it.
  emulator->respond({{"path", detailPath()}, {"json", QJsonObject{{"status", 803}}}});
  EXPECT_TRUE(askCard(kanban, cards[0]).isEmpty());
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(foundation::textkey::kLimitExceeded)});
  // A well-formed reply with a data object is still refused when its status is 0.
  emulator->respond({{"path", detailPath()}, {"json", QJsonObject{{"status", 0}, {"data", QJsonObject{}}}}});
  EXPECT_TRUE(askCard(kanban, cards[0]).isEmpty());
  EXPECT_EQ(errors,
            QStringList{BundleEx::localizedStringForKey(foundation::textkey::kUnknownError) + QStringLiteral(" (0)")});

  // No network: the transport's error, mapped by the base.
  platform::Reachability::instance().updateReachable(false);
  EXPECT_TRUE(askCard(kanban, cards[0]).isEmpty());
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(foundation::textkey::kNoNetwork)});
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(askCard(kanban, cards[0]), QList<int>{2});
}

TEST_F(BaseMessageModelTest, ARequestThatCannotBeMadeEndsTheLoadingAtOnce) {
  const auto [kanban, cards] = seedCards(QJsonArray{QJsonValue::Undefined});
  // Forgets earlier traffic, so the check for no requests covers just the four asks below.
  emulator->clearRequests();
  // Ids missing or not numbers.
  EXPECT_TRUE(askCard(QVariant(), cards[0]).isEmpty());
  EXPECT_TRUE(askCard(kanban, QVariant()).isEmpty());
  EXPECT_TRUE(askCard(QStringLiteral("k-9"), cards[0]).isEmpty());
  // An account without a token or user id on this computer.
  LoginManager::instance().setLoginAccountName(QStringLiteral("carol"));
  EXPECT_TRUE(askCard(kanban, cards[0]).isEmpty());
  // Back to alice before the last ask, which must succeed: it shows that the ids and the account,
  // not the card, stopped the others.
  LoginManager::instance().setLoginAccountName(QStringLiteral("alice"));
  EXPECT_TRUE(errors.isEmpty());
  // The path is given without a user id, so it is not tied to alice's.
  EXPECT_TRUE(emulator->requests("/message/v2/kanban/").isEmpty());
  EXPECT_EQ(askCard(kanban, cards[0]), QList<int>{1});
}

TEST_F(BaseMessageModelTest, AModelGoneBeforeTheReplyAnswersNothing) {
  const auto [kanban, cards] = seedCards(QJsonArray{QJsonObject{{"public", 0}, {"userAuth", 0}}});
  seedGroups();
  emulator->respond({{"path", detailPath()}, {"hold", "card"}});
  emulator->respond({{"path", "/api/v4/chatroom/information"}, {"hold", "groups"}});
  // Atomic because the group completion may run off the main thread.
  std::atomic<int> answers{0};
  model->board_getCardPermission(kanban, cards[0], [&](int) { ++answers; });
  model->getBannedGroup({101}, [&](const std::optional<QList<qint64>>&) { ++answers; });
  // Both requests must have arrived before the model goes. Otherwise it could vanish before
  // sending, and the test would pass without a reply ever meeting a missing model.
  ASSERT_TRUE(emulator->waitForRequests(detailPath(), 1));
  ASSERT_TRUE(emulator->waitForRequests("/api/v4/chatroom/information", 1));
  model.reset();
  emulator->control("release", {{"name", "card"}});
  emulator->control("release", {{"name", "groups"}});
  // The completions hold references to locals of this test, so all network work has to end before
  // it returns.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(answers.load(), 0);
  // The anonymous request follows from the first reply, so a model that is gone also ends the
  // chain there.
  EXPECT_TRUE(emulator->requests("/api/v4/anonymous-chatroom/information").isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BaseMessageModelTest, BannedGroupsComeGroupsFirstInReplyOrder) {
  seedGroups();
  const auto answer = askBanned({201, 103, 202, 102, 101});
  EXPECT_EQ(answer->calls, 1);
  // 103 comes before 101 as in the request, and 201 comes last though it was asked first, because
  // the anonymous reply is added after the other one. 202 and 102 have no ban.
  EXPECT_EQ(answer->ids, (QList<qint64>{103, 101, 201}));
  EXPECT_FALSE(answer->onMainThread);
  // One on-off pair for each of the two requests.
  EXPECT_EQ(loading, (QList<bool>{true, false, true, false}));
  EXPECT_TRUE(errors.isEmpty());
  // The whole list goes to both services; the model does not sort the ids by kind first.
  for (const char* path : {"/api/v4/chatroom/information", "/api/v4/anonymous-chatroom/information"}) {
    const QJsonObject request = emulator->lastRequest(QString::fromLatin1(path));
    EXPECT_EQ(request.value("json").toObject().value("room").toArray(), (QJsonArray{201, 103, 202, 102, 101})) << path;
  }
  // None banned.
  EXPECT_EQ(askBanned({102, 202})->ids, QList<qint64>{});
}

TEST_F(BaseMessageModelTest, ARefusedRequestLeavesItsGroupsOutAndAnErrorAnswersNone) {
  seedGroups();
  // The refused reply still names 101 as banned, so an answer containing it would show that the
  // list was read despite the status.
  const QJsonObject refused{{"status", 2},
                            {"chatrooms", QJsonArray{QJsonObject{{"chatroomId", 101}, {"banExpiredTime", 9}}}}};
  emulator->respond({{"path", "/api/v4/chatroom/information"}, {"json", refused}});
  // Only the refused half is lost: 101 is missing, while the second request still finds 201.
  // Unlike a refused card ask, this shows no error.
  EXPECT_EQ(askBanned({101, 201})->ids, QList<qint64>{201});
  emulator->respond({{"path", "/api/v4/anonymous-chatroom/information"}, {"json", refused}});
  EXPECT_EQ(askBanned({101, 201})->ids, QList<qint64>{101});
  EXPECT_TRUE(errors.isEmpty());

  // The second request's connection dropped (on every host tried): its error is shown and
  // nothing is answered.
  emulator->respond({{"path", "/api/v4/anonymous-chatroom/information"}, {"drop", true}, {"times", -1}});
  auto answer = askBanned({101, 201});
  // A reply scripted with times -1 does not run out by itself, so it has to be removed before the
  // next part.
  emulator->control("clearResponses");
  EXPECT_EQ(answer->calls, 1);
  // The first request had already found 101, but a failed second one discards that too: the answer
  // is complete or absent.
  EXPECT_FALSE(answer->ids);
  EXPECT_EQ(loading, (QList<bool>{true, false, true, false}));
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(foundation::textkey::kTimeout)});

  // No network: the first request fails and the second is never made.
  emulator->clearRequests();
  platform::Reachability::instance().updateReachable(false);
  answer = askBanned({101, 201});
  EXPECT_FALSE(answer->ids);
  EXPECT_EQ(errors, QStringList{BundleEx::localizedStringForKey(foundation::textkey::kNoNetwork)});
  // A single pair, since the second request never starts.
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  EXPECT_TRUE(emulator->requests("/api/v4/").isEmpty());
}

}  // namespace
