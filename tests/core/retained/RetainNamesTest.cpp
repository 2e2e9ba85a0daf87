// The servicer's name, avatar-key and bubble-colour caches, non-friend adds, batched profile
// fetches, the rate limits at socket connect and activation, and the seams it fills.
#include <QJsonDocument>

#include "RetainedTestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Announce.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"

namespace retainedtest {
namespace {

// Both the request log and the canned failure reply look requests up by this path, so the two stay
// in step through one constant.
const QString kBatchPath = QStringLiteral("/brisvane/profile/name/batch/get");

// Fixture for the name, key and colour lookups. Its helpers put contact rows straight into the
// database, behind the servicer's back, and read the batch fetches back from the emulator's
// request log, so a test can compare what is stored, what is cached and what was sent.
class RetainNamesTest : public RetainedTest {
 protected:
  void SetUp() override {
    RetainedTest::SetUp();
    // A fatal assertion in the base only leaves the base's SetUp, not this one. Without this check
    // the next line would use a servicer that may never have been made.
    if (HasFatalFailure()) return;
    servicer->setUser_id(AccountPreferenceManager::instance().getAccountID(QStringLiteral("alice")));
  }
  void TearDown() override {
    // The callbacks are static, shared by all servicers, and would outlive the test that set them.
    // They are emptied before the base tears down so the next test starts without them.
    DNMRIMRetainMessageServicer::setLaterAreas({});
    RetainedTest::TearDown();
  }

  // Inserts a row and returns the very object that was inserted, not a fresh read. Leaving out the
  // colour stores none, which differs from storing 0. A failed insert is reported but does not
  // stop the test.
  static ContactPtr addContact(const QString& name, const QString& displayName, bool isFriend,
                               std::optional<qint64> color = std::nullopt) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = displayName;
    contact->isFriend = isFriend;
    contact->textBubbleColor = color;
    inDB([&](database::Connection& db) { EXPECT_TRUE(contact->createWithDB(db)); });
    return contact;
  }
  // Reads the row afresh, so it shows what is stored and not what a cache or an earlier object
  // holds. The result is null when there is no such row, which tests use to prove that a contact
  // is absent.
  static ContactPtr readContact(const QString& name) {
    ContactPtr contact;
    inDB([&](database::Connection& db) { contact = Contact::readByAccountName(name, db); });
    return contact;
  }
  // The names of every batch request so far, one list per request.
  QList<QStringList> batches() {
    // The order of requests and of the names inside each is kept, so comparing the whole list
    // checks the grouping, the order and the absence of extra requests in one go.
    QList<QStringList> lists;
    for (const QJsonValue& request : emulator->requests(kBatchPath)) {
      const QJsonObject body = request.toObject().value("json").toObject();
      QStringList names;
      for (const QJsonValue& name : body.value("userNames").toArray()) names << name.toString();
      lists << names;
    }
    return lists;
  }
  // Fetches go out in the background, so tests wait here before reading batches().
  bool waitForBatches(int count) { return emulator->waitForRequests(kBatchPath, count); }
};

TEST_F(RetainNamesTest, DisplayNamesFollowTheirRulesAndAreCachedWhereTheyShouldBe) {
  ASSERT_TRUE(AccountPreferenceManager::instance().setDisplayName(QStringLiteral("Alice A."), "alice"));
  addContact("bob", "Bob B.", true);
  addContact("nameless", "", true);
  auto edited = addContact("edited", "Service Name", true);
  edited->editDisplayName = QStringLiteral("My Name");
  // The user's own name is written by a separate update once the row exists; the lookup must then
  // prefer it to the service's name.
  edited->updateEditDisplayName();
  struct Case {
    const char* name;
    const char* expected;
    bool cached;
  };
  // Each row gives a name, the answer and whether it is cached. An empty name and an anonymous one
  // are answered without caching. A contact with an empty display name yields the empty text, not
  // its account name, while a name without a row falls back to itself; both of these are cached.
  const Case cases[] = {
      {"", "", false},
      {"alice", "Alice A.", true},
      {"anonymous12", "anonymous12", false},
      {"bob", "Bob B.", true},
      {"nameless", "", true},
      {"edited", "My Name", true},
      {"stranger", "stranger", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(servicer->getDisplayNameFromAccountName(c.name), c.expected);
    // Must follow the lookup, since it is the lookup that fills the cache.
    EXPECT_EQ(servicer->displayNameIsCached(c.name), c.cached);
  }
  // A cached answer stands until the name is dropped.
  auto bob = readContact("bob");
  // The change goes through a separately read object and straight to the database, so the servicer
  // is not told and its cached "Bob B." becomes stale.
  bob->displayName = QStringLiteral("Bob Renamed");
  inDB([&](database::Connection& db) { bob->updateDisplayNameWithDB(db); });
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Bob B.");
  servicer->removeDisplayNameCacheByName("bob");
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("bob"), "Bob Renamed");
  servicer->removeDisplayNameAllCache();
  EXPECT_FALSE(servicer->displayNameIsCached("alice"));
  EXPECT_FALSE(servicer->displayNameIsCached("stranger"));
}

TEST_F(RetainNamesTest, EachCacheKeepsAtMostTenNames) {
  // One name more than the limit: user0 to user10 are eleven, so a single entry has to go from
  // each cache.
  for (int i = 0; i < 11; ++i) {
    const QString name = QStringLiteral("user%1").arg(i);
    // The colour is i + 1 so that user0 does not get 0, the value that also stands for a missing
    // contact.
    addContact(name, name.toUpper(), true, i + 1);
    servicer->getDisplayNameFromAccountName(name);
    servicer->getPhotoKeyFromAccountName(name);
    servicer->getTextBubbleColorFromAccountName(name);
  }
  int names = 0, keys = 0, colors = 0;
  for (int i = 0; i < 11; ++i) {
    const QString name = QStringLiteral("user%1").arg(i);
    // Each bool adds 0 or 1, so the sum is the number of names still cached.
    names += servicer->displayNameIsCached(name);
    keys += servicer->photoKeyIsCached(name);
    colors += servicer->bubbleColorIsCached(name);
  }
  EXPECT_EQ(names, DNMRIMRetainMessageServicer::kCacheCountLimit);
  EXPECT_EQ(keys, DNMRIMRetainMessageServicer::kCacheCountLimit);
  EXPECT_EQ(colors, DNMRIMRetainMessageServicer::kCacheCountLimit);
  // The newest entry is the one kept.
  EXPECT_TRUE(servicer->displayNameIsCached("user10"));
  // The entry that made room is the oldest: adding user10 pushed out user0.
  EXPECT_FALSE(servicer->displayNameIsCached("user0"));
}

TEST_F(RetainNamesTest, ColoursAndAvatarKeysCacheOnlyWhatWasFound) {
  // No contact row: 0 and nothing cached, so a colour stored later is picked up.
  EXPECT_EQ(servicer->getTextBubbleColorFromAccountName("carol"), 0);
  // Were the 0 cached, the lookup after the insert would still answer 0 instead of 7.
  EXPECT_FALSE(servicer->bubbleColorIsCached("carol"));
  addContact("carol", "Carol", true, 7);
  EXPECT_EQ(servicer->getTextBubbleColorFromAccountName("carol"), 7);
  EXPECT_TRUE(servicer->bubbleColorIsCached("carol"));
  EXPECT_EQ(servicer->getTextBubbleColorFromAccountName(""), 0);
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(4, "alice"));
  EXPECT_EQ(servicer->getTextBubbleColorFromAccountName("alice"), 4);

  // The own account without an avatar: nothing, not cached; with one: cached.
  EXPECT_TRUE(servicer->getPhotoKeyFromAccountName("alice").isNull());
  EXPECT_FALSE(servicer->photoKeyIsCached("alice"));
  ASSERT_TRUE(AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("ownkey"), "alice"));
  EXPECT_EQ(servicer->getPhotoKeyFromAccountName("alice"), "ownkey");
  EXPECT_TRUE(servicer->photoKeyIsCached("alice"));
  // Others without one: the empty text, cached either way.
  const QString none = servicer->getPhotoKeyFromAccountName("nobody");
  // QString tells null from empty. Null is the uncached answer for the own account without an
  // avatar, while the empty text is a cached answer, so both halves of the check matter.
  EXPECT_TRUE(!none.isNull() && none.isEmpty());
  EXPECT_TRUE(servicer->photoKeyIsCached("nobody"));
}

TEST_F(RetainNamesTest, ANonFriendsProfileIsFetchedOnceInTheServicersLife) {
  // Not being a friend is what makes the name lookup queue a profile fetch.
  addContact("carol", "Carol", false);
  emulator->addAccount("carol", "carol-token", 4242);
  // The service's profile agrees, so the name stands whenever the fetched profile is applied.
  emulator->control("profile.setProfile", {{"name", "carol"}, {"nickname", "Carol"}});
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("carol"), "Carol");
  ASSERT_TRUE(waitForBatches(1));
  // With the cached name gone, the second lookup has to go through the contact row again, where a
  // repeated fetch would be queued if nothing remembered the first.
  servicer->removeDisplayNameCacheByName("carol");
  EXPECT_EQ(servicer->getDisplayNameFromAccountName("carol"), "Carol");
  // A later fetch of another name shows whether carol was queued again.
  servicer->getProfileFromServerByName("bob");
  ASSERT_TRUE(waitForBatches(2));
  EXPECT_EQ(batches(), (QList<QStringList>{{"carol"}, {"bob"}}));
}

TEST_F(RetainNamesTest, NamesQueuedTogetherGoOutInOneRequestAndBadNamesNever) {
  // Ten names go in and five come out. The empty name, "system" and those with @, # or a space are
  // dropped, while dots, dashes, underscores and capitals pass. The rest keep their order and
  // spelling.
  for (const char* name : {"bob", "a@b", "carol", "system", "dave", "x#y", "erin", "with space", "", "Frank.B-1_"})
    servicer->getProfileFromServerByName(name);
  // Waiting here closes the first batch; queued sooner, "last" could join it and the two lists
  // would no longer be distinct.
  ASSERT_TRUE(waitForBatches(1));
  servicer->getProfileFromServerByName("last");
  ASSERT_TRUE(waitForBatches(2));
  EXPECT_EQ(batches(), (QList<QStringList>{{"bob", "carol", "dave", "erin", "Frank.B-1_"}, {"last"}}));
}

TEST_F(RetainNamesTest, LargeListsAreSplitAndEveryCompletionIsCalled) {
  QStringList names;
  for (int i = 0; i < 1700; ++i) names << QStringLiteral("n%1").arg(i);
  // The completion's code is what await returns, and 1 means success. It comes after all parts of
  // the split list, so the log can be read at once without waiting.
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames(names, done); }), 1);
  const auto sent = batches();
  // Fatal, because the indexing below needs three lists.
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0].size(), 801);
  EXPECT_EQ(sent[1].size(), 801);
  // 1700 - 801 - 801 leaves 98 for the last request.
  EXPECT_EQ(sent[2].size(), 98);
  // Joined in order, the parts equal the input, so no name is lost or sent twice at the
  // boundaries.
  EXPECT_EQ(sent[0] + sent[1] + sent[2], names);

  // 999 names still go in one request.
  emulator->clearRequests();
  // 999 is more than the 801 of a split part, so the size at which a list is split is not the size
  // of its parts.
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames(names.mid(0, 999), done); }), 1);
  EXPECT_EQ(batches().size(), 1);

  // Nothing to send, or no credentials: no request, the completion reports the failure.
  emulator->clearRequests();
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames({}, done); }),
            DNMRIMRetainMessageServicer::kLocalFailure);
  // An empty token stands for missing credentials; it is restored below because the failure case
  // after it must really reach the service.
  servicer->setToken(QString());
  EXPECT_EQ(await([&](auto done) { servicer->getProfileFromServerByNames({"bob"}, done); }),
            DNMRIMRetainMessageServicer::kLocalFailure);
  servicer->setToken(tokenOf("alice"));
  // A failed request reports its code and is not repeated.
  emulator->respond({{"method", "POST"}, {"path", kBatchPath}, {"status", 500}, {"json", QJsonObject()}});
  EXPECT_NE(await([&](auto done) { servicer->getProfileFromServerByNames({"bob"}, done); }), 1);
  // The log was last cleared before the two local failures, so this one request also proves that
  // neither of them sent anything.
  EXPECT_EQ(batches().size(), 1);
}

TEST_F(RetainNamesTest, SendersWithoutAContactRowAreAddedOnce) {
  inDB([&](database::Connection& db) { servicer->autoAddContactByName("Dave", "Dave D.", "davekey", db); });
  // Added as "Dave" but found as "dave": the account name is stored in lower case, and the fetch
  // uses that form too.
  auto dave = readContact("dave");
  ASSERT_TRUE(dave);
  EXPECT_FALSE(dave->isFriend);
  EXPECT_EQ(dave->displayName, "Dave D.");
  ASSERT_TRUE(waitForBatches(1));
  // Tried once per name: a second call neither adds the removed row again nor fetches.
  inDB([&](database::Connection& db) { dave->deleteWithDB(db); });
  inDB([&](database::Connection& db) { servicer->autoAddContactByName("Dave", "Dave D.", "davekey", db); });
  EXPECT_FALSE(readContact("dave"));
  // A known contact is not added, so nothing is fetched for it.
  addContact("bob", "Bob", true);
  inDB([&](database::Connection& db) { servicer->autoAddContactByName("bob", "Bob", "", db); });
  // A fetch for bob would have been queued before this one, so once the sentinel is out, bob's
  // absence from the log is conclusive.
  servicer->getProfileFromServerByName("sentinel");
  ASSERT_TRUE(waitForBatches(2));
  EXPECT_EQ(batches(), (QList<QStringList>{{"dave"}, {"sentinel"}}));
  // No name: nothing.
  inDB([&](database::Connection& db) { servicer->autoAddContactByName("", "x", "", db); });
}

TEST_F(RetainNamesTest, RemoteControlsAtConnectAndKanbansOnActivationAreRateLimited) {
  // The callbacks hold the journal by shared pointer, so it stays valid even if a background fetch
  // calls one late.
  auto calls = std::make_shared<enginetest::Journal>();
  DNMRIMRetainMessageServicer::setLaterAreas({[calls](DNMRIMRetainMessageServicer&) { calls->add("remote"); },
                                              [calls](DNMRIMRetainMessageServicer&) { calls->add("boards"); }});
  // Time is moved by hand instead of waited for; it is atomic because the servicer may read it
  // from another thread.
  auto clock = std::make_shared<std::atomic<double>>(1700000000.0);
  servicer->setClock([clock] { return clock->load(); });

  // Never fetched: the first connect fetches.
  servicer->checkAnnounceAndRemoteControl();
  EXPECT_EQ(calls->count("remote"), 1);
  servicer->getAllTopicRetainMessage();  // stamps the time (and fetches once itself)
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->count("remote") == 2; }));
  const double start = *servicer->lastExecuteGetAnnounceAndRemoteControlTime();
  // The limit is ten minutes and includes its end: 540 seconds after the stamp is too early, 600
  // is enough.
  clock->store(start + 9 * 60);
  servicer->checkAnnounceAndRemoteControl();
  EXPECT_EQ(calls->count("remote"), 2);
  clock->store(start + 10 * 60);
  servicer->checkAnnounceAndRemoteControl();
  EXPECT_EQ(calls->count("remote"), 3);

  // Activation, through the application's notification while the servicer runs.
  servicer->launchSchedule();
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->count("boards") == 2; }));  // the start-up fetch
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  // The start-up fetch does not hold back the first activation, which fetches at once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->count("boards") == 3; }));
  // 20 seconds after the last board fetch is too soon, so this activation must leave both the
  // count and the stamp alone. The next step reads the stamp again and so lands exactly 30 seconds
  // after that same fetch, which is enough.
  clock->store(*servicer->lastExecuteGetBoard() + 20);
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  clock->store(*servicer->lastExecuteGetBoard() + 30);
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->count("boards") == 4; }));
  EXPECT_EQ(*servicer->lastExecuteGetBoard(), clock->load());
  // A stopped servicer no longer listens.
  servicer->terminateSchedule();
  // An hour is far beyond the 30 second limit, so only the ended subscription can explain a stamp
  // that stays behind.
  clock->store(clock->load() + 3600);
  center.post(foundation::kApplicationDidBecomeActiveNotification);
  EXPECT_LT(*servicer->lastExecuteGetBoard(), clock->load());
}

// Counts the hub's read-mark refreshes.
class ReadMarkHub : public MessageUpdateHub {
 public:
  std::atomic<int> readUpdates{0};
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>&, int) override {}
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override { readUpdates.fetch_add(1); }
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}
};

TEST_F(RetainNamesTest, KanbanActivityRefreshesReadMarksOnlyForTheSignedInAccount) {
  // The hub is process-wide, so the earlier one is kept and put back at the end.
  const auto previous = MessageHooks::messageUpdateHub();
  auto hub = std::make_shared<ReadMarkHub>();
  MessageHooks::setMessageUpdateHub(hub);
  auto bobs = std::make_shared<DNMRIMRetainMessageServicer>();
  bobs->setUserName(QStringLiteral("bob"));
  servicer->launchSchedule();
  bobs->launchSchedule();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kBoardDataUpdateNotification);
  // Read straight after the post with no wait, so the refresh must happen while the notification
  // is being delivered.
  EXPECT_EQ(hub->readUpdates.load(), 1);  // alice's servicer only: she is signed in
  servicer->terminateSchedule();
  // Bob's servicer is still running and listening here; the count stays at 1 because he is not the
  // signed-in account.
  center.post(foundation::kBoardDataUpdateNotification);
  EXPECT_EQ(hub->readUpdates.load(), 1);
  bobs->terminateSchedule();
  MessageHooks::setMessageUpdateHub(previous);
}

TEST_F(RetainNamesTest, InstalledKindFillsTheSocketAndNoticeSeams) {
  auto calls = std::make_shared<enginetest::Journal>();
  // The second callback, the one for boards, is left empty, and the start-up fetch has to cope
  // with that.
  DNMRIMRetainMessageServicer::setLaterAreas({[calls](DNMRIMRetainMessageServicer&) { calls->add("remote"); }, {}});
  addContact("carol", "Carol C.", true);
  // Must come before the start, because the system creates its servicer from the installed kind
  // and the casts below rely on that.
  DNMRIMRetainMessageServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const auto running = DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName("alice");
  ASSERT_TRUE(running);
  // Notices of alice name carol the way her servicer does, and the answer is its cache's.
  EXPECT_EQ(Announce::retainedDisplayName("alice", "carol"), QString("Carol C."));
  EXPECT_TRUE(DNMRIMRetainMessageServicer::forAccount("alice")->displayNameIsCached("carol"));
  // Without a running servicer there is no answer at all, which differs from an answer that merely
  // repeats the account name.
  EXPECT_EQ(Announce::retainedDisplayName("nobody-running", "carol"), std::nullopt);
  // The socket's events reach the servicer.
  const auto socket = std::dynamic_pointer_cast<engine::SocketRetainedMessages>(running);
  ASSERT_TRUE(socket);
  ASSERT_TRUE(testsupport::spinUntil([&] { return calls->count("remote") == 1; }));  // the start-up fetch
  // A direct request from the socket fetches regardless of the time limit, unlike the check
  // further down.
  socket->remoteControl_getPersonalRemoteControl();
  EXPECT_EQ(calls->count("remote"), 2);
  // The start-up fetch was just now: connecting does not fetch again.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return DNMRIMRetainMessageServicer::forAccount("alice")->lastExecuteGetAnnounceAndRemoteControlTime().has_value();
  }));
  socket->checkAnnounceAndRemoteControl();
  EXPECT_EQ(calls->count("remote"), 2);
  // The receive servicer's profile requests are batched fetches now.
  const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(running);
  ASSERT_TRUE(requests);
  requests->getProfileFromServerByName("bob");
  ASSERT_TRUE(waitForBatches(1));
  EXPECT_EQ(batches(), (QList<QStringList>{{"bob"}}));
  // The system is a singleton, so without this alice's servicer would go on running into the next
  // test.
  DNMRIMSystem::defaultIMSystem().clear();
}

}  // namespace
}  // namespace retainedtest
