/*
 * Checks the one-time repairs of an account's contacts, rooms and key records. The rows are
 * written into a current file made under one account name, and the repairs then run on that file
 * under another name. This is needed because a successful schema step already runs the repairs and
 * sets their markers for its own account. The markers are kept in the user defaults, so a test
 * that reused a repaired account name would see its repair do nothing.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/database/DatabaseRepairs.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "platform/UserDefaults.h"

using database::Connection;
using database::ResultSet;

namespace {

const QByteArray kKey = "5566778899aabbccddeeff001122334455667788";

// A current database file, opened; the repairs below run under other account names, whose
// markers are still absent.
std::unique_ptr<Connection> currentFile(const QString& hint) {
  const QString path =
      testsupport::freshDir(QStringLiteral("repairs")) + QLatin1Char('/') + hint + QStringLiteral(".sqlite");
  // This also runs the repairs for the account named by hint, on a file still without rows, and
  // uses up that account's markers.
  if (DatabaseSchema::runSchemaStep(hint, path, [] { return kKey; }) != DatabaseSchema::StepResult::Ready)
    return nullptr;
  auto db = std::make_unique<Connection>(path);
  if (!db->open(Connection::kOpenReadWrite, kKey)) return nullptr;
  return db;
}

// Without a key id the column is stored as NULL. accountName is a QVariant so that a contact
// without a name can be written too.
void addContact(Connection& db, qint64 id, const QVariant& accountName, const QVariant& keyId = QVariant()) {
  ASSERT_TRUE(
      db.executeUpdate(QStringLiteral("INSERT INTO Contact (id, account_name, encode_hash_id) VALUES (?, ?, ?)"),
                       {id, accountName, keyId}));
}

// Adds a room of type 0 with one visible message per listed kind. The kinds decide whether a room
// counts as empty: one that holds just 400 and 401 does.
void addRoom(Connection& db, qint64 roomId, qint64 contactId, const QList<int>& messageKinds) {
  ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ChatRoom (id, contact_id, type) VALUES (?, ?, 0)"),
                               {roomId, contactId}));
  for (int kind : messageKinds)
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, msg, show) VALUES (?, ?, ?, 1)"),
                         {roomId, kind, QStringLiteral("text")}));
}

// Reads the first column of each row as a number, so it serves for counts and flags as well as
// ids. Lists are compared in order, which is why queries that may give several rows sort them.
QList<qint64> ids(Connection& db, const QString& sql) {
  QList<qint64> out;
  ResultSet rs = db.executeQuery(sql);
  while (rs.next()) out << rs.longLongIntForColumn(0);
  return out;
}

}  // namespace

// Bob's contact 1 stays because its room has a message, and contact 2 goes. Neither carol has a
// room with content, so 3 and 4 both go, along with room 13: no copy is kept merely for being the
// last. Contact 5 differs in case, and 6 and 7 have no name.
TEST(DatabaseRepairs, DuplicateContactsGoOnlyWhenTheirRoomIsEmpty) {
  auto db = currentFile(QStringLiteral("dup.file"));
  ASSERT_TRUE(db);
  addContact(*db, 1, QStringLiteral("bob"));
  addRoom(*db, 11, 1, {0});
  addContact(*db, 2, QStringLiteral("bob"));  // no room
  addContact(*db, 3, QStringLiteral("carol"));
  addRoom(*db, 13, 3, {400, 401});  // only removed rows: empty
  addContact(*db, 4, QStringLiteral("carol"));
  addContact(*db, 5, QStringLiteral("Carol"));  // names compare exactly
  addContact(*db, 6, QVariant());               // nameless rows are nobody's duplicates
  addContact(*db, 7, QVariant());

  DatabaseRepairs::fixContacts(QStringLiteral("dup.account"), *db);

  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM Contact ORDER BY id")), (QList<qint64>{1, 5, 6, 7}));
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM ChatRoom ORDER BY id")), (QList<qint64>{11}));
  // The marker is written under the account passed to fixContacts, not under the one that made the
  // file.
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey(QStringLiteral("fix_db_dup.account")), 1);
}

// Here "a" and "has space" count as malformed and "fine" does not. Unlike a duplicate, a malformed
// contact goes even when its room holds messages, and the room's scheduled message goes with it.
TEST(DatabaseRepairs, MalformedNamesGoWithTheirRoomWhateverItHolds) {
  auto db = currentFile(QStringLiteral("bad.file"));
  ASSERT_TRUE(db);
  addContact(*db, 1, QStringLiteral("a"));
  addRoom(*db, 21, 1, {0, 2});
  ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO ScheduleMessage (task_id, chatroom_id) VALUES (?, ?)"),
                                {QStringLiteral("t1"), 21}));
  addContact(*db, 2, QStringLiteral("has space"));
  addContact(*db, 3, QStringLiteral("fine"));
  addRoom(*db, 23, 3, {0});

  DatabaseRepairs::fixContacts(QStringLiteral("bad.account"), *db);

  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM Contact ORDER BY id")), (QList<qint64>{3}));
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM ChatRoom ORDER BY id")), (QList<qint64>{23}));
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT count(*) FROM ScheduleMessage")), (QList<qint64>{0}));
  // The deleted room's rows are hidden as removed, text cleared; the other room's rows stay.
  ResultSet rs = db->executeQuery(QStringLiteral("SELECT msg_type, msg, show FROM Message WHERE chat_room_id = 21"));
  // Counted because the loop would also pass with no rows. The expected 2 shows that the messages
  // of room 21 are hidden and still in the table, not deleted.
  int hidden = 0;
  while (rs.next()) {
    EXPECT_EQ(rs.intForColumn(QStringLiteral("msg_type")), 400);
    // An empty QString equals a null one, so both NULL and empty text satisfy this.
    EXPECT_EQ(rs.stringForColumn(QStringLiteral("msg")), QString());
    EXPECT_EQ(rs.intForColumn(QStringLiteral("show")), 0);
    ++hidden;
  }
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT show FROM Message WHERE chat_room_id = 23")), (QList<qint64>{1}));
}

// Both ends of the window are exclusive: a key id equal to start or end stays, while start + 1 and
// end - 1 are cleared. The bounds may also be passed the wrong way round with the same outcome.
TEST(DatabaseRepairs, KeyRepairClearsOnlyInsideTheWindowInEitherOrder) {
  const qint64 start = DatabaseRepairs::kBadKeyWindowStart;
  const qint64 end = DatabaseRepairs::kBadKeyWindowEnd;
  struct Case {
    qint64 keyId;
    bool cleared;
  };
  const Case cases[] = {{start - 1, false}, {start, false}, {start + 1, true},
                        {end - 1, true},    {end, false},   {end + 1, false}};
  for (bool reversed : {false, true}) {
    auto db = currentFile(reversed ? QStringLiteral("keys.reversed") : QStringLiteral("keys.file"));
    ASSERT_TRUE(db);
    qint64 id = 1;
    for (const Case& c : cases) {
      addContact(*db, id, QStringLiteral("c%1").arg(id), c.keyId);
      ++id;
    }
    addContact(*db, id, QStringLiteral("nokey"));
    // send_time is in units a thousand times larger than the key ids, so the bounds are divided by
    // 1000. Of the four records the two inner ones must go and the two on the bounds must stay.
    for (qint64 sendTime : {start / 1000, start / 1000 + 1, end / 1000 - 1, end / 1000})
      ASSERT_TRUE(db->executeUpdate(
          QStringLiteral("INSERT INTO AskKey (account, hash_id, send_time, hash_type) VALUES (?, ?, ?, 2)"),
          {QStringLiteral("peer"), sendTime, sendTime}));

    // The reversed round calls the two delete functions itself with end before start, since
    // fixServerDefaultKeySetError takes no bounds. The forward round reaches both effects through
    // that one call.
    if (reversed) {
      DatabaseRepairs::deleteAllContactEncodeKeyFrom(end, start, *db);
      DatabaseRepairs::deleteAskKeyRecordFrom(end / 1000, start / 1000, *db);
    } else {
      DatabaseRepairs::fixServerDefaultKeySetError(QStringLiteral("keys.account"), *db);
    }

    // The contacts were numbered from 1 in the order of the cases, so walking the cases again
    // finds each one's row.
    id = 1;
    for (const Case& c : cases) {
      ResultSet rs = db->executeQuery(QStringLiteral("SELECT encode_hash_id FROM Contact WHERE id = ?"), {id++});
      ASSERT_TRUE(rs.next());
      EXPECT_EQ(rs.columnIsNull(QStringLiteral("encode_hash_id")), c.cleared) << c.keyId << " reversed " << reversed;
    }
    EXPECT_EQ(ids(*db, QStringLiteral("SELECT send_time FROM AskKey ORDER BY send_time")),
              (QList<qint64>{start / 1000, end / 1000}));
  }
}

TEST(DatabaseRepairs, EachRepairRunsOncePerMarker) {
  auto db = currentFile(QStringLiteral("once.file"));
  ASSERT_TRUE(db);
  const QString account = QStringLiteral("once.account");
  // The first run finds nothing to repair and must set the markers all the same, or the rows added
  // below would be removed by the second run.
  DatabaseRepairs::fixContacts(account, *db);
  DatabaseRepairs::fixServerDefaultKeySetError(account, *db);

  // Rows the repairs would remove, added after they ran.
  addContact(*db, 1, QStringLiteral("x"), DatabaseRepairs::kBadKeyWindowStart + 5);
  // Neither copy has a room, so an unmarked fixContacts would delete both; contact 1 would go for
  // its one-letter name.
  addContact(*db, 2, QStringLiteral("dup"));
  addContact(*db, 3, QStringLiteral("dup"));
  DatabaseRepairs::fixContacts(account, *db);
  DatabaseRepairs::fixServerDefaultKeySetError(account, *db);
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM Contact ORDER BY id")), (QList<qint64>{1, 2, 3}));
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT encode_hash_id FROM Contact WHERE id = 1")),
            (QList<qint64>{DatabaseRepairs::kBadKeyWindowStart + 5}));

  // Another account's markers are its own: the same rows go there.
  DatabaseRepairs::fixContacts(QStringLiteral("other.account"), *db);
  DatabaseRepairs::fixServerDefaultKeySetError(QStringLiteral("other.account"), *db);
  // All three contacts are gone under the other account's name, which proves that they were fit
  // for repair and that the marker alone protected them before.
  EXPECT_EQ(ids(*db, QStringLiteral("SELECT id FROM Contact ORDER BY id")), QList<qint64>{});
}

TEST(DatabaseRepairs, SchemaStepRunsThemOnlyPastTheKeyCheck) {
  const QString account = QStringLiteral("step.repairs");
  const QString path = testsupport::freshDir(QStringLiteral("repairs")) + QStringLiteral("/step.sqlite");
  {
    // Prepares a file under a different pass phrase. Creating a table matters: SQLite writes no
    // page until something is stored, and an empty file would not fail the key check.
    Connection db(path);
    ASSERT_TRUE(db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, "another pass phrase"));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE t (x)")));
  }
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, [] { return kKey; }), DatabaseSchema::StepResult::MovedAside);
  auto& defaults = platform::UserDefaults::standard();
  // Checks that the markers are absent, not merely that no row changed. A marker set here would
  // keep the repairs from running once a readable file is in place.
  EXPECT_FALSE(defaults.objectForKey(DatabaseRepairs::contactRepairKey(account)).isValid());
  EXPECT_FALSE(defaults.objectForKey(DatabaseRepairs::keyRepairKey(account)).isValid());
  EXPECT_TRUE(DatabaseSchema::storedVersion(account).isNull());
}
