// What keeps the account's large reads fast: the indexes of unread and unsent messages, which a
// file written by an older version gains at its next open (its rows untouched), and the page
// cache each kind of connection gets.
#include <gtest/gtest.h>

#include <QStringList>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"

using database::Connection;
using database::ResultSet;

namespace {

const QByteArray kKey = "00112233445566778899aabbccddeeff00112233";

// The test both drops these indexes and expects them back. DROP INDEX is used without IF EXISTS,
// so a name that the schema no longer creates fails at the drop.
const QStringList kReadPathIndexes = {QStringLiteral("message_unread_idx"), QStringLiteral("group_message_unread_idx"),
                                      QStringLiteral("message_unsent_idx"), QStringLiteral("group_message_unsent_idx")};

// Gives -1 when there is no row, which no count(*) can return, so a query without a result is not
// taken for an empty table.
qint64 number(Connection& db, const QString& sql) {
  ResultSet rs = db.executeQuery(sql);
  const qint64 value = rs.next() ? rs.longLongIntForColumn(0) : -1;
  rs.close();
  return value;
}

// One string per row, comparable between two points in time: rows are ordered by id, and
// QVariantMap iterates its keys in sorted order, so neither the query plan nor the column order
// has an effect.
QStringList rows(Connection& db, const QString& table) {
  QStringList out;
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
  while (rs.next()) {
    QStringList cells;
    const QVariantMap row = rs.resultDictionary();
    for (auto it = row.begin(); it != row.end(); ++it) cells << it.key() + QLatin1Char('=') + it.value().toString();
    out << cells.join(QLatin1Char(','));
  }
  return out;
}

bool indexExists(Connection& db, const QString& name) {
  ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
  return rs.next();
}

// Makes a current file, then drops the indexes to get the state an older version left. The stored
// version stays current all the while, so the second schema step must restore them without any
// dated ladder step being due.
TEST(DatabaseReadPath, AnOlderFileGainsTheIndexesWithItsRowsUntouched) {
  const QString account = QStringLiteral("older.file");
  const QString path = testsupport::freshDir(QStringLiteral("readpath")) + QStringLiteral("/older.file.sqlite");
  const database::PassPhraseProvider key = [] { return kKey; };
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key), DatabaseSchema::StepResult::Ready);
  QStringList messages, groupMessages;
  {
    // This connection has to be gone before the second schema step runs; the lists declared above
    // carry the rows over to the comparison.
    Connection db(path);
    ASSERT_TRUE(db.open(Connection::kOpenReadWrite, kKey));
    // Read and unread, sent and unsent rows of both tables, written before the indexes existed.
    for (const QString& index : kReadPathIndexes)
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP INDEX %1").arg(index))) << index.toStdString();
    // With i from 0 to 5, read_count is 0 for 0, 2 and 4, which gives three unread rows in each
    // table. global_id is NULL for 0 and 3, which gives two unsent rows. These are the counts
    // expected at the end.
    for (int i = 0; i < 6; ++i) {
      const QVariant globalId = i % 3 == 0 ? QVariant() : QVariant(1000 + i);
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, read_count, show, status, owner, "
                                                  "from_device, global_id, time, msg) VALUES (?, ?, 1, 2, ?, 1, ?, ?, "
                                                  "'m')"),
                                   {i % 2 + 1, i % 2, QStringLiteral("me"), globalId, 1700000000.0 + i}));
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, read_count, show, status, owner, "
                                          "from_device, global_id, time, msg) VALUES (?, ?, 1, 2, ?, 1, ?, ?, "
                                          "'m')"),
                           {i % 2 + 1, i % 2, QStringLiteral("me"), globalId, 1700000000.0 + i}));
    }
    // Taken after the drops and inserts, so the later comparison covers just what the schema step
    // does.
    messages = rows(db, QStringLiteral("Message"));
    groupMessages = rows(db, QStringLiteral("GroupMessage"));
  }

  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key), DatabaseSchema::StepResult::Ready);
  Connection db(path);
  ASSERT_TRUE(db.open(Connection::kOpenReadWrite, kKey));
  for (const QString& index : kReadPathIndexes) EXPECT_TRUE(indexExists(db, index)) << index.toStdString();
  EXPECT_EQ(rows(db, QStringLiteral("Message")), messages);
  EXPECT_EQ(rows(db, QStringLiteral("GroupMessage")), groupMessages);
  // Built from the rows already there: the unread and the unsent ones.
  EXPECT_EQ(
      number(db, QStringLiteral("SELECT count(*) FROM Message INDEXED BY message_unread_idx WHERE read_count = 0")), 3);
  // INDEXED BY makes SQLite refuse the statement when the named index cannot serve it. The count
  // thus proves that the index exists, fits this condition and was filled from the old rows; a
  // table scan cannot stand in for it.
  EXPECT_EQ(number(db, QStringLiteral("SELECT count(*) FROM GroupMessage INDEXED BY group_message_unread_idx WHERE "
                                      "read_count = 0")),
            3);
  // Rows 0 and 3 were written without a global_id, and all six have from_device 1.
  EXPECT_EQ(number(db, QStringLiteral("SELECT count(*) FROM Message INDEXED BY message_unsent_idx WHERE global_id IS "
                                      "NULL AND from_device = 1")),
            2);
  EXPECT_EQ(number(db, QStringLiteral("SELECT count(*) FROM GroupMessage INDEXED BY group_message_unsent_idx WHERE "
                                      "global_id IS NULL AND from_device = 1")),
            2);
}

// The fixture supplies accountName, and the account's queue and pool are reached through it.
class DatabaseReadPathSignedIn : public recordtest::SignedInTest {};

TEST_F(DatabaseReadPathSignedIn, TheWriteConnectionKeepsTheLargerPageCache) {
  // Set before the key takes effect at the first read; both must hold on the account's own
  // connections.
  qint64 writer = 0, reader = 0;
  // Both connections come from the manager, not from a Connection opened here, because the cache
  // size under test is set on that path.
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
  ASSERT_TRUE(queue && pool);
  ASSERT_TRUE(queue->inDatabase([&](Connection& db) { writer = number(db, QStringLiteral("PRAGMA cache_size")); }));
  // The first query makes the reader decrypt a page, so the cache size is read on a connection
  // whose key is already in use.
  ASSERT_TRUE(pool->inDatabase([&](Connection& db) {
    EXPECT_GE(number(db, QStringLiteral("SELECT count(*) FROM sqlite_master")), 1);  // the key works
    reader = number(db, QStringLiteral("PRAGMA cache_size"));
  }));
  // SQLite reports a cache size given in KiB as a negative number and one given in pages as a
  // positive one. The constants are in KiB, hence the minus sign.
  EXPECT_EQ(writer, -Connection::kWriteCacheKiB);
  EXPECT_EQ(reader, -Connection::kReadOnlyCacheKiB);
}

}  // namespace
