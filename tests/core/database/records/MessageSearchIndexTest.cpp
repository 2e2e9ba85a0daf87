// Message search with its full-text index: the same rows in the same order as the scan, whether a
// row is indexed yet or not, for writes of the program and of bare connections, edits, deletions,
// upgraded files and rebuilt indexes.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "MessageSearchIndexFixture.h"
#include "core/foundation/BundleEx.h"

using namespace searchindextest;

namespace {

TEST_F(MessageSearchIndexTest, KeywordsFindTheSameRowsBeforeAndAfterIndexing) {
  const ChatPtr harbour = add(0, text("Meet at the Harbour"));
  const ChatPtr quoted = add(0, text("she said \"hi\" twice"));
  const ChatPtr percent = add(0, text("now 50% off"));
  add(0, text("now 500 off"));
  const ChatPtr star = add(0, text("rated 5* by all"));
  const ChatPtr dash = add(0, text("e-mail me"));
  const ChatPtr orText = add(0, text("this OR that"));
  const ChatPtr cjk = add(0, text("東京タワーで会おう"));
  const ChatPtr emoji = add(0, text("party 😀 time"));
  add(0, text("party 😃 time"));
  const ChatPtr file = add(8, payload({{"file_name", "Harbour-plan.pdf"}, {"file_path", "/x/harbour"}}));
  const ChatPtr caption = add(2, payload({{"msg", "harbour at dusk"}}));
  add(2, payload({{"msg", "dusk"}, {"image_path", "harbour.jpg"}}));  // not in the seen text
  add(0, text("hidden harbour"), 7, 0);
  add(3, payload({{"voice_path", "harbour.m4a"}}));

  const struct {
    const char* keyword;
    QList<qint64> expected;
  } cases[] = {
      {"HARBOUR", {id(caption), id(file), id(harbour)}},
      {"\"hi\"", {id(quoted)}},
      {"50%", {id(percent)}},
      {"5*", {id(star)}},
      {"-m", {id(dash)}},
      {"or", {id(orText)}},
      {"タワー", {id(cjk)}},
      {"😀", {id(emoji)}},
      {"h", {id(caption), id(file), id(orText), id(quoted), id(harbour)}},
      {"HA", {id(caption), id(file), id(orText), id(harbour)}},
      {"nowhere", {}},
  };
  auto check = [&](const char* when) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(when) + " " + c.keyword);
      const QString keyword = QString::fromUtf8(c.keyword);
      EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), c.expected);
      EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, 7)), c.expected);
      EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, 7, accountName)), c.expected);
      EXPECT_TRUE(Chat::searchTextMessageInChat(keyword, 8).isEmpty());
    }
  };
  {
    // Nothing indexed: every row is a pending candidate.
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    forgetEntries(kMessageTable);
    ASSERT_EQ(waiting(kMessageTable), 14);
    check("pending");
  }
  searchtest::drain();
  ASSERT_EQ(waiting(kMessageTable), 0);
  ASSERT_EQ(state(kMessageTable), searchindex::State::Ready);
  check("indexed");
}

// Case is ignored in every script, whether the index is built, its rows pending, or not built
// at all (the search then reads the stored rows).
TEST_F(MessageSearchIndexTest, KeywordsFindTextsInAnyCaseOfEveryScript) {
  const ChatPtr russian = add(0, text("Привет, мир"));
  const ChatPtr greek = add(0, text("ΟΔΥΣΣΕΥΣ ΚΑΙ ΠΗΝΕΛΟΠΗ"));
  const ChatPtr french = add(2, payload({{"msg", "Crème brûlée"}}));
  const ChatPtr german = add(0, text("Straße"));
  const ChatPtr capitalSharp = add(8, payload({{"file_name", "GROẞ.pdf"}}));
  const ChatPtr turkish = add(0, text("ıslak İstanbul"));
  const ChatPtr ascii = add(0, text("Istanbul harbour"));
  const ChatPtr digits = add(0, text("room 101"));
  const GroupChatPtr inGroup = addToGroup(0, text("ПРИВЕТ всем"));

  const struct {
    const char* keyword;
    QList<qint64> expected;
  } cases[] = {
      {"ПРИВЕТ", {id(russian)}},
      {"привет", {id(russian)}},
      {"МИР", {id(russian)}},
      {"οδυσσευς", {id(greek)}},
      {"πηνελοπη", {id(greek)}},
      {"CRÈME BRÛLÉE", {id(french)}},
      {"creme", {}},
      {"STRASSE", {id(german)}},
      {"straße", {id(german)}},
      {"groß", {id(capitalSharp)}},
      {"GROSS", {id(capitalSharp)}},
      {"ISLAK", {id(turkish)}},
      {"istanbul", {id(ascii), id(turkish)}},
      {"İSTANBUL", {id(ascii), id(turkish)}},
      {"101", {id(digits)}},
  };
  auto check = [&](const char* when) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(when) + " " + c.keyword);
      const QString keyword = QString::fromUtf8(c.keyword);
      EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), c.expected);
      EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, 7)), c.expected);
    }
    for (const char* keyword : {"привет", "ПРИВЕТ", "ВСЕМ"}) {
      SCOPED_TRACE(std::string(when) + " group " + keyword);
      EXPECT_EQ(ids(GroupChat::searchTextMessage(QString::fromUtf8(keyword))), QList<qint64>{*inGroup->chatId()});
      EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(QString::fromUtf8(keyword), 3)),
                QList<qint64>{*inGroup->chatId()});
    }
  };
  {
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    forgetEntries(kMessageTable);
    forgetEntries(kGroupMessageTable);
    check("pending");
  }
  searchtest::drain();
  ASSERT_EQ(state(kMessageTable), searchindex::State::Ready);
  check("indexed");
  // No index at all: only the read pool opens again, and its schema step makes an empty set.
  auto db = bare();
  ASSERT_TRUE(db);
  DataBaseManager::instance().resetForTesting();
  for (const char* table : {"MessageSearchBacklog", "GroupMessageSearchBacklog"})
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
  check("scanned");
  EXPECT_EQ(state(kMessageTable), searchindex::State::Backfilling);
}

TEST_F(MessageSearchIndexTest, BareConnectionWritesAreFoundBeforeAndAfterTheIndexerRuns) {
  const ChatPtr own = add(0, text("own lighthouse"));
  searchtest::drain();
  auto db = bare();
  ASSERT_TRUE(db);
  const QString insert = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, ?, 1, 2, ?, ?, ?)");
  auto bareInsert = [&](int kind, double time, const QString& body) {
    EXPECT_TRUE(db->executeUpdate(insert, {kind, time, accountName, body})) << db->lastErrorMessage().toStdString();
    return db->lastInsertRowId();
  };
  const QString failedText = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  ASSERT_FALSE(failedText.isEmpty());

  qint64 kept = 0, edited = 0, deleted = 0, hidden = 0, undecoded = 0;
  auto expectBothWays = [&](const QList<std::pair<QString, QList<qint64>>>& cases) {
    auto check = [&](const char* when) {
      for (const auto& [keyword, expected] : cases) {
        SCOPED_TRACE(std::string(when) + " " + keyword.toStdString());
        EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), expected);
        EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, 7)), expected);
      }
    };
    {
      searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
      check("before the indexer");
    }
    searchtest::drain();
    EXPECT_EQ(waiting(kMessageTable), 0);
    check("after the indexer");
  };

  {
    // Written while the indexer cannot run: found through the pending list.
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    kept = bareInsert(0, 1800000001, text("bare lighthouse"));
    edited = bareInsert(0, 1800000002, text("old harbour words"));
    deleted = bareInsert(0, 1800000003, text("gone lighthouse"));
    hidden = bareInsert(8, 1800000004, payload({{"file_name", "lighthouse.pdf"}}));
    // The payload holds the interface text too, outside its seen text, so the pattern lets it through.
    undecoded = bareInsert(0, 1800000005, payload({{"msg", "soon undecodable"}, {"note", failedText}}));
    EXPECT_EQ(waiting(kMessageTable), 5);
  }
  expectBothWays({{"LIGHTHOUSE", {hidden, deleted, kept, id(own)}},
                  {"old harbour", {edited}},
                  {"undecodable", {undecoded}},
                  {failedText, {}}});

  {
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("UPDATE Message SET msg = ? WHERE id = ?"),
                                  {text("new lighthouse words"), edited}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM Message WHERE id = ?"), {deleted}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("UPDATE Message SET show = 0 WHERE id = ?"), {hidden}));
    // Not decrypted: its seen text is the interface text of that state, in any language.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("UPDATE Message SET status = -2 WHERE id = ?"), {undecoded}));
  }
  expectBothWays(
      {{"lighthouse", {edited, kept, id(own)}}, {"old harbour", {}}, {"undecodable", {}}, {failedText, {undecoded}}});
}

TEST_F(MessageSearchIndexTest, RecordWritesAreIndexedWithoutBeingAsked) {
  add(0, text("kick me"));
  add(0, text("and me"));
  waitUntilIndexed(kMessageTable, 10000);
  EXPECT_EQ(waiting(kMessageTable), 0);
  auto db = bare();
  ASSERT_TRUE(db);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 2);
}

// A burst of writes goes at full speed: the indexer waits until the queue has been quiet.
// The burst is written again when the machine stretched a pause, or the moment before the count,
// to the quiet time, which lets the indexer run by its own rule.
TEST_F(MessageSearchIndexTest, TheIndexerWaitsForABurstOfWritesToEnd) {
  const qint64 quiet = MessageSearchIndexer::kKickDelay.count();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Burst burst = writeEvery(50, 1500, QStringLiteral("burst"));
    const qint64 left = waiting(kMessageTable);
    const qint64 longestQuiet = std::max(burst.longestGapMs, burst.tailMs());
    waitUntilIndexed(kMessageTable, 10000);
    EXPECT_EQ(waiting(kMessageTable), 0) << "the rows were not indexed once the writes stopped";
    if (longestQuiet >= quiet) continue;
    EXPECT_EQ(left, burst.written) << "rows were indexed while the writes went on";
    return;
  }
  GTEST_SKIP() << "the machine never kept the writes closer than the indexer's quiet time";
}

// A backlog being built gives way to writes that start meanwhile: the batch under way ends, the
// rest waits until the writes stop. Writes arriving while it waits for the queue count too.
TEST_F(MessageSearchIndexTest, ABacklogUnderWayGivesWayToNewWrites) {
  constexpr int kBacklog = 20000;
  {
    auto db = bare();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->beginTransaction());
    const QString insert = QStringLiteral(
        "INSERT INTO Message (chat_room_id, msg_type, show, status, time, owner, msg) VALUES (7, 0, 1, 2, ?, ?, ?)");
    for (int i = 0; i < kBacklog; ++i) {
      ASSERT_TRUE(db->executeUpdate(insert, {1600000000 + i, accountName, text(QStringLiteral("old %1").arg(i))}));
    }
    ASSERT_TRUE(db->commit());
  }
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(indexer);
  indexer->kick();
  QElapsedTimer started;
  started.start();
  while (waiting(kMessageTable) >= kBacklog && started.elapsed() < 10000) QThread::msleep(5);
  const qint64 before = waiting(kMessageTable);
  ASSERT_LT(before, kBacklog) << "the backlog was never begun";
  ASSERT_GT(before, 4 * MessageSearchIndexer::kBatchRows) << "the backlog was built before the test could write";

  const int written = writeEvery(20, 3000, QStringLiteral("new")).written;
  // The batch under way, and a few more should a loaded machine leave a quiet moment between two
  // writes; a backlog that went on would be done or nearly.
  const qint64 indexedDuringBurst = before + written - waiting(kMessageTable);
  EXPECT_LE(indexedDuringBurst, kBacklog / 4) << "the backlog went on while the writes did";

  waitUntilIndexed(kMessageTable, 60000);
  EXPECT_EQ(waiting(kMessageTable), 0) << "the backlog was not finished once the writes stopped";
}

TEST_F(MessageSearchIndexTest, UpgradedOrDamagedIndexIsBuiltAgainAndFindsTheSameRows) {
  auto db = bare();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->beginTransaction());
  for (int i = 0; i < 450; ++i) {
    const QString body =
        i % 7 == 0 ? text(QStringLiteral("harbour %1").arg(i)) : text(QStringLiteral("quay %1").arg(i));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (7, ?, 1, 2, ?, ?, ?)"),
                                  {i % 5 == 4 ? 3 : 0, 1700000000 + i, accountName, body}));
  }
  ASSERT_TRUE(db->commit());
  const qint64 newest = searchtest::number(*db, QStringLiteral("SELECT MAX(id) FROM Message"));
  const QString keyword = QStringLiteral("HARBOUR");
  const QList<qint64> expected = searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll,
                                                           messagetable::searchArguments(keyword), keyword);
  ASSERT_FALSE(expected.isEmpty());

  const struct {
    const char* what;
    QStringList statements;
  } cases[] = {
      // A file of an older program: none of it.
      {"the whole set",
       {"DROP TRIGGER MessageSearchUpdate", "DROP TRIGGER MessageSearchDelete", "DROP TABLE MessageSearchIndex",
        "DROP TABLE MessageSearchPending", "DROP TABLE MessageSearchBacklog"}},
      // A set of an earlier form, which found new rows through an insert trigger.
      {"an insert trigger",
       {"CREATE TRIGGER MessageSearchInsert AFTER INSERT ON Message BEGIN "
        "INSERT OR IGNORE INTO MessageSearchPending (id) VALUES (NEW.id); END"}},
      {"the full-text table", {"DROP TABLE MessageSearchIndex"}},
      // An index of the form before shards: every entry in one, its lists as long as the table.
      {"one shard",
       {"DROP TABLE MessageSearchIndex", "CREATE VIRTUAL TABLE MessageSearchIndex USING fts4(grams, tokenize=simple)",
        "INSERT INTO MessageSearchIndex (docid, grams) SELECT id, 'har arb rbo bou our' FROM Message"}},
      {"a trigger", {"DROP TRIGGER MessageSearchUpdate"}},
      {"the backlog row", {"DELETE FROM MessageSearchBacklog"}},
      // A set whose entries hold uppercased grams: its backlog has no "folded" mark.
      {"uppercased grams",
       {"DROP TABLE MessageSearchBacklog",
        "CREATE TABLE MessageSearchBacklog (below INTEGER NOT NULL, above INTEGER NOT NULL)",
        "INSERT INTO MessageSearchBacklog (below, above) SELECT 0, MAX(id) FROM Message"}},
      // A set made before the shards wrapped, with an entry of an id from 2^36 in a shard past
      // what SQLite's merges handle: its segments may be mixed up.
      {"a shard past 2^21",
       {"DROP TABLE MessageSearchBacklog",
        "CREATE TABLE MessageSearchBacklog (below INTEGER NOT NULL, above INTEGER NOT NULL, folded INTEGER NOT NULL "
        "DEFAULT 1)",
        "INSERT INTO MessageSearchBacklog (below, above) SELECT 0, MAX(id) FROM Message",
        "INSERT INTO MessageSearchIndex (docid, grams, shard) VALUES (68719476736, 'har', 4194304)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    searchtest::drain();
    DataBaseManager::instance().resetForTesting();
    for (const QString& sql : c.statements) ASSERT_TRUE(db->executeUpdate(sql)) << sql.toStdString();

    // Only the read pool opens (its schema step makes the set anew): no indexer runs yet.
    EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), expected);
    EXPECT_EQ(state(kMessageTable), searchindex::State::Backfilling);
    EXPECT_EQ(searchtest::number(*db, "SELECT below FROM %4", kMessageTable), newest);
    EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 0);
    // Changed while the backlog waits: indexed through the pending list first, then reached by
    // the backlog, whose entry replaces that one.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("UPDATE Message SET msg = ? WHERE id = ?"),
                                  {text(QStringLiteral("harbour, changed %1").arg(c.what)), expected.first()}));

    ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
    searchtest::drain();
    EXPECT_EQ(state(kMessageTable), searchindex::State::Ready);
    EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 360);  // the texts
    EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), expected);
    EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, 7)), expected);
  }
}

// A set made before the shards wrapped whose ids are all below 2^35 holds the shards it holds
// now: it is kept as it stands, not built again.
TEST_F(MessageSearchIndexTest, AnIndexMadeBeforeTheShardsWrappedIsKeptWhenItsShardsAreTheSame) {
  const QList<qint64> expected = {add(0, text(QStringLiteral("harbour two")))->chatId().value_or(-1),
                                  add(0, text(QStringLiteral("harbour one")))->chatId().value_or(-1)};
  searchtest::drain();
  auto db = bare();
  ASSERT_TRUE(db);
  DataBaseManager::instance().resetForTesting();
  for (const char* sql : {"DROP TABLE MessageSearchBacklog",
                          "CREATE TABLE MessageSearchBacklog (below INTEGER NOT NULL, above INTEGER NOT NULL, folded "
                          "INTEGER NOT NULL DEFAULT 1)",
                          "INSERT INTO MessageSearchBacklog (below, above) SELECT 0, MAX(id) FROM Message"})
    ASSERT_TRUE(db->executeUpdate(QString::fromLatin1(sql))) << sql;
  const QString keyword = QStringLiteral("harbour");
  EXPECT_EQ(ids(Chat::searchTextMessage(keyword)), QList<qint64>({expected[1], expected[0]}));
  EXPECT_EQ(state(kMessageTable), searchindex::State::Ready);
  EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 2);
  EXPECT_TRUE(db->columnExists(QStringLiteral("wrapped"), QStringLiteral("MessageSearchBacklog")));
}

// Random rows of both tables, part indexed and part pending, against the scan.
TEST_F(MessageSearchIndexTest, RandomRowsGiveTheScansRowsInItsOrder) {
  const QStringList pieces = {"a",  "b", "A", "ß", "S",  "\"", "%", "_", "*", "-", " ", "OR",
                              "\\", "/", "é", "É", "漢", "字", "😀", "😃", "ﬀ", "0", "x"};
  QRandomGenerator random(1220);
  auto randomText = [&](int most) {
    QString t;
    const int n = random.bounded(most + 1);
    for (int i = 0; i < n; ++i) t += pieces.at(random.bounded(pieces.size()));
    return t;
  };
  const QList<int> kinds = {0, 0, 2, 3, 8, 8, 702, 902};
  QStringList texts;
  auto db = bare();
  ASSERT_TRUE(db);
  auto write = [&](int rows, int firstTime) {
    ASSERT_TRUE(db->beginTransaction());
    for (int i = 0; i < rows; ++i) {
      const int kind = kinds.at(random.bounded(kinds.size()));
      const QString seen = randomText(10);
      texts.append(seen);
      QJsonObject body;
      if (kind == 702)
        body = {{"comment_msg", seen}, {"msg", randomText(3)}};
      else if (kind == 8 && random.bounded(6) != 0)
        body = {{"file_name", seen}};
      else if (kind != 8)
        body = {{"msg", seen}};
      const QVariant serverTime = random.bounded(5) == 0 ? QVariant() : QVariant(1700000000.0 + firstTime + i);
      const int show = random.bounded(8) == 0 ? 0 : 1;
      const int status = random.bounded(10) == 0 ? -2 : 2;
      const QString owner = random.bounded(2) ? QStringLiteral("peer") : QStringLiteral("other");
      const QVariantList values{1 + random.bounded(3),        kind,       show,  status,
                                1600000000.0 + firstTime + i, serverTime, owner, payload(body)};
      ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, "
                                                   "server_time, owner, msg) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    values));
      ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, status, time, "
                                                   "server_time, owner, msg) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    values));
    }
    ASSERT_TRUE(db->commit());
  };
  write(250, 0);
  searchtest::drain();
  // The last rows stay pending throughout: the indexer is held off from before they are written
  // (the searches would kick it too).
  searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
  write(60, 1000);

  QStringList keywords = {"a",
                          "ab",
                          "OR",
                          "\"",
                          "%",
                          "_",
                          "*",
                          "-",
                          "\\",
                          "ß",
                          "SS",
                          "😀",
                          "漢字",
                          "É",
                          foundation::localized(QStringLiteral("msg_message_decode_fail")),
                          foundation::localized(QStringLiteral("file_message"))};
  for (int k = 0; k < 40; ++k) {
    const QString& source = texts.at(random.bounded(texts.size()));
    if (!source.isEmpty()) keywords.append(source.mid(random.bounded(source.size()), 1 + random.bounded(6)));
  }
  const QString owner = QStringLiteral("peer");
  ASSERT_GT(waiting(kMessageTable), 0);
  ASSERT_GT(waiting(kGroupMessageTable), 0);
  for (const QString& keyword : keywords) {
    SCOPED_TRACE(keyword.toStdString());
    const QVariantList chatArgs = messagetable::searchArguments(keyword);
    EXPECT_EQ(ids(Chat::searchTextMessage(keyword)),
              searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll, chatArgs, keyword));
    for (int room = 1; room <= 3; ++room) {
      EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, room)),
                searchtest::scanned<Chat>(messagetable::kChatStatements.searchInRoom, QVariantList{room} + chatArgs,
                                          keyword));
      EXPECT_EQ(ids(Chat::searchTextMessageInChat(keyword, room, owner)),
                searchtest::scanned<Chat>(messagetable::kChatStatements.searchInRoomByOwner,
                                          QVariantList{room, owner} + chatArgs, keyword));
    }
    EXPECT_EQ(
        ids(GroupChat::searchTextMessage(keyword)),
        searchtest::scanned<GroupChat>(kGroupScanAll, messagetable::searchArguments(keyword, kKinds, false), keyword));
    EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(keyword, 2)),
              searchtest::scanned<GroupChat>(
                  kGroupScanInGroup,
                  QVariantList{2} + messagetable::searchArguments(keyword, {0, 2, 8, 902, 702}, true), keyword));
  }
  EXPECT_EQ(state(kMessageTable), searchindex::State::Ready);
  EXPECT_EQ(state(kGroupMessageTable), searchindex::State::Ready);
}

}  // namespace
