// A sealed shard of the message search index (one that takes no new ids) ends as one segment,
// however its entries came, and the newest entry of each id still wins over older ones and over
// the deletes written after them; the shard that still takes ids keeps its segments.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "ChatTestSupport.h"
#include "SearchIndexTestSupport.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/MessageSearchSegments.h"

using searchindex::kMessageTable;

namespace {

class MessageSearchSegmentsTest : public chattest::ChatTest {};

TEST_F(MessageSearchSegmentsTest, ASealedShardBecomesOneSegmentAndItsNewestEntriesWin) {
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  // Nothing else writes the index meanwhile.
  searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
  constexpr qint64 kSealed = 1;
  constexpr qint64 kLive = 8;
  // The index caught up to the first id of shard kLive: the shards below it take no new ids.
  ASSERT_TRUE(db->executeUpdate(searchindex::statementFor("UPDATE %4 SET below = 0, above = ?", kMessageTable),
                                {kLive << searchindex::kShardBits}));
  const QString insert =
      searchindex::statementFor("INSERT INTO %2 (docid, grams, shard) VALUES (?, ?, ?)", kMessageTable);
  const QString remove = searchindex::statementFor("DELETE FROM %2 WHERE docid = ?", kMessageTable);
  QSet<qint64> harbour;
  QSet<qint64> quay;
  auto mergeAll = [&] {
    bool failed = false;
    while (MessageSearchIndexer::mergeTurn(*db, failed)) {
    }
    ASSERT_FALSE(failed);
  };
  // Fifteen transactions in each shard, each a segment of its own, merged after each: ten of new
  // entries, then a change of two of them (the entry deleted, then written anew with another
  // text) and a delete. Merged two at a time alone, as many as the ones of 15 in binary are left.
  for (qint64 shard : {kSealed, kLive}) {
    const qint64 first = shard << searchindex::kShardBits;
    for (int t = 0; t < 10; ++t) {
      ASSERT_TRUE(db->beginTransaction());
      for (qint64 id = first + 10 * t; id < first + 10 * t + 10; ++id) {
        ASSERT_TRUE(db->executeUpdate(insert, {id, searchindex::gramsOf(QStringLiteral("harbour %1").arg(id)), shard}));
        harbour.insert(id);
      }
      ASSERT_TRUE(db->commit());
      mergeAll();
    }
    for (qint64 id : {first + 1, first + 12}) {
      ASSERT_TRUE(db->executeUpdate(remove, {id}));
      mergeAll();
      ASSERT_TRUE(db->executeUpdate(insert, {id, searchindex::gramsOf(QStringLiteral("quay %1").arg(id)), shard}));
      mergeAll();
      harbour.remove(id);
      quay.insert(id);
    }
    ASSERT_TRUE(db->executeUpdate(remove, {first + 3}));
    harbour.remove(first + 3);
    mergeAll();
  }

  auto segments = [&](qint64 shard) {
    return searchtest::number(
        *db, searchindex::statementFor("SELECT count(*) FROM %2_segdir WHERE level / 1024 = ?", kMessageTable),
        {shard});
  };
  EXPECT_LT(segments(kSealed), searchindex::kSealedSegments);
  EXPECT_EQ(segments(kLive), 4);
  auto candidates = [&](const QString& keyword) {
    QSet<qint64> ids;
    database::ResultSet rs = db->executeQuery(
        searchindex::statementFor("SELECT docid FROM %2 WHERE %2 MATCH ? AND shard IN (?, ?)", kMessageTable),
        {searchindex::matchExpressionFor(keyword).value_or(QString()), kSealed, kLive});
    while (rs.next()) ids.insert(rs.longLongIntForColumn(0));
    EXPECT_FALSE(rs.failed());
    return ids;
  };
  EXPECT_EQ(candidates(QStringLiteral("harbour")), harbour);
  EXPECT_EQ(candidates(QStringLiteral("quay")), quay);
}

}  // namespace
