#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/records/PostCache.h"
#include "core/database/records/PostRead.h"

using database::Connection;

class PostCacheTest : public recordtest::RecordTest {};

TEST_F(PostCacheTest, WritingARoomTwiceKeepsOneRowWithTheSecondList) {
  inDB([](Connection& db) {
    EXPECT_EQ(PostCache::getPostCacheByRoomID(QStringLiteral("r1"), db), nullptr);
    ASSERT_TRUE(PostCache::inserOrReplaceToDBRoomID(QStringLiteral("r1"), QStringLiteral("[1]"), 100, db));
    ASSERT_TRUE(PostCache::inserOrReplaceToDBRoomID(QStringLiteral("r1"), QStringLiteral("[1,2]"), 200, db));
    ASSERT_TRUE(PostCache::inserOrReplaceToDBRoomID(QStringLiteral("r2"), QStringLiteral("[]"), 5, db));
    PostCachePtr cache = PostCache::getPostCacheByRoomID(QStringLiteral("r1"), db);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->roomID, QStringLiteral("r1"));
    EXPECT_EQ(cache->postData, QStringLiteral("[1,2]"));
    EXPECT_EQ(cache->updateTime, 200);
  });
  EXPECT_EQ(count(QStringLiteral("PostCache")), 2);
  inDB([](Connection& db) {
    EXPECT_TRUE(PostCache::deletePostCacheByRoomID(QStringLiteral("r1"), db));
    EXPECT_TRUE(PostCache::deletePostCacheByRoomID(QStringLiteral("never"), db));
    EXPECT_EQ(PostCache::getPostCacheByRoomID(QStringLiteral("r1"), db), nullptr);
  });
  EXPECT_EQ(count(QStringLiteral("PostCache")), 1);
}

TEST_F(PostCacheTest, MissingValuesWriteNothing) {
  inDB([](Connection& db) {
    EXPECT_FALSE(PostCache::inserOrReplaceToDBRoomID(QString(), QStringLiteral("[]"), 1, db));
    EXPECT_FALSE(PostCache::inserOrReplaceToDBRoomID(QStringLiteral("r"), QString(), 1, db));
    EXPECT_FALSE(PostCache::inserOrReplaceToDBRoomID(QStringLiteral("r"), QStringLiteral("[]"), std::nullopt, db));
    EXPECT_FALSE(PostRead::inserOrReplaceToDBNoteID(std::nullopt, 1, db));
    EXPECT_FALSE(PostRead::inserOrReplaceToDBNoteID(1, std::nullopt, db));
    EXPECT_EQ(PostRead::readPostReadByNoteID(std::nullopt, db), nullptr);
  });
  EXPECT_EQ(count(QStringLiteral("PostCache")), 0);
  EXPECT_EQ(count(QStringLiteral("PostRead")), 0);
}

TEST_F(PostCacheTest, ReadTimeOfAPostIsKeptPerPost) {
  inDB([](Connection& db) {
    EXPECT_EQ(PostRead::readPostReadByNoteID(12, db), nullptr);  // never opened
    ASSERT_TRUE(PostRead::inserOrReplaceToDBNoteID(12, 1700000000000LL, db));
    ASSERT_TRUE(PostRead::inserOrReplaceToDBNoteID(12, 1700000000500LL, db));
    ASSERT_TRUE(PostRead::inserOrReplaceToDBNoteID(13, 1, db));
    PostReadPtr read = PostRead::readPostReadByNoteID(12, db);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->noteID, 12);
    EXPECT_EQ(read->readTime, 1700000000500LL);
  });
  EXPECT_EQ(count(QStringLiteral("PostRead")), 2);
}
