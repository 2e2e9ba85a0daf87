// The post servicer's memory cache of posts, the read state of posts and each room's cached post
// list in the account's database, and its place in the engine registry.
#include "PostServicerFixture.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/PostCache.h"
#include "core/database/records/PostRead.h"
#include "core/foundation/MiscUtil.h"

namespace postservicertest {
namespace {

// Builds a post with nothing but its id set, which is what the memory cache finds posts by;
// nullopt gives a post that cannot be looked up.
posts::PostPtr postWithID(std::optional<qint64> id) {
  auto post = std::make_shared<posts::Post>();
  post->noteID = id;
  return post;
}

// Reads the row straight from alice's database queue instead of asking the servicer, so a test
// sees what was really written. Null means the room has no row; a missing queue also gives null
// but fails the expectation as well. The lambda fills a local by reference, so this relies on
// inDatabase finishing before it returns.
PostCachePtr storedCache(const QString& roomID) {
  PostCachePtr cache;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  EXPECT_TRUE(queue);
  if (queue) queue->inDatabase([&](database::Connection& db) { cache = PostCache::getPostCacheByRoomID(roomID, db); });
  return cache;
}

TEST_F(PostServicerTest, PostsAreKeptByTheirIdAtMostTen) {
  const posts::PostPtr post = postWithID(42);
  servicer->setPostToCache(post);
  EXPECT_EQ(servicer->getPostByCache(42), post);
  EXPECT_FALSE(servicer->getPostByCache(43));
  EXPECT_FALSE(servicer->getPostByCache(std::nullopt));

  // Ids 100 to 108 are nine posts and 42 is the tenth, so the cache is exactly full and must still
  // hold every one of them.
  for (qint64 id = 100; id < 109; ++id) servicer->setPostToCache(postWithID(id));
  // A post without id is not kept, and so takes no one's place.
  servicer->setPostToCache(postWithID(std::nullopt));
  servicer->setPostToCache(nullptr);
  EXPECT_EQ(servicer->getPostByCache(42), post);
  for (qint64 id = 100; id < 109; ++id) EXPECT_TRUE(servicer->getPostByCache(id)) << id;

  // The eleventh post forces one out. Which of the older ones goes is left open: the survivors are
  // counted, and only the newcomer, 200, has to be among them.
  servicer->setPostToCache(postWithID(200));
  int kept = servicer->getPostByCache(42) ? 1 : 0;
  for (qint64 id = 100; id < 109; ++id) kept += servicer->getPostByCache(id) ? 1 : 0;
  kept += servicer->getPostByCache(200) ? 1 : 0;
  EXPECT_EQ(kept, DNMRPostServicer::kMemoryCacheCount);
  EXPECT_TRUE(servicer->getPostByCache(200));
}

TEST_F(PostServicerTest, ReadStateOfPosts) {
  constexpr qint64 kReadAt = 1700000000000;
  servicer->readPost(7, kReadAt);
  // The write is polled for. A post without a row counts as unread, so the answer turning false
  // shows that the row has arrived.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isUnreadPost(7, kReadAt); }, 15000));
  // With kReadAt stored for post 7, only a later time makes it unread; an equal or earlier one
  // does not. A missing row means unread, yet a missing id or time means read, even for post 8,
  // which has no row.
  const struct {
    const char* name;
    std::optional<qint64> id;
    std::optional<qint64> time;
    bool unread;
  } cases[] = {
      {"no row", 8, kReadAt, true},
      {"read at that time", 7, kReadAt, false},
      {"changed after it was read", 7, kReadAt + 1, true},
      {"read after the time", 7, kReadAt - 1, false},
      {"no id", std::nullopt, kReadAt, false},
      {"no time", 8, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(servicer->isUnreadPost(c.id, c.time), c.unread);
  }
  // A later read replaces the time.
  servicer->readPost(7, kReadAt + 5);
  // Against the old time kReadAt + 5 would be unread, just as kReadAt + 1 was above, so false here
  // proves the replacement.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isUnreadPost(7, kReadAt + 5); }, 15000));
}

TEST_F(PostServicerTest, RoomPostListsReachTheDatabase) {
  const QJsonObject reply{{"status", 1}, {"notes", QJsonArray{QJsonObject{{"noteId", 5}}}}};
  servicer->updatePostCache(reply, "501-502", 1700000);
  ASSERT_TRUE(testsupport::spinUntil([] { return storedCache("501-502") != nullptr; }, 15000));
  const PostCachePtr stored = storedCache("501-502");
  EXPECT_EQ(stored->postData, MiscUtil::dictionaryToString(reply));
  EXPECT_EQ(stored->updateTime, 1700000);

  // Nothing is stored without a room, a reply or a time, nor a time the column cannot hold.
  servicer->updatePostCache(reply, QString(), 1);
  servicer->updatePostCache(QJsonObject(), "room-empty", 1);
  servicer->updatePostCache(reply, "room-no-time", std::nullopt);
  servicer->updatePostCache(reply, "room-ms", 1700000000000);
  // A row that never comes cannot be waited for. This valid write is issued last, and its arrival,
  // followed by the drain, gives the rejected ones time to show up before their absence is
  // checked.
  servicer->updatePostCache(reply, "12", 9);
  ASSERT_TRUE(testsupport::spinUntil([] { return storedCache("12") != nullptr; }, 15000));
  testsupport::drainWithNetwork();
  for (const char* room : {"", "room-empty", "room-no-time", "room-ms"}) EXPECT_FALSE(storedCache(room)) << room;

  servicer->deletePostCacheByRoomID("501-502");
  ASSERT_TRUE(testsupport::spinUntil([] { return storedCache("501-502") == nullptr; }, 15000));
  // Deleting one room's list leaves the other room's row alone.
  EXPECT_TRUE(storedCache("12"));
}

TEST_F(PostServicerTest, EngineMakesStartsAndStopsTheAccountsServicer) {
  // Installed before the account starts, so that the engine can make the servicer during the
  // start.
  DNMRPostServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  // Kept in a local because the state is read again after the clear, when current() no longer
  // returns it.
  const DNMRPostServicer::Ptr current = DNMRPostServicer::current();
  ASSERT_TRUE(current);
  EXPECT_EQ(current, DNMRPostServicer::forAccount(QStringLiteral("alice")));
  EXPECT_EQ(current->userName(), "alice");
  EXPECT_EQ(current->state(), DNMRPostServicer::kStateRunning);
  // Looking up an account that was not started gives null and does not make a servicer for it.
  EXPECT_FALSE(DNMRPostServicer::forAccount(QStringLiteral("carol")));
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("alice"));
  EXPECT_EQ(current->state(), DNMRPostServicer::kStateStopped);
  EXPECT_FALSE(DNMRPostServicer::current());
}

}  // namespace
}  // namespace postservicertest
