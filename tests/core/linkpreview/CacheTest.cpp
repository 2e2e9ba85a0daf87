#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"
#include "core/linkpreview/LinkPreviewInfoCache.h"

namespace {

class CacheTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    LinkPreviewInfoCache::instance().clearMemory();
  }
  LinkPreviewInfoCache& cache() { return LinkPreviewInfoCache::instance(); }
  int rows() {
    int n = -1;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM LinkPreview"));
      if (rs.next()) n = int(rs.longLongIntForColumn(0));
    });
    return n;
  }
  std::shared_ptr<LinkPreviewInfo> fetched(const QString& url) {
    LinkMetadata metadata;
    metadata.title = QStringLiteral("Lake guide");
    metadata.originalURL = QUrl(url);
    metadata.imageProvider = true;
    metadata.image = QImage(20, 20, QImage::Format_ARGB32);
    metadata.image.fill(Qt::blue);
    return std::make_shared<LinkPreviewInfo>(LinkPreviewInfo::fromMetadata(metadata));
  }
};

TEST_F(CacheTest, KeysAreDigestsOfTheLinkAndTheDatabaseKeepsNoPictureAndNoMessageText) {
  const QUrl a(QStringLiteral("https://example.com/lake"));
  const QString key = LinkPreviewInfoCache::keyForUrl(a);
  EXPECT_EQ(key.size(), 64);
  EXPECT_EQ(key, LinkPreviewInfoCache::keyForUrl(QUrl(QStringLiteral("https://example.com/lake"))));
  EXPECT_NE(key, LinkPreviewInfoCache::keyForUrl(QUrl(QStringLiteral("https://example.com/lakf"))));

  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, fetched(a.toString()), key));
  // In memory while the application runs: with its picture.
  auto kept = cache().getLinkPreviewInfoFromCache(accountName, key);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->image.isNull());
  EXPECT_FALSE(cache().getLinkPreviewInfoFromCache(QStringLiteral("other"), key));

  // As after a restart: title and address, no picture, no room for one.
  cache().clearMemory();
  EXPECT_FALSE(cache().getLinkPreviewInfoFromCache(accountName, key));
  auto stored = cache().readLinkPreviewInfo(accountName, key);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->title, QStringLiteral("Lake guide"));
  EXPECT_EQ(stored->webDescription, a.toString());
  EXPECT_EQ(stored->finalUrl, a);
  EXPECT_TRUE(stored->image.isNull());
  EXPECT_FALSE(stored->haveImage());
  EXPECT_TRUE(cache().getLinkPreviewInfoFromCache(accountName, key));  // read rows are kept

  inDB([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT url_hash FROM LinkPreview"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), key);
  });
}

TEST_F(CacheTest, NoRecordRemovesTheKeyAndNoKeyDoesNothing) {
  const QString key = LinkPreviewInfoCache::keyForUrl(QUrl(QStringLiteral("https://example.com/a")));
  const QString other = LinkPreviewInfoCache::keyForUrl(QUrl(QStringLiteral("https://example.com/b")));
  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, fetched("https://example.com/a"), key));
  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, fetched("https://example.com/b"), other));
  // Replacing keeps one row.
  auto renamed = fetched("https://example.com/a");
  renamed->title = QStringLiteral("Renamed");
  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, renamed, key));
  EXPECT_EQ(rows(), 2);
  EXPECT_FALSE(cache().setLinkPreviewInfoToCache(accountName, renamed, QString()));
  EXPECT_EQ(rows(), 2);

  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, nullptr, key));
  EXPECT_FALSE(cache().getLinkPreviewInfoFromCache(accountName, key));
  cache().clearMemory();
  EXPECT_FALSE(cache().readLinkPreviewInfo(accountName, key));
  EXPECT_EQ(cache().readLinkPreviewInfo(accountName, other)->title, QStringLiteral("Lake guide"));
  EXPECT_EQ(rows(), 1);
}

TEST_F(CacheTest, WipesOfTheAccountTakeThePreviews) {
  const QString key = LinkPreviewInfoCache::keyForUrl(QUrl(QStringLiteral("https://example.com/a")));
  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, fetched("https://example.com/a"), key));
  EXPECT_TRUE(DataBaseManager::instance().deleteChatHistory());
  EXPECT_EQ(rows(), 0);
  ASSERT_TRUE(cache().setLinkPreviewInfoToCache(accountName, fetched("https://example.com/a"), key));
  EXPECT_TRUE(DataBaseManager::instance().deleteDB());
  EXPECT_EQ(rows(), 0);
}

}  // namespace
