// The message search indexer holds the write queue in short turns: a large backlog is built in
// several of them, other work on the queue runs between them, and every row still ends with
// exactly one entry and the search the same rows.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <vector>

#include "ChatTestSupport.h"
#include "SearchIndexTestSupport.h"
#include "core/foundation/MiscUtil.h"

using searchindex::kMessageTable;

namespace {

class MessageSearchIndexTurnsTest : public chattest::ChatTest {};

TEST_F(MessageSearchIndexTurnsTest, ALargeBacklogIsBuiltInTurnsWithOtherWorkBetweenThem) {
  constexpr int kBacklog = 3000;
  constexpr int kNew = 1000;
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  const QString insert = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, ?, 1, 2, ?, ?, ?)");
  auto write = [&](int from, int count) {
    ASSERT_TRUE(db->beginTransaction());
    for (int i = from; i < from + count; ++i) {
      const QString body = MiscUtil::dictionaryToString(
          QJsonObject{{"msg", i % 10 == 0 ? QStringLiteral("harbour %1").arg(i) : QStringLiteral("quay %1").arg(i)}});
      // Every seventh a voice message, which no search reads and which gets no entry.
      ASSERT_TRUE(db->executeUpdate(insert, {i % 7 == 3 ? 3 : 0, 1600000000 + i, accountName, body}));
    }
    ASSERT_TRUE(db->commit());
  };
  // Held shut while the rows go in: the indexer cannot start on them meanwhile. The turns are
  // watched from before the hold ends: a run that waited for the queue starts as soon as it does.
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  const auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(indexer && queue);
  // Other work on the write queue after each turn: what it finds of the index there.
  std::mutex mutex;
  std::vector<qint64> seenWaiting;
  std::vector<qint64> seenBelow;
  std::vector<qint64> seenSegments;
  indexer->setTurnObserverForTesting([&] {
    queue->inDatabase([&](database::Connection& c) {
      std::lock_guard lock(mutex);
      seenWaiting.push_back(searchtest::waiting(c, kMessageTable));
      seenBelow.push_back(searchtest::number(c, "SELECT below FROM %4", kMessageTable));
      seenSegments.push_back(searchtest::number(
          c, "SELECT IFNULL(MAX(n), 0) FROM (SELECT count(*) AS n FROM %2_segdir GROUP BY level)", kMessageTable));
    });
  });
  const int turnsBefore = indexer->turnsForTesting();
  {
    searchtest::QueueHold hold(queue);
    // Rows of an index being built again (below the mark), then rows written since (above it).
    write(0, kBacklog);
    ASSERT_TRUE(db->executeUpdate(searchindex::statementFor(
        "UPDATE %4 SET below = (SELECT MAX(id) FROM %1), above = (SELECT MAX(id) FROM %1)", kMessageTable)));
    write(kBacklog, kNew);
  }
  const qint64 searchable = searchtest::number(*db, "SELECT count(*) FROM %1 WHERE msg_type IN (%5)", kMessageTable);
  const QString keyword = QStringLiteral("harbour");
  const QList<qint64> expected = searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll,
                                                           messagetable::searchArguments(keyword), keyword);
  ASSERT_FALSE(expected.isEmpty());

  const bool drained = indexer->drain();
  indexer->setTurnObserverForTesting(nullptr);
  ASSERT_TRUE(drained);

  std::lock_guard lock(mutex);
  EXPECT_GE(indexer->turnsForTesting() - turnsBefore, (kBacklog + kNew) / MessageSearchIndexer::kTurnRows);
  // The work between turns met the index part-built: the new rows first, then the backlog downwards.
  const auto partNew = std::count_if(seenWaiting.begin(), seenWaiting.end(), [&](qint64 w) { return w > 0; });
  const auto partBacklog = std::count_if(seenBelow.begin(), seenBelow.end(), [&](qint64 b) { return b > 0; });
  EXPECT_GE(partNew, 2);
  EXPECT_GE(partBacklog, 2);
  EXPECT_TRUE(std::is_sorted(seenWaiting.rbegin(), seenWaiting.rend()));
  EXPECT_TRUE(std::is_sorted(seenBelow.rbegin(), seenBelow.rend()));

  // The segments are merged in turns of their own as they come: no level fills up to the 16 that
  // SQLite merges at once, inside whichever write meets them.
  EXPECT_LT(*std::max_element(seenSegments.begin(), seenSegments.end()), MessageSearchIndexer::kFullLevel);

  // Every searchable row once, and the same answer as the scan.
  EXPECT_EQ(searchtest::waiting(*db, kMessageTable), 0);
  EXPECT_EQ(searchindex::stateOf(*db, kMessageTable), searchindex::State::Ready);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), searchable);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(DISTINCT docid) FROM %2", kMessageTable), searchable);
  EXPECT_EQ(searchtest::ids(Chat::searchTextMessage(keyword)), expected);
}

// A table of many rows that all hold one gram, the common word's list of rows as long as the
// table: no turn on the write queue writes more than a bounded number of pages, however many rows
// the table holds. Counted as the frames each turn adds to the log, which is emptied between turns.
TEST_F(MessageSearchIndexTurnsTest, NoTurnWritesMorePagesThanABoundWhateverTheTableHolds) {
  // Four shards of rows: one list of every row's entry would be four times what a shard's is.
  constexpr qint64 kRows = 4 << searchindex::kShardBits;
  // What a turn of kTurnRows rows' entries or a merge of kMergePages pages and a shard's longest
  // list take, with the pages their old segments free (about 700), and room; the same rows in one
  // shard took 2,400, and grow with the table.
  constexpr qint64 kMostPages = 1000;
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  const auto queue = DataBaseManager::instance().getDBQueue();
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(queue && indexer);
  auto write = [&](qint64 from, qint64 to) {
    ASSERT_TRUE(db->beginTransaction());
    for (qint64 i = from; i < to; ++i) {
      const QString body = MiscUtil::dictionaryToString(QJsonObject{{"msg", QStringLiteral("harbour %1").arg(i)}});
      ASSERT_TRUE(db->executeUpdate(
          QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, 0, "
                         "1, 2, ?, ?, ?)"),
          {1600000000 + i, accountName, body}));
    }
    ASSERT_TRUE(db->commit());
  };
  // The log's frames now, then the log emptied; "log" is the second column. Never beside one of
  // the indexer's checkpoints, which run on a connection of their own: a checkpoint under way
  // makes another one busy.
  auto framesThenEmptied = [](database::Connection& c) {
    const qint64 frames = [&] {
      database::ResultSet rs = c.executeQuery(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
      return rs.next() ? rs.longLongIntForColumn(1) : -1;
    }();
    database::ResultSet rs = c.executeQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_TRUE(rs.next() && rs.longLongIntForColumn(0) == 0) << "the log was not emptied";
    return frames;
  };
  {
    searchtest::QueueHold hold(queue);
    // The first half as the backlog of an index built again (walked downwards), the rest as rows
    // written since (upwards).
    write(0, kRows / 2);
    ASSERT_TRUE(db->executeUpdate(searchindex::statementFor(
        "UPDATE %4 SET below = (SELECT MAX(id) FROM %1), above = (SELECT MAX(id) FROM %1)", kMessageTable)));
    write(kRows / 2, kRows);
    // With the queue held no turn, and so no checkpoint after one, runs meanwhile.
    framesThenEmptied(*db);
  }
  std::mutex mutex;
  std::vector<qint64> pages;
  indexer->setTurnObserverForTesting([&] {
    queue->inDatabase([&](database::Connection& c) {
      const qint64 frames = framesThenEmptied(c);
      std::lock_guard lock(mutex);
      pages.push_back(frames);
    });
  });
  const bool drained = indexer->drain();
  indexer->setTurnObserverForTesting(nullptr);
  ASSERT_TRUE(drained);

  std::lock_guard lock(mutex);
  ASSERT_FALSE(pages.empty());
  EXPECT_GT(*std::min_element(pages.begin(), pages.end()), -1);
  EXPECT_LE(*std::max_element(pages.begin(), pages.end()), kMostPages);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), kRows);
  // Hits in one shard (1234, 12340 to 12349) and in every shard (11234 to 61234 besides).
  for (const QString& keyword : {QStringLiteral("harbour 1234"), QStringLiteral("1234")}) {
    const QList<qint64> expected = searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll,
                                                             messagetable::searchArguments(keyword), keyword);
    EXPECT_GE(expected.size(), 11);
    EXPECT_EQ(searchtest::ids(Chat::searchTextMessage(keyword)), expected);
  }
}

// A turn's commit does not wait for the disk: a machine that stops before the log reached it
// leaves any prefix of the turn's frames. Whatever prefix survives, the turn's rows are still
// pending, above the mark or in the backlog (its marks go with its entries), and indexing the
// file again finds every row.
TEST_F(MessageSearchIndexTurnsTest, ATurnCutOffAnywhereLeavesItsRowsToBeIndexedAgain) {
  constexpr int kRows = 600;
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  const auto queue = DataBaseManager::instance().getDBQueue();
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(queue && indexer);
  const QString path = DataBaseManager::databasePathForAccount(accountName);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString before = dir.filePath(QStringLiteral("before.db"));
  const QString insert = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, 0, 1, 2, ?, ?, ?)");
  {
    searchtest::QueueHold hold(queue);
    ASSERT_TRUE(db->beginTransaction());
    for (int i = 0; i < kRows; ++i) {
      const QString body = MiscUtil::dictionaryToString(
          QJsonObject{{"msg", i % 3 ? QStringLiteral("quay %1").arg(i) : QStringLiteral("harbour %1").arg(i)}});
      ASSERT_TRUE(db->executeUpdate(insert, {1600000000 + i, accountName, body}));
    }
    ASSERT_TRUE(db->commit());
    // Half of them the backlog of an index built again, the rest rows written since.
    ASSERT_TRUE(db->executeUpdate(searchindex::statementFor(
        "UPDATE %4 SET below = (SELECT MAX(id) FROM %1) / 2, above = (SELECT MAX(id) FROM %1) / 2", kMessageTable)));
    // The file alone holds everything, and is kept as the disk had it before the turn.
    database::ResultSet rs = db->executeQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(rs.next() && rs.longLongIntForColumn(0) == 0);
    ASSERT_TRUE(QFile::copy(path, before));
  }
  // The log as the first turn that wrote left it, before a later one can write over it.
  QByteArray log;
  std::mutex mutex;
  indexer->setTurnObserverForTesting([&] {
    std::lock_guard lock(mutex);
    QFile file(path + QStringLiteral("-wal"));
    if (log.isEmpty() && file.open(QIODevice::ReadOnly)) log = file.readAll();
  });
  const bool drained = indexer->drain();
  indexer->setTurnObserverForTesting(nullptr);
  ASSERT_TRUE(drained);
  const qint64 pageSize = searchtest::number(*db, QStringLiteral("PRAGMA page_size"));
  constexpr qint64 kLogHeader = 32;
  constexpr qint64 kFrameHeader = 24;
  std::lock_guard lock(mutex);
  const qint64 frames = (log.size() - kLogHeader) / (kFrameHeader + pageSize);
  ASSERT_GE(frames, 2);

  const QByteArray passPhrase = DataBaseManager::getSecureUUID().toUtf8();
  const QString unindexed = searchindex::statementFor(
      "SELECT count(*) FROM %1 WHERE msg_type IN (%5) AND (id <= (SELECT below FROM %4) OR id > (SELECT above FROM "
      "%4) OR id IN (SELECT id FROM %3))",
      kMessageTable);
  const QString entries = searchindex::statementFor("SELECT count(*) FROM %2", kMessageTable);
  const QString found =
      searchindex::statementFor("SELECT count(*) FROM %2 WHERE %2 MATCH ? AND shard IN %9", kMessageTable);
  const QString matching = *searchindex::matchExpressionFor(QStringLiteral("harbour"));
  for (const qint64 kept : {qint64(0), qint64(1), frames / 2, frames - 1, frames}) {
    SCOPED_TRACE(kept);
    const QString copy = dir.filePath(QStringLiteral("cut%1.db").arg(kept));
    ASSERT_TRUE(QFile::copy(before, copy));
    QFile cut(copy + QStringLiteral("-wal"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(log.left(kLogHeader + kept * (kFrameHeader + pageSize)));
    cut.close();
    database::Connection stopped(copy);
    ASSERT_TRUE(stopped.open(database::Connection::kOpenReadWrite, passPhrase));
    // Every searchable row has its entry or waits for one: nothing was lost.
    const qint64 made = searchtest::number(stopped, entries);
    EXPECT_EQ(made + searchtest::number(stopped, unindexed), kRows);
    // The turn is one transaction, its commit its last frame: all of it or none.
    if (kept < frames)
      EXPECT_EQ(made, 0);
    else
      EXPECT_GT(made, 0);
    bool failed = false;
    while (MessageSearchIndexer::indexTurn(stopped, failed)) {
    }
    ASSERT_FALSE(failed);
    EXPECT_EQ(searchtest::number(stopped, entries), kRows);
    EXPECT_EQ(searchtest::number(stopped, found, {matching}), kRows / 3);
  }
}

// Rows an import wrote with ids of their own, below any shard and beyond the last: each gets its
// entry in the first or last shard, and every search reads those.
TEST_F(MessageSearchIndexTurnsTest, RowsWithIdsOutsideTheShardsAreIndexedAndFound) {
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  for (const qint64 id : {qint64(-3), qint64(5), qint64(1) << 50}) {
    const QString body = MiscUtil::dictionaryToString(QJsonObject{{"msg", QStringLiteral("harbour %1").arg(id)}});
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (id, chat_room_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (?, 7, 0, 1, 2, ?, ?, ?)"),
                                  {id, 1600000000 + id % 1000, accountName, body}));
    searchindex::pendInsertedId(*db, kMessageTable, id);
  }
  searchtest::drain();
  EXPECT_EQ(searchtest::waiting(*db, kMessageTable), 0);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 3);
  for (const QString& keyword : {QStringLiteral("harbour"), QStringLiteral("harbour -3"), QStringLiteral("1125899")}) {
    const QList<qint64> expected = searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll,
                                                             messagetable::searchArguments(keyword), keyword);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(searchtest::ids(Chat::searchTextMessage(keyword)), expected);
    EXPECT_EQ(searchtest::ids(Chat::searchTextMessageInChat(keyword, 7)), expected);
  }
}

}  // namespace

namespace {

class MessageSearchIndexLargeIdsTest : public chattest::ChatTest {};

// Rows of small ids and of ids from 2^36 indexed a few at a time, short texts first and long ones
// after, so that SQLite's merges move segments between levels of both shards: every turn commits,
// the merges end, and every row is found in its own shard.
TEST_F(MessageSearchIndexLargeIdsTest, RowsOfLargeIdsAreIndexedBesideSmallOnesAndFound) {
  auto db = searchtest::bareConnection(accountName);
  ASSERT_TRUE(db);
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(indexer);
  constexpr int kRounds = 240;
  constexpr int kRowsEach = 5;
  // Small ids in shards 0 and 7, and ids 2^36 and 2^50 above runs of those: each large id's
  // shard meets the small ones' segments in SQLite's merges.
  const qint64 bases[] = {1, 7 << searchindex::kShardBits, (qint64(1) << 36) + (7 << searchindex::kShardBits),
                          (qint64(1) << 50) + (9 << searchindex::kShardBits)};
  qint64 next[] = {bases[0], bases[1], bases[2], bases[3]};
  for (int round = 0; round < kRounds; ++round) {
    QString words;
    // Later rows with many words each: their segments outgrow the earlier ones.
    for (int w = 0; w < (round < kRounds / 3 ? 1 : 120); ++w) words += QStringLiteral(" w%1r%2").arg(w).arg(round);
    ASSERT_TRUE(db->beginTransaction());
    for (qint64& id : next) {
      for (int i = 0; i < kRowsEach; ++i, ++id) {
        const QString body =
            MiscUtil::dictionaryToString(QJsonObject{{"msg", QStringLiteral("harbour n%1%2").arg(id).arg(words)}});
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (id, chat_room_id, msg_type, show, status, "
                                                     "time, owner, msg) VALUES (?, 7, 0, 1, 2, ?, ?, ?)"),
                                      {id, 1600000000 + round, accountName, body}));
        searchindex::pendInsertedId(*db, kMessageTable, id);
      }
    }
    ASSERT_TRUE(db->commit());
    ASSERT_TRUE(indexer->drain()) << "round " << round;
  }
  const qint64 rows = kRounds * kRowsEach * std::size(bases);
  EXPECT_EQ(searchtest::waiting(*db, kMessageTable), 0);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), rows);
  // The gram every row holds, found in each shard as often as the shard holds rows.
  for (const qint64 base : bases) {
    const auto sharing = std::count_if(std::begin(bases), std::end(bases), [&](qint64 other) {
      return searchindex::shardOf(other) == searchindex::shardOf(base);
    });
    EXPECT_EQ(
        searchtest::number(
            *db, searchindex::statementFor("SELECT count(*) FROM %2 WHERE %2 MATCH 'har' AND shard = ?", kMessageTable),
            {searchindex::shardOf(base)}),
        kRounds * kRowsEach * sharing)
        << base;
  }
  for (const QString& keyword :
       {QStringLiteral("harbour"), QStringLiteral("n68719591425"), QStringLiteral("w7r200"), QStringLiteral("n1 ")}) {
    const QList<qint64> expected = searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll,
                                                             messagetable::searchArguments(keyword), keyword);
    EXPECT_FALSE(expected.isEmpty()) << keyword.toStdString();
    EXPECT_EQ(searchtest::ids(Chat::searchTextMessage(keyword)), expected) << keyword.toStdString();
  }
}

}  // namespace
