// The chat list's one serial loader: results come back on the main thread, only the newest load
// is applied, and nothing comes back once the loader is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <future>

#include "ChatListTestSupport.h"
#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/chatlist/ChatListLoader.h"

using namespace chatlist;
using chatlisttest::groupRow;
using chatlisttest::unreadMessage;

namespace {

class ChatListLoaderTest : public chatlisttest::ChatListTest {
 protected:
  // Bob's room and group 601 are the two rows an unfiltered load returns. The value kept in bob is
  // the id of his room, which later serves as row id and as key of the expiry table.
  void SetUp() override {
    ChatListTest::SetUp();
    bob = addPerson(QStringLiteral("bob"));
    addGroup(601, groupRow(QStringLiteral("team")));
  }
  static bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
  // Lets the main queue run what was handed to it so far.
  static void pumpMainQueue() { ASSERT_TRUE(testsupport::drain()); }
  qint64 bob = 0;
};

// Thread and flag are recorded inside the callback, because the flag must already be cleared when
// the rows arrive, not some time later. flagAtDelivery starts as true, so it can only pass if the
// callback really saw a cleared flag.
TEST_F(ChatListLoaderTest, DeliversSortedRowsOnTheMainThreadAndClearsTheReloadFlag) {
  recordtest::LogCapture log;
  DataBaseManager::instance().setChatRoomDataUpdate(true);
  ChatListLoader loader;
  std::optional<ChatListLoader::LoadResult> result;
  bool deliveredOnMain = false;
  bool flagAtDelivery = true;
  const quint64 generation = loader.requestLoad(snapshot(), [&](const ChatListLoader::LoadResult& r) {
    deliveredOnMain = onMainThread();
    flagAtDelivery = DataBaseManager::instance().chatRoomDataUpdate();
    result = r;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(generation, 1u);
  EXPECT_EQ(result->generation, 1u);
  EXPECT_TRUE(deliveredOnMain);
  EXPECT_FALSE(flagAtDelivery);
  EXPECT_GE(result->seconds, 0.0);
  EXPECT_EQ(describe(result->rows).size(), 2);
  EXPECT_TRUE(log.contains(kLogLoadStart));
  EXPECT_EQ(log.lines(QStringLiteral("Chat start load new dataSourece load DB done ")).size(), 1);
}

// Two loads overlap: the older one finishes last on its queue but must not replace the newer list.
TEST_F(ChatListLoaderTest, AnOlderLoadFinishingLateIsDropped) {
  ChatListLoader loader;
  // The promise works as a gate: the hook holds load 1 after its rows are built and before they
  // are handed over, and lets other generations pass.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> firstBuilt{false};
  loader.setAfterLoadForTesting([&](quint64 generation) {
    if (generation != 1) return;
    firstBuilt = true;
    released.wait();
  });
  QList<quint64> applied;
  QStringList shown;
  auto apply = [&](const ChatListLoader::LoadResult& r) {
    applied << r.generation;
    shown = describe(r.rows);
  };
  DataBaseManager::instance().setChatRoomDataUpdate(true);
  loader.requestLoad(snapshot(), apply);  // "All": the room and the group
  // Waiting here makes the overlap certain. If the second request came before load 1 had built its
  // rows, the test would not show that a finished result is dropped.
  ASSERT_TRUE(testsupport::spinUntil([&] { return firstBuilt.load(); }));
  // The filter differs on purpose: load 1 would show the room and the group, load 2 only the
  // group, so the rows tell which load was applied.
  loader.requestLoad(snapshot(2), apply);  // groups only
  // The gate opens only after the second request has raised the generation to 2. Opened earlier,
  // load 1 could still be the newest and would rightly be applied.
  release.set_value();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !applied.isEmpty(); }));
  // The older hand-over reached the main queue first, so it has been seen (and dropped) by now.
  EXPECT_EQ(applied, QList<quint64>{2});
  EXPECT_EQ(shown, QStringList{g(601)});
  EXPECT_FALSE(DataBaseManager::instance().chatRoomDataUpdate());
  EXPECT_EQ(loader.loadGeneration(), 2u);
}

TEST_F(ChatListLoaderTest, OfRequestsMadeTogetherOnlyTheLastIsApplied) {
  ChatListLoader loader;
  QList<quint64> applied;
  for (int i = 0; i < 3; ++i)
    loader.requestLoad(snapshot(i == 2 ? std::optional<int>(2) : std::nullopt),
                       [&](const ChatListLoader::LoadResult& r) { applied << r.generation; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return applied.contains(3u); }));
  // Seeing generation 3 doesn't prove that 1 and 2 were dropped. Running out the loader's queue
  // and then the main queue gives a late hand-over the chance to show up in applied.
  loader.queue()->sync([] {});
  pumpMainQueue();
  EXPECT_EQ(applied, QList<quint64>{3});
}

TEST_F(ChatListLoaderTest, NothingIsHandedOverOnceTheLoaderIsGone) {
  auto loader = std::make_unique<ChatListLoader>();
  // The queue is held separately so that it outlives the loader and can still be run out after the
  // reset.
  const platform::DispatchQueue::Ptr queue = loader->queue();
  bool called = false;
  loader->requestLoad(snapshot(), [&](const ChatListLoader::LoadResult&) { called = true; });
  loader->requestTagList(accountName, {}, [&](const QList<TagModelPtr>&) { called = true; });
  loader->requestExpiry(accountName, [&](const ExpiryTables&) { called = true; });
  loader.reset();
  // The order matters: first the work left on the queue ends, then the main queue runs whatever
  // that work handed over. Only after both does an unset flag mean that nothing was delivered.
  queue->sync([] {});
  pumpMainQueue();
  EXPECT_FALSE(called);
}

TEST_F(ChatListLoaderTest, TagListAndExpiryComeBackCountedOnTheMainThread) {
  addTag(3, QStringLiteral("friends"));
  addTagMember(3, QStringLiteral("bob"), 11, 1);
  addMessage(bob, unreadMessage());
  addMessage(bob, expiredOwnMessage());
  ChatListLoader loader;
  int olderCalls = 0;
  std::optional<QList<TagModelPtr>> entries;
  // This request is replaced by the next one before its result can be applied, so its callback
  // must never run. The expiry request further down doesn't replace the tag request: both results
  // are awaited together.
  loader.requestTagList(accountName, {}, [&](const QList<TagModelPtr>&) { ++olderCalls; });
  loader.requestTagList(accountName, {}, [&](const QList<TagModelPtr>& e) {
    EXPECT_TRUE(onMainThread());
    entries = e;
  });
  std::optional<ExpiryTables> tables;
  loader.requestExpiry(accountName, [&](const ExpiryTables& t) {
    EXPECT_TRUE(onMainThread());
    tables = t;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return entries && tables; }));
  EXPECT_EQ(olderCalls, 0);
  ASSERT_EQ(entries->size(), 5);
  // Bob's one unread message counts in the first entry and again in the last. His expired own
  // message adds to neither; it shows up as the single room key in the expiry tables.
  EXPECT_EQ(entries->at(0)->unreadCount, 1);
  EXPECT_EQ(entries->at(4)->unreadCount, 1);
  for (const TagModelPtr& e : *entries) EXPECT_FALSE(e->isSelected);
  EXPECT_EQ(tables->rooms.keys(), QStringList{QString::number(bob)});
}

TEST_F(ChatListLoaderTest, RereadComesBackFreshWhileTheShownRowStaysUntouched) {
  ChatListLoader loader;
  std::optional<ChatListLoader::LoadResult> loaded;
  loader.requestLoad(snapshot(1), [&](const ChatListLoader::LoadResult& r) { loaded = r; });  // Friend
  ASSERT_TRUE(testsupport::spinUntil([&] { return loaded.has_value(); }));
  QList<ChatListRow> shown = loaded->rows;
  ASSERT_EQ(describe(shown), QStringList{r(bob)});
  EXPECT_EQ(rowRoom(shown.first())->badge, 0);

  // A message arrives, as receiving stores it: the row and the room's last message id.
  const qint64 arrived = addMessage(bob, unreadMessage());
  exec(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {arrived, bob});
  // The copied row still points to the same room object as the list. After the re-read it shows
  // that this object kept badge 0, so the new count went into the copy passed to requestReread.
  const ChatListRow original = shown.first();
  std::optional<ChatListRow> fresh;
  loader.requestReread(copyRow(original), [&](const ChatListRow& row) {
    EXPECT_TRUE(onMainThread());
    fresh = row;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return fresh.has_value(); }));
  EXPECT_EQ(rowRoom(*fresh)->badge, 1);
  EXPECT_EQ(rowRoom(original)->badge, 0);
  // Only this call changes what is shown: the row at index 0 goes from badge 0 to 1. The loader
  // just delivers the fresh row and leaves the replacing to the caller.
  EXPECT_EQ(ChatListLiveUpdate::applyRefreshedRow(shown, *fresh), 0);
  EXPECT_EQ(rowRoom(shown.first())->badge, 1);
}

}  // namespace
