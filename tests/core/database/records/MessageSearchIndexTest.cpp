// Message search with its full-text index: the same rows in the same order as the scan, whether a
// row is indexed yet or not, for writes of the program and of bare connections, edits, deletions,
// upgraded files and rebuilt indexes, on the one-to-one and the group table.
#include <gtest/gtest.h>
#include <algorithm>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "SearchIndexTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"

using searchindex::kGroupMessageTable;
using searchindex::kMessageTable;
using searchtest::ids;

namespace {

QString payload(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

// The group statements as the group search runs them without the index.
const char* kGroupScanAll =
    "SELECT * FROM GroupMessage WHERE (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ?) "
    "AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, time DESC";
const char* kGroupScanInGroup =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR msg_type = ? "
    "OR msg_type = ?) AND show = ? AND (UPPER(msg) LIKE ? OR msg LIKE ?) ORDER BY IFNULL(server_time, time) DESC, "
    "time DESC";
const QList<int> kKinds = {0, 2, 8, 702, 902};

class MessageSearchIndexTest : public chattest::ChatTest {
 protected:
  ChatPtr add(int kind, const QString& body, int room = 7, int show = 1, int status = 2) {
    const double at = 1700000000 + (++counter_);
    return messagerows::chat(room)
        .sender(accountName)
        .kind(kind)
        .show(show)
        .status(status)
        .time(at)
        .serverTime(at)
        .text(body)
        .store();
  }
  GroupChatPtr addToGroup(int kind, const QString& body, int group = 3, const QString& owner = "peer") {
    const double at = 1700000000 + (++counter_);
    return messagerows::group(group).sender(owner).kind(kind).time(at).serverTime(at).text(body).store();
  }
  static QString text(const QString& msg) { return payload({{"msg", msg}}); }

  std::unique_ptr<database::Connection> bare() {
    auto db = searchtest::bareConnection(accountName);
    EXPECT_TRUE(db);
    return db;
  }
  // Rows without an up-to-date entry: the pending ids and the searchable rows inserted since the
  // index last caught up.
  qint64 waiting(const searchindex::IndexedTable& table) {
    auto db = bare();
    return db ? searchtest::number(*db,
                                   "SELECT count(*) FROM (SELECT id FROM %3 UNION SELECT id FROM %1 WHERE id > "
                                   "(SELECT above FROM %4) AND msg_type IN (%5))",
                                   table)
              : -1;
  }
  searchindex::State state(const searchindex::IndexedTable& table) {
    auto db = bare();
    return db ? searchindex::stateOf(*db, table) : searchindex::State::Missing;
  }

  // Every entry dropped and every row pending again, as if the indexer had never run; with the
  // queue held, it cannot run.
  void forgetEntries(const searchindex::IndexedTable& table) {
    auto db = bare();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(searchindex::statementFor("DELETE FROM %2", table)));
    ASSERT_TRUE(db->executeUpdate(
        searchindex::statementFor("INSERT OR IGNORE INTO %3 (id) SELECT id FROM %1 WHERE msg_type IN (%5)", table)));
  }

  // Writes a text row every `pauseMs` for `forMs`; answers how many.
  // Writes a row every `pauseMs` for `forMs`; `longestGapMs`, when given, gets the longest time
  // between two writes (a loaded machine can stretch a pause past the indexer's quiet time).
  int writeEvery(int pauseMs, int forMs, const QString& prefix, qint64* longestGapMs = nullptr) {
    QElapsedTimer burst;
    burst.start();
    int written = 0;
    qint64 last = 0;
    qint64 longest = 0;
    while (burst.elapsed() < forMs) {
      add(0, text(QStringLiteral("%1 %2").arg(prefix).arg(++written)));
      const qint64 now = burst.elapsed();
      if (written > 1) longest = std::max(longest, now - last);
      last = now;
      QThread::msleep(pauseMs);
    }
    if (longestGapMs) *longestGapMs = longest;
    return written;
  }
  // Waits up to `ms` until no row of the table waits for its entry.
  void waitUntilIndexed(const searchindex::IndexedTable& table, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (waiting(table) != 0 && timer.elapsed() < ms) QThread::msleep(20);
  }

  int counter_ = 0;
};

qint64 id(const ChatPtr& row) {
  return row->chatId().value_or(-1);
}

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
// The burst is written again when the machine stretched a pause to the quiet time, which lets the
// indexer run by its own rule.
TEST_F(MessageSearchIndexTest, TheIndexerWaitsForABurstOfWritesToEnd) {
  const qint64 quiet = MessageSearchIndexer::kKickDelay.count();
  for (int attempt = 0; attempt < 3; ++attempt) {
    qint64 longestGap = 0;
    const int written = writeEvery(50, 1500, QStringLiteral("burst"), &longestGap);
    const qint64 left = waiting(kMessageTable);
    waitUntilIndexed(kMessageTable, 10000);
    EXPECT_EQ(waiting(kMessageTable), 0) << "the rows were not indexed once the writes stopped";
    if (longestGap >= quiet) continue;
    EXPECT_EQ(left, written) << "rows were indexed while the writes went on";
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

  const int written = writeEvery(20, 3000, QStringLiteral("new"));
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
  write(60, 1000);  // left pending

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
  // The searches would kick the indexer: held off, the last rows stay pending throughout.
  searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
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

// New rows are found by their ids above the indexed ones. Ids at or below them come from a row
// taking the id of deleted newest rows, and from imports with ids of their own.
TEST_F(MessageSearchIndexTest, RowsOnReusedOrImportedIdsAreFoundBeforeAndAfterIndexing) {
  const ChatPtr first = add(0, text("harbour one"));
  const ChatPtr second = add(0, text("harbour two"));
  const ChatPtr third = add(0, text("harbour three"));
  const GroupChatPtr groupFirst = addToGroup(0, text("harbour in a group"));
  const GroupChatPtr groupNewest = addToGroup(0, text("harbour, the group's newest"));
  searchtest::drain();
  auto db = bare();
  ASSERT_TRUE(db);
  const QString keyword = QStringLiteral("harbour");
  auto expectScan = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ids(Chat::searchTextMessage(keyword)),
              searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll, messagetable::searchArguments(keyword),
                                        keyword));
    EXPECT_EQ(
        ids(GroupChat::searchTextMessage(keyword)),
        searchtest::scanned<GroupChat>(kGroupScanAll, messagetable::searchArguments(keyword, kKinds, false), keyword));
  };

  ASSERT_GT(id(third), id(second));
  qint64 reused = 0, groupReused = 0;
  {
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM Message WHERE id >= ?"), {id(second)}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM GroupMessage WHERE id = ?"),
                                  {groupNewest->chatId().value_or(-1)}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (7, 0, 1, 2, 1800000001, ?, ?)"),
                                  {accountName, text("harbour on a reused id")}));
    reused = db->lastInsertRowId();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (3, 0, 1, 2, 1800000001, 'peer', ?)"),
                                  {text("harbour on a reused group id")}));
    groupReused = db->lastInsertRowId();
    ASSERT_EQ(reused, id(second)) << "SQLite gives the next row the id after the newest one left";
    ASSERT_EQ(groupReused, groupNewest->chatId().value_or(-1));
    expectScan("reused, before the indexer");
  }
  searchtest::drain();
  expectScan("reused, after the indexer");
  EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("reused id"))), QList<qint64>{reused});

  // An import with the id of a deleted older row, below every indexed one.
  ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM Message WHERE id = ?"), {id(first)}));
  ASSERT_TRUE(
      db->executeUpdate(QStringLiteral("DELETE FROM GroupMessage WHERE id = ?"), {groupFirst->chatId().value_or(-1)}));
  const ChatPtr imported = messagerows::chat(7)
                               .sender(accountName)
                               .kind(0)
                               .show(1)
                               .status(2)
                               .time(1700000500)
                               .text(text("harbour imported"))
                               .build();
  imported->setID(id(first));
  Chat::createModels({imported});
  const GroupChatPtr groupImported =
      messagerows::group(3).sender("peer").kind(0).time(1700000500).text(text("harbour imported")).build();
  groupImported->setID(groupFirst->chatId());
  GroupChat::createModels({groupImported});
  ASSERT_EQ(id(imported), id(first));
  searchtest::drain();
  expectScan("imported, after the indexer");
  EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("imported"))), QList<qint64>{id(first)});
  EXPECT_EQ(ids(GroupChat::searchTextMessage(QStringLiteral("imported"))), QList<qint64>{*groupFirst->chatId()});
  EXPECT_EQ(waiting(kMessageTable), 0);
  EXPECT_EQ(waiting(kGroupMessageTable), 0);
}

TEST_F(MessageSearchIndexTest, GroupRowsAreFoundBeforeAndAfterIndexingAndAfterAnEdit) {
  const GroupChatPtr first = addToGroup(0, text("Group harbour"));
  const GroupChatPtr file = addToGroup(8, payload({{"file_name", "harbour.zip"}}), 3, "other");
  addToGroup(0, text("elsewhere"), 4);
  const GroupChatPtr edited = addToGroup(0, text("plain words"));
  auto check = [&](const QString& keyword, const QList<qint64>& all, const QList<qint64>& byPeer) {
    SCOPED_TRACE(keyword.toStdString());
    EXPECT_EQ(ids(GroupChat::searchTextMessage(keyword)), all);
    EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(keyword, 3)), all);
    EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(keyword, 3, QStringLiteral("peer"))), byPeer);
  };
  const qint64 firstId = first->chatId().value_or(-1), fileId = file->chatId().value_or(-1),
               editedId = edited->chatId().value_or(-1);
  {
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    forgetEntries(kGroupMessageTable);
    check(QStringLiteral("HARBOUR"), {fileId, firstId}, {firstId});
  }
  searchtest::drain();
  check(QStringLiteral("HARBOUR"), {fileId, firstId}, {firstId});

  edited->setText(text("harbour now"));
  inDB([&](database::Connection& db) { ASSERT_TRUE(edited->updateWithDB(db)); });
  check(QStringLiteral("harbour"), {editedId, fileId, firstId}, {editedId, firstId});
  check(QStringLiteral("plain"), {}, {});
  searchtest::drain();
  check(QStringLiteral("harbour"), {editedId, fileId, firstId}, {editedId, firstId});
  check(QStringLiteral("plain"), {}, {});
}

// Rows whose seen text is an interface text are indexed in one language and searched in another.
TEST_F(MessageSearchIndexTest, InterfaceTextRowsAreFoundInTheLanguageOfTheSearch) {
  struct Detach {
    ~Detach() { BundleEx::setResourceRootForTesting(QString()); }  // no language, as at start
  } detach;
  BundleEx::setLanguage(QStringLiteral("en"));
  const QString failedEn = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  const QString fileEn = foundation::localized(QStringLiteral("file_message"));
  BundleEx::setLanguage(QStringLiteral("ja"));
  const QString failedJa = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  const QString fileJa = foundation::localized(QStringLiteral("file_message"));
  ASSERT_NE(failedEn, failedJa);
  ASSERT_NE(fileEn, fileJa);
  // Each payload holds both languages' texts outside its seen text, so the patterns let it through.
  const QJsonObject texts{{"a", failedEn}, {"b", failedJa}, {"c", fileEn}, {"d", fileJa}};
  QJsonObject undecodedBody = texts;
  undecodedBody.insert("msg", "secret");
  const ChatPtr undecoded = add(0, payload(undecodedBody), 7, 1, -2);
  const ChatPtr nameless = add(8, payload(texts));
  QJsonObject namedBody = texts;
  namedBody.insert("file_name", "report.pdf");
  add(8, payload(namedBody));

  BundleEx::setLanguage(QStringLiteral("en"));
  searchtest::drain();
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(ids(Chat::searchTextMessage(failedJa)), (QList<qint64>{id(undecoded)}));
  EXPECT_EQ(ids(Chat::searchTextMessage(fileJa)), (QList<qint64>{id(nameless)}));
  EXPECT_TRUE(Chat::searchTextMessage(failedEn).isEmpty());
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(ids(Chat::searchTextMessage(fileEn)), (QList<qint64>{id(nameless)}));
  EXPECT_TRUE(Chat::searchTextMessage(QStringLiteral("secret")).isEmpty());
}

// A wipe leaves no fragment of the wiped texts in the index and an index that works right away.
TEST_F(MessageSearchIndexTest, WipedHistoryLeavesAnEmptyWorkingIndex) {
  for (bool everything : {false, true}) {
    SCOPED_TRACE(everything ? "deleteDB" : "deleteChatHistory");
    add(0, text("private harbour words"));
    addToGroup(0, text("private group words"));
    searchtest::drain();
    ASSERT_TRUE(everything ? DataBaseManager::instance().deleteDB() : DataBaseManager::instance().deleteChatHistory());
    auto db = bare();
    ASSERT_TRUE(db);
    for (const searchindex::IndexedTable& table : {kMessageTable, kGroupMessageTable}) {
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2_segments", table), 0);
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2_content", table), 0);
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %3", table), 0);
      EXPECT_EQ(state(table), searchindex::State::Ready);
    }
    EXPECT_TRUE(Chat::searchTextMessage(QStringLiteral("private")).isEmpty());
    const ChatPtr later = add(0, text("later private words"));
    searchtest::drain();
    EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("private"))), (QList<qint64>{id(later)}));
    EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 1);
  }
}

}  // namespace
