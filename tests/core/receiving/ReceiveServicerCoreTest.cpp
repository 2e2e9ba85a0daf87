// The receive servicer itself: automatic adding of senders and groups, the caches, the stored-row
// helpers, the one-second timer, the internal queue and the installation with the engine.
#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "ReceivingTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveServicerAutoDelete.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

using database::Connection;

namespace {

// A retained-message servicer that records the requests receiving makes of it.
class FakeRetained : public DNMRIMServicerProtocol, public engine::RetainedMessageRequests {
 public:
  // The fake has no work of its own to start or stop, so both calls are empty and only the request
  // methods below leave a trace.
  void launchSchedule() override {}
  void terminateSchedule() override {}
  void getProfileFromServerByName(const QString& accountName) override {
    add(QStringLiteral("profile ") + accountName);
  }
  void getChatRoomInfoAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) override {
    // A null group or one without an id is written as -1, so a request with nothing to ask about
    // shows up in the list as "info -1" instead of crashing the test.
    add(QStringLiteral("info %1").arg(group && group->groupId ? *group->groupId : -1));
  }
  void getChatRoomMemberListAndUpdateByObject(const std::shared_ptr<GroupInfo>& group) override {
    add(QStringLiteral("members %1").arg(group && group->groupId ? *group->groupId : -1));
  }
  QStringList requests() const {
    // Hands out a copy made under the lock, so a test can compare or poll the list while another
    // thread is still adding to it.
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void add(const QString& entry) {
    std::lock_guard lock(mutex_);
    requests_ << entry;
  }
  mutable std::mutex mutex_;
  QStringList requests_;
};

// An auto-delete area that counts what the servicer asks of it.
class CountingAutoDelete : public ReceiveAutoDelete {
 public:
  // The two counters are atomic, so tests can poll them without a lock while the timer runs. The
  // list of rows is not: whoever reads `added` has to hold `mutex`, which this class takes for
  // each row it appends.
  void autoDelete_StartLaunch() override { ++launches; }
  void autoDelete_timerFire() override { ++fires; }
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& row) override {
    std::lock_guard lock(mutex);
    added.push_back(row);
  }
  std::atomic<int> launches{0};
  std::atomic<int> fires{0};
  std::mutex mutex;
  std::vector<std::shared_ptr<MessageProtocol>> added;
};

// Turns the engine's kind constants into the QString keys that registerServicerFactory takes.
QString kind(const char* name) {
  return QString::fromLatin1(name);
}

}  // namespace

class ReceiveServicerCoreTest : public receivetest::ReceiveTest {
 protected:
  void SetUp() override {
    receivetest::ReceiveTest::SetUp();
    // The account runs in the registry with a recording retained-message servicer and no
    // network servicers.
    auto& system = DNMRIMSystem::defaultIMSystem();
    system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer), {});
    // The factory captures this local copy of the holder and not the fixture, so it stays valid
    // for as long as the system keeps it registered.
    auto made = retainedHolder;
    system.registerServicerFactory(kind(DNMRIMSystem::kRetainMessageServicer), [made] {
      auto retained = std::make_shared<FakeRetained>();
      *made = retained;
      return retained;
    });
  }
  void TearDown() override {
    auto& system = DNMRIMSystem::defaultIMSystem();
    // The system and the login manager are shared by the whole process, so whatever a test
    // registers would reach the next one. The account is cleared first, then the factories are
    // reset: the two network kinds get their real servicers back, while the retained-message and
    // receive kinds are left empty. The auto-delete factory and the redo handler are reset as
    // well, because the install test below sets them.
    system.clearWithAccountName(accountName);
    system.registerServicerFactory(kind(DNMRIMSystem::kRetainMessageServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kMessageReceiveServicer), {});
    system.registerServicerFactory(kind(DNMRIMSystem::kIMWebServicer),
                                   [] { return std::make_shared<DNMRIMWebServicer>(); });
    system.registerServicerFactory(kind(DNMRIMSystem::kSocketServicer),
                                   [] { return std::make_shared<BVSocketServicer>(); });
    DNMRIMMessageReceiveServicer::setAutoDeleteFactory(nullptr);
    LoginManager::setRedoMessageReceiveHandler({});
    receivetest::ReceiveTest::TearDown();
  }

  // Starting the account makes the system run the factories, and the one from SetUp puts its
  // servicer into the holder. The result is null if that factory did not run, which is why callers
  // assert it. A test that skips this call works without a retained-message servicer.
  std::shared_ptr<FakeRetained> startRetained() {
    DNMRIMSystem::defaultIMSystem().startWithAccountName(accountName);
    return *retainedHolder;
  }
  // Reads the row from the table on each call, so the answer shows what is stored and not what the
  // servicer remembers. Null means there is no such row.
  ContactPtr contact(const QString& name) {
    ContactPtr found;
    inDB([&](Connection& db) { found = Contact::readByAccountName(name, db); });
    return found;
  }
  // Counts by stepping through the result, so the query has to return one row per match. A SELECT
  // COUNT(*) would give 1 whatever the number.
  int rowsOf(const QString& sql, const QVariantList& args) {
    int count = 0;
    inDB([&](Connection& db) {
      auto rs = db.executeQuery(sql, args);
      while (rs.next()) ++count;
    });
    return count;
  }

  // Two levels of pointer: the fixture and the factory share the outer one, and the inner one
  // stays null until the factory runs. If the factory runs again, the holder names the newest
  // servicer.
  std::shared_ptr<std::shared_ptr<FakeRetained>> retainedHolder = std::make_shared<std::shared_ptr<FakeRetained>>();
};

TEST_F(ReceiveServicerCoreTest, AutoAddRunsOncePerExactNameAndAsksForTheProfileOnlyWhenARowWasMade) {
  const auto retained = startRetained();
  ASSERT_TRUE(retained);

  inDB([&](Connection& db) {
    servicer->autoAddContactByName(QStringLiteral("erin"), QStringLiteral("Erin E"), QString(), db);
    servicer->autoAddContactByName(QStringLiteral("erin"), QStringLiteral("Erin E"), QString(), db);
  });
  ASSERT_TRUE(contact(QStringLiteral("erin")));
  EXPECT_EQ(contact(QStringLiteral("erin"))->displayName, QStringLiteral("Erin E"));
  // Two calls, one request: the second call for "erin" finds the name already done and stops
  // before asking.
  EXPECT_EQ(retained->requests(), QStringList{QStringLiteral("profile erin")});

  // With the row gone, the same name is still done; the name in other letters is another name.
  inDB([&](Connection& db) { db.executeUpdate("DELETE FROM Contact WHERE account_name = ?", {"erin"}); });
  inDB([&](Connection& db) { servicer->autoAddContactByName(QStringLiteral("erin"), QString(), QString(), db); });
  // The servicer remembers the name itself and does not look at the table again, so a deleted
  // contact does not come back through this path.
  EXPECT_FALSE(contact(QStringLiteral("erin")));
  inDB([&](Connection& db) { servicer->autoAddContactByName(QStringLiteral("Erin"), QString(), QString(), db); });
  EXPECT_TRUE(contact(QStringLiteral("erin")));
  // The second entry comes from the call with "Erin". The memory of done names compares exact
  // letters, so "Erin" counts as new, yet the row is found under "erin" and the request names
  // "erin" too.
  EXPECT_EQ(retained->requests(), (QStringList{QStringLiteral("profile erin"), QStringLiteral("profile erin")}));

  // A name the contact store refuses makes no row, asks nothing, and is not tried again.
  inDB([&](Connection& db) { servicer->autoAddContactByName(QStringLiteral("system"), QString(), QString(), db); });
  EXPECT_FALSE(contact(QStringLiteral("system")));
  EXPECT_EQ(retained->requests().size(), 2);

  // The form without a handle opens the account's queue itself.
  servicer->autoAddContactByName(QStringLiteral("frank"), QStringLiteral("Frank"));
  EXPECT_TRUE(contact(QStringLiteral("frank")));
  EXPECT_EQ(retained->requests().last(), QStringLiteral("profile frank"));
}

TEST_F(ReceiveServicerCoreTest, AutoAddWithoutRetainedServicerStillAddsAndLogsOnce) {
  // The capture has to exist before the call below, or the line it logs would be missed.
  recordtest::LogCapture log;
  // This test never calls startRetained, so there is no servicer to ask for the profile. The
  // contact must be stored all the same; the missing servicer costs one log line and not the row.
  inDB([&](Connection& db) { servicer->autoAddContactByName(QStringLiteral("gina"), QString(), QString(), db); });
  EXPECT_TRUE(contact(QStringLiteral("gina")));
  EXPECT_EQ(log.lines(QStringLiteral("autoAddContactByName no retained-message servicer")).size(), 1);
}

TEST_F(ReceiveServicerCoreTest, UnknownGroupIsCreatedOnceWithDefaultsAndReloadedFromTheService) {
  const auto retained = startRetained();
  const int readUpdatesBefore = hub->readUpdates;

  inDB([&](Connection& db) {
    // A missing id still answers true but does nothing: the exact request list and the single read
    // update checked below leave no room for work done by this call.
    EXPECT_TRUE(servicer->autoAddGroupID(std::nullopt, 0, db));
    EXPECT_TRUE(servicer->autoAddGroupID(9001, 1, db));
    // A group that already exists is also a success, so callers need not tell "added" from "was
    // there".
    EXPECT_TRUE(servicer->autoAddGroupID(9001, 1, db));
    // The service is asked only once the row is committed: the servicer reads it to apply the
    // answer, and an answer for a row it cannot see yet was dropped.
    testsupport::spinFor(100);
    // The pause above gives a request sent too early the time to arrive. Without it this check
    // could pass merely because nothing had run yet.
    EXPECT_TRUE(retained->requests().isEmpty());
  });
  GroupInfoPtr group;
  inDB([&](Connection& db) { group = GroupInfo::readByGroupID(9001, db); });
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupName, QStringLiteral("Default Group Name"));
  EXPECT_EQ(group->lastReceiveMessageId, -1);
  EXPECT_EQ(group->lastReceiveAnnounceId, -1);
  EXPECT_EQ(group->joinStaus, 1);
  EXPECT_EQ(group->highlight, 1);
  EXPECT_EQ(group->type, 1);
  // Its message came to the account: a member, whose group notifies and counts before its data
  // arrives.
  EXPECT_EQ(group->relation, 1);
  EXPECT_FALSE(group->isNotJoinGroup());
  ASSERT_TRUE(group->lastUpdateTime);
  // Shows that a real time was filled in; a zero left in the field would fail here.
  EXPECT_GT(*group->lastUpdateTime, 1.6e9);
  EXPECT_EQ(rowsOf("SELECT id FROM GroupInfo WHERE id = ?", {9001}), 1);
  // The requests go out some time after the block above ends, so the test waits for both before it
  // compares them. The order counts: the group's info is asked for before its members.
  ASSERT_TRUE(testsupport::spinUntil([&] { return retained->requests().size() >= 2; }));
  EXPECT_EQ(retained->requests(), (QStringList{QStringLiteral("info 9001"), QStringLiteral("members 9001")}));
  // Three calls give one update, from the one call that made a row.
  EXPECT_EQ(hub->readUpdates, readUpdatesBefore + 1);
}

TEST_F(ReceiveServicerCoreTest, ServicerOfAnAccountThatIsNotSignedInPushesNoViewUpdates) {
  EXPECT_TRUE(servicer->needUIUpdate());
  auto other = std::make_shared<DNMRIMMessageReceiveServicer>();
  other->setUserName(accountName + QStringLiteral("-remembered"));
  // The name differs from the signed-in account only by its suffix, and that is enough for
  // needUIUpdate to answer false.
  EXPECT_FALSE(other->needUIUpdate());

  const int readUpdatesBefore = hub->readUpdates;
  inDB([&](Connection& db) { EXPECT_TRUE(other->autoAddGroupID(9002, 0, db)); });
  EXPECT_EQ(hub->readUpdates, readUpdatesBefore);
  // Only the pushes are held back; the group row is still written. It goes through the handle
  // passed in, so it is found here although `other` carries a different account name.
  inDB([&](Connection& db) { EXPECT_TRUE(GroupInfo::readByGroupID(9002, db)); });
}

TEST_F(ReceiveServicerCoreTest, CachesHoldRecordsUntilRemoved) {
  ChatRoomPtr first;
  inDB([&](Connection& db) { first = servicer->getChatroomFromCacheOrDBByName(QStringLiteral("hank"), db); });
  ASSERT_TRUE(first && first->chatRoomId());
  EXPECT_EQ(first->type, 0);
  const auto roomId = first->chatRoomId();

  // The cache answers the same object, also by id; a change in the table is not seen until the
  // entry is removed.
  inDB([&](Connection& db) {
    EXPECT_EQ(servicer->getChatroomFromCacheOrDBByName(QStringLiteral("hank"), db), first);
    // Lookups by name and by id give the same object, so a change a caller makes to it is seen by
    // everyone else who holds it.
    EXPECT_EQ(servicer->getChatroomFromCacheOrDB(roomId, db), first);
    // Direct SQL goes past the cache. Code that changes a room this way has to call
    // removeChatroomCache, or later lookups keep answering with the old object.
    db.executeUpdate("UPDATE ChatRoom SET input_text = ? WHERE id = ?", {"draft", *roomId});
    EXPECT_EQ(servicer->getChatroomFromCacheOrDB(roomId, db), first);
  });
  servicer->removeChatroomCache(roomId);
  // A removal without an id is accepted, and the lookup below still works after it.
  servicer->removeChatroomCache(std::nullopt);
  inDB([&](Connection& db) {
    const auto again = servicer->getChatroomFromCacheOrDB(roomId, db);
    ASSERT_TRUE(again);
    // `first` is still held here, so the new object cannot reuse its address and comparing the
    // pointers is reliable. The same goes for `cached` further down.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->chatRoomId(), roomId);
  });

  // Business and bot accounts get rooms of type 3.
  inDB([&](Connection& db) {
    const auto bot = servicer->getChatroomFromCacheOrDBByName(QStringLiteral("@helperbot"), db);
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->type, 3);
  });

  // Groups: cached after the first read, read again after removal; unknown ids answer null.
  inDB([&](Connection& db) {
    EXPECT_FALSE(servicer->getGroupInfoFromCacheOrDB(9100, db));
    EXPECT_FALSE(servicer->getGroupInfoFromCacheOrDB(std::nullopt, db));
    auto group = std::make_shared<GroupInfo>();
    group->groupId = 9100;
    group->groupName = QStringLiteral("g");
    ASSERT_TRUE(group->createWithDB(db));
    // Id 9100 was looked up above before its row existed and answered null. That miss is not
    // remembered; otherwise this lookup would still be null.
    const auto cached = servicer->getGroupInfoFromCacheOrDB(9100, db);
    ASSERT_TRUE(cached);
    EXPECT_EQ(servicer->getGroupInfoFromCacheOrDB(9100, db), cached);
    servicer->removeGroupInfoCache(9100);
    EXPECT_NE(servicer->getGroupInfoFromCacheOrDB(9100, db), cached);
  });
}

TEST_F(ReceiveServicerCoreTest, GroupKeyCacheIsMadeOnFirstUse) {
  // Reading and removing have to work before any key was set. A miss is a null QString, which
  // callers can tell from a stored empty one.
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(5, 1).isNull());
  servicer->removeGroupEncryptKeyCache(5);
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(std::nullopt, 1).isNull());

  servicer->setGroupEncryptKeyCache(5, 1, QStringLiteral("k5"));
  servicer->setGroupEncryptKeyCache(5, 2, QStringLiteral("k5v2"));
  servicer->setGroupEncryptKeyCache(6, 1, QStringLiteral("k6"));
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(5, 1), QStringLiteral("k5"));
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(5, 2), QStringLiteral("k5v2"));
  // Without the second number nothing is found, although group 5 holds two keys: the cache does
  // not fall back to one of them.
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(5, std::nullopt).isNull());
  // Removal goes by group alone: (5, 1) and (5, 2) both disappear, while (6, 1) stays.
  servicer->removeGroupEncryptKeyCache(5);
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(5, 1).isNull());
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(5, 2).isNull());
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(6, 1), QStringLiteral("k6"));
}

TEST_F(ReceiveServicerCoreTest, RemovalsFromAnotherThreadMeetLookupsSafely) {
  ChatRoomPtr room;
  inDB([&](Connection& db) { room = servicer->getChatroomFromCacheOrDBByName(QStringLiteral("ivan"), db); });
  ASSERT_TRUE(room && room->chatRoomId());
  const auto roomId = room->chatRoomId();

  std::atomic<bool> done{false};
  // Removes the room over and over while the main thread looks it up, and changes the group and
  // key caches as well. The lambda uses locals by reference, so the thread has to be joined before
  // they go out of scope.
  std::thread remover([&] {
    while (!done.load()) {
      servicer->removeChatroomCache(roomId);
      servicer->removeGroupInfoCache(1);
      servicer->setGroupEncryptKeyCache(1, 1, QStringLiteral("k"));
      servicer->removeGroupEncryptKeyCache(1);
    }
  });
  // The loop counts hits and asserts nothing. A failed ASSERT would leave the test early, and
  // destroying a thread that was not joined ends the whole process.
  int found = 0;
  inDB([&](Connection& db) {
    for (int i = 0; i < 300; ++i) {
      if (const auto r = servicer->getChatroomFromCacheOrDB(roomId, db); r && r->chatRoomId() == roomId) ++found;
      if (servicer->getChatroomFromCacheOrDBByName(QStringLiteral("ivan"), db)) ++found;
    }
  });
  done = true;
  remover.join();
  // 300 passes with two lookups each make 600. Each lookup has to find the room, whether from the
  // cache or, just after a removal, from the table.
  EXPECT_EQ(found, 600);
}

TEST_F(ReceiveServicerCoreTest, StoredRowHelpersLookAtHiddenRowsToo) {
  const ChatPtr shown = stored(0, QStringLiteral("{\"text\":\"a\"}"));
  const ChatPtr mark = stored(400, QStringLiteral("{}"));
  // Hides the row directly in the table after `mark` was made, so the helpers below meet a row
  // that is stored but not shown.
  inDB([&](Connection& db) { db.executeUpdate("UPDATE Message SET show = 0 WHERE id = ?", {*mark->chatId()}); });

  inDB([&](Connection& db) {
    EXPECT_FALSE(servicer->checkChatBeDelete(shown, db));
    EXPECT_TRUE(servicer->checkChatBeDelete(mark, db));
    EXPECT_FALSE(servicer->checkChatBeDelete(nullptr, db));

    servicer->deleteChat(mark, db);
    // readEvenHide also finds hidden rows, so an empty answer means that the row is gone and not
    // just hidden.
    EXPECT_FALSE(Chat::readEvenHide(mark->chatId(), db));
    // The same object answered true above. Now that its row is deleted the answer is false, so it
    // rests on the stored row and not on the object alone.
    EXPECT_FALSE(servicer->checkChatBeDelete(mark, db));
    EXPECT_TRUE(Chat::readEvenHide(shown->chatId(), db));
  });
}

TEST_F(ReceiveServicerCoreTest, TimerStartsWithoutBlockingAndStopsAtTermination) {
  auto area = std::make_shared<CountingAutoDelete>();
  // A servicer keeps the area it was given. The factory is swapped further down, yet `first` goes
  // on ticking this area, and that is how the ticks of the two timers are told apart.
  DNMRIMMessageReceiveServicer::setAutoDeleteFactory([area](DNMRIMMessageReceiveServicer&) { return area; });
  auto first = std::make_shared<DNMRIMMessageReceiveServicer>();
  first->setUserName(accountName);
  ASSERT_EQ(first->autoDeleteArea(), area);

  // Started from a background queue while the main thread waits for that queue: the start must
  // not wait for the main thread.
  auto queue = platform::DispatchQueue::create(QStringLiteral("receive-test-launch"));
  ASSERT_TRUE(queue->sync([&] { first->launchSchedule(); }));
  // The area has been told of the launch by the time launchSchedule returns, without waiting for a
  // tick.
  EXPECT_EQ(area->launches.load(), 1);
  // Two ticks show that the timer repeats. The long limit leaves room for a slow machine, as the
  // timer fires once a second.
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->fires.load() >= 2; }, 10000));
  EXPECT_TRUE(first->isTimerRunning());
  first->launchSchedule();  // a second start makes no second timer

  first->terminateSchedule();
  EXPECT_FALSE(first->isTimerRunning());
  EXPECT_FALSE(first->internalQueue());
  // The count at the stop is the mark for both later checks: it must not grow while only the
  // second servicer runs, and it must grow once the first is started again.
  const int firesAtStop = area->fires.load();

  // A second servicer's timer ticks on the same loop; the first one's must not tick meanwhile.
  auto secondArea = std::make_shared<CountingAutoDelete>();
  DNMRIMMessageReceiveServicer::setAutoDeleteFactory(
      [secondArea](DNMRIMMessageReceiveServicer&) { return secondArea; });
  auto second = std::make_shared<DNMRIMMessageReceiveServicer>();
  second->launchSchedule();
  // Waiting for two ticks of the second timer takes long enough for a leftover timer of the first
  // servicer to fire and be noticed below.
  ASSERT_TRUE(testsupport::spinUntil([&] { return secondArea->fires.load() >= 2; }, 10000));
  EXPECT_EQ(area->fires.load(), firesAtStop);
  second->terminateSchedule();

  // A start after termination makes a new timer.
  first->launchSchedule();
  EXPECT_TRUE(first->isTimerRunning());
  ASSERT_TRUE(testsupport::spinUntil([&] { return area->fires.load() > firesAtStop; }, 10000));
  first->terminateSchedule();
}

TEST_F(ReceiveServicerCoreTest, InternalQueueHoldsTheServicerWeakly) {
  auto local = std::make_shared<DNMRIMMessageReceiveServicer>();
  // The test keeps its own pointer to the queue, so it can still wait on the queue after the
  // servicer is released.
  const auto queue = local->internalQueue();
  ASSERT_TRUE(queue);

  std::promise<void> gate;
  // A shared_future can be copied into the queued task, which a plain future cannot.
  std::shared_future<void> opened = gate.get_future().share();
  queue->async([opened] { opened.wait(); });
  std::atomic<bool> ran{false};
  // The gate task blocks the queue, so this one is still waiting when the servicer is released.
  // With the gate opened before the reset, it might run while the servicer was alive.
  local->asyncOnInternalQueue([&](DNMRIMMessageReceiveServicer&) { ran = true; });
  local.reset();  // released while the task waits
  gate.set_value();
  // This empty task is queued last. When it returns, the tasks before it have been dealt with and
  // `ran` has its final value.
  ASSERT_TRUE(queue->sync([] {}));
  EXPECT_FALSE(ran.load());

  // A live servicer runs it; a terminated one drops it.
  std::atomic<bool> ranLive{false};
  // Comparing addresses shows that the task is handed the servicer it was queued on, and not a
  // copy.
  servicer->asyncOnInternalQueue([&](DNMRIMMessageReceiveServicer& s) { ranLive = &s == servicer.get(); });
  ASSERT_TRUE(servicer->internalQueue()->sync([] {}));
  EXPECT_TRUE(ranLive.load());
  servicer->terminateSchedule();
  std::atomic<bool> ranAfter{false};
  servicer->asyncOnInternalQueue([&](DNMRIMMessageReceiveServicer&) { ranAfter = true; });
  // Asking for work after termination does not bring the queue back, and the task is dropped.
  EXPECT_FALSE(servicer->internalQueue());
  EXPECT_FALSE(ranAfter.load());
}

TEST_F(ReceiveServicerCoreTest, KeyMarkersAndReminderList) {
  // Adding answers whether the marker is new, so a caller can test and set it in one step: the
  // first gets true, a repeat gets false until the marker is removed.
  EXPECT_TRUE(servicer->addGetKeyFlag(QStringLiteral("g1")));
  EXPECT_FALSE(servicer->addGetKeyFlag(QStringLiteral("g1")));
  EXPECT_TRUE(servicer->hasGetKeyFlag(QStringLiteral("g1")));
  servicer->removeGetKeyFlag(QStringLiteral("g1"));
  EXPECT_FALSE(servicer->hasGetKeyFlag(QStringLiteral("g1")));

  const QString a = QStringLiteral("target_bob_keyID_1_keyOwner_bob");
  const QString b = QStringLiteral("target_bob_keyID_12_keyOwner_bob");
  const QString c = QStringLiteral("target_carl_keyID_1_keyOwner_carl");
  for (const QString& id : {a, b, c}) EXPECT_TRUE(servicer->addAskKeyFlag(id));
  EXPECT_FALSE(servicer->addAskKeyFlag(a));
  // The underscore at the end of the prefix matters. With it, only keyID_1 matches; without it,
  // "target_bob_keyID_1" would also be the start of the keyID_12 marker and remove that one too.
  servicer->removeAskKeyFlagsWithPrefix(QStringLiteral("target_bob_keyID_1_"));
  EXPECT_FALSE(servicer->hasAskKeyFlag(a));
  EXPECT_TRUE(servicer->hasAskKeyFlag(b));
  EXPECT_TRUE(servicer->hasAskKeyFlag(c));

  EXPECT_TRUE(servicer->remindOthersArray().isEmpty());
  servicer->setRemindOthersArray({QStringLiteral("r1")});
  EXPECT_EQ(servicer->remindOthersArray(), QStringList{QStringLiteral("r1")});

  EXPECT_EQ(DNMRIMMessageReceiveServicer::splitTopic(QStringLiteral("user/amy/MessageBox")),
            (QStringList{QStringLiteral("user"), QStringLiteral("amy"), QStringLiteral("MessageBox")}));
}

TEST_F(ReceiveServicerCoreTest, InstallRegistersTheKindAndRoutesDueDatesToTheSignedInAccount) {
  DNMRIMMessageReceiveServicer::install();
  DNMRIMMessageReceiveServicer::install();  // twice is once
  // Installing wires the real auto-delete into every servicer made afterwards.
  EXPECT_TRUE(std::dynamic_pointer_cast<receiving::AutoDelete>(
      std::make_shared<DNMRIMMessageReceiveServicer>()->autoDeleteArea()));
  // A test's own area replaces it once installed.
  auto area = std::make_shared<CountingAutoDelete>();
  // This has to be set before the account starts, because the start makes the servicer and with it
  // the area.
  DNMRIMMessageReceiveServicer::setAutoDeleteFactory([area](DNMRIMMessageReceiveServicer&) { return area; });

  // Installing only registers how to make the servicer. None exists for the account until the
  // system starts it.
  EXPECT_FALSE(DNMRIMMessageReceiveServicer::forAccount(accountName));
  DNMRIMSystem::defaultIMSystem().startWithAccountName(accountName);
  const auto running = DNMRIMMessageReceiveServicer::forAccount(accountName);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->userName(), accountName);
  // forAccount and the system's own lookup have to name the same object, or work could go to a
  // servicer that is not the running one.
  EXPECT_EQ(std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
                DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(accountName)),
            running);
  EXPECT_TRUE(running->isTimerRunning());
  EXPECT_EQ(area->launches.load(), 1);
  EXPECT_TRUE(LoginManager::reconnectRedoHandlers().redoMessageReceive);

  // A row that gets a due date goes to the signed-in account's auto-delete list.
  const ChatPtr row = stored(0, QStringLiteral("{\"text\":\"a\"}"));
  MessageHooks::autoDelete_AddDuedateMessage(row);
  {
    // The braces around this block release the lock before the hook is called again. The area
    // takes the same mutex when a row is added, so holding it across that call would block
    // forever.
    std::lock_guard lock(area->mutex);
    ASSERT_EQ(area->added.size(), 1u);
    // The list holds the very object passed to the hook, not a copy read back from the table.
    EXPECT_EQ(area->added.front(), row);
  }

  // With another account signed in, nothing is listed.
  LoginManager::instance().setLoginAccountName(accountName + QStringLiteral("-other"));
  MessageHooks::autoDelete_AddDuedateMessage(row);
  LoginManager::instance().setLoginAccountName(accountName);
  std::lock_guard lock(area->mutex);
  EXPECT_EQ(area->added.size(), 1u);
}
