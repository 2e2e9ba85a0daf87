/*
 * Builds encrypted database files of different ages, brings them up to date and compares the
 * resulting tables, columns, indexes and rows with what the ladder promises. Two tests hand
 * DatabaseMigration::migrate a date directly; the others go through DatabaseSchema::runSchemaStep,
 * which takes the date from the account's stored version or, when that is gone, from the file. The
 * tests that write rows before such a step do it in an inner block, so their connection is closed
 * when the step opens the file. Stored versions sit in the user defaults per account name, so the
 * tests that use runSchemaStep keep their account names distinct.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "TestSupport.h"
#include "core/database/DatabaseMigration.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "platform/UserDefaults.h"

using database::Connection;
using database::ResultSet;
using Step = DatabaseSchema::StepResult;

namespace {

// openFile() and key() must give the same pass phrase, or the schema step could not read the files
// the tests prepare and the tests could not read what the step leaves.
const QByteArray kKey = "0a1b2c3d4e5f60718293a4b5c6d7e8f901234567";

// Wraps the pass phrase in a callable, the form in which runSchemaStep takes it.
database::PassPhraseProvider key() {
  return [] { return kKey; };
}

// The tests count on getting an unused directory from each call: StoredDateChoosesTheSteps asks
// for the same name four times and builds the oldest tables anew each time, which fails if a
// former file is still there. The first test also needs an earlier directory to survive a later
// call, because it opens both files at its end.
QString freshPath(const QString& account) {
  return testsupport::freshDir(QStringLiteral("ladder")) + QLatin1Char('/') + account + QStringLiteral(".sqlite");
}

// Creates the file when it is absent, which is how the oldest files come into being. A failed open
// gives null, so callers assert the pointer before they use it.
std::unique_ptr<Connection> openFile(const QString& path) {
  auto db = std::make_unique<Connection>(path);
  if (!db->open(Connection::kOpenReadWrite | Connection::kOpenCreate, kKey)) return nullptr;
  return db;
}

// The seven tables of the oldest file the ladder knows: the current columns less every column a
// step adds.
void buildOldestFile(Connection& db) {
  // Plain CREATE TABLE without IF NOT EXISTS: the file must not hold these tables yet. Columns
  // such as Message.play_status, Contact.status and ChatRoom.show are left out on purpose, since
  // the tests below check that the ladder brings them. Adding one here would take the meaning from
  // those checks.
  const char* statements[] = {
      "CREATE TABLE Message (id INTEGER PRIMARY KEY  NOT NULL , status INTEGER, read_count INTEGER, msg TEXT, owner "
      "TEXT, chat_room_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id INTEGER, "
      "tr_time NUMERIC, hash_type INTEGER)",
      "CREATE TABLE Contact (id INTEGER PRIMARY KEY  NOT NULL , account_name TEXT, display_name TEXT, email TEXT, "
      "favorite BOOL, friend BOOL, uuid TEXT, pub_key TEXT, pri_key TEXT, mute BOOL)",
      "CREATE TABLE ChatRoom (id INTEGER PRIMARY KEY  NOT NULL , last_update_time NUMERIC, input_text TEXT, "
      "last_msg_id "
      "INTEGER, type INTEGER, contact_id INTEGER)",
      "CREATE TABLE GroupMessage (id INTEGER PRIMARY KEY  NOT NULL , status INTEGER, read_count INTEGER, msg TEXT, "
      "owner TEXT, group_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id INTEGER, "
      "tr_time NUMERIC, receiver TEXT, received_member TEXT, hash_id INTEGER, hash_type INTEGER)",
      "CREATE TABLE GroupInfo (id INTEGER PRIMARY KEY  NOT NULL , last_update_time NUMERIC, input_text TEXT, "
      "last_msg_id INTEGER, member_list TEXT, group_name TEXT, pub_key TEXT, pri_key TEXT, favorite BOOL, show BOOL, "
      "last_announce_id INTEGER, inviter TEXT, mute BOOL)",
      "CREATE TABLE Announce (id INTEGER PRIMARY KEY  NOT NULL, status INTEGER, read_count INTEGER, subject TEXT, "
      "content TEXT, owner TEXT, chat_room_id INTEGER, start_date NUMERIC, end_date NUMERIC, announce_type INTEGER, "
      "announce_id INTEGER)",
      "CREATE TABLE GroupKey (id INTEGER PRIMARY KEY  NOT NULL, hash_type INTEGER, hash_id INTEGER, key TEXT, "
      "group_id INTEGER)",
  };
  // A failed statement ends this helper, not the test that called it; the failure is still
  // recorded, with the statement's text.
  for (const char* sql : statements) ASSERT_TRUE(db.executeUpdate(QString::fromLatin1(sql))) << sql;
}

// Names of all objects of one type, "table" or "index". SQLite's own objects are filtered out, so
// two files compare by what the schema statements created.
QSet<QString> names(Connection& db, const QString& type) {
  QSet<QString> out;
  ResultSet rs = db.executeQuery(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"), {type});
  while (rs.next()) out.insert(rs.stringForColumn(QStringLiteral("name")));
  return out;
}

// Returns a set because order must not count: SQLite appends a column added by ALTER TABLE at the
// end, while a new file may have it elsewhere. The result is empty for a table that does not
// exist.
QSet<QString> columns(Connection& db, const QString& table) {
  QSet<QString> out;
  ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
  while (rs.next()) out.insert(rs.stringForColumn(QStringLiteral("name")));
  return out;
}

// First column of the first row, or an invalid QVariant when the query finds no row.
QVariant value(Connection& db, const QString& sql, const QVariantList& args = {}) {
  ResultSet rs = db.executeQuery(sql, args);
  return rs.next() ? rs.objectForColumn(0) : QVariant();
}

// An invalid value converts to 0, so a missing row and a stored zero look the same here. Where 0
// is expected, another check has to show that the row exists.
qint64 count(Connection& db, const QString& sql, const QVariantList& args = {}) {
  return value(db, sql, args).toLongLong();
}

}  // namespace

// The expected schema is not written out here: a second account gets a first install and serves as
// the model. A table or column added to the first install therefore needs a ladder step as well,
// or the two files differ and this test fails.
TEST(DatabaseMigration, OldestFileReachesTheCurrentSchemaWithItsDataKept) {
  const QString account = QStringLiteral("ladder.oldest");
  const QString path = freshPath(account);
  {
    // The block ends the connection before runSchemaStep opens the same file.
    auto db = openFile(path);
    ASSERT_TRUE(db);
    buildOldestFile(*db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Contact (id, account_name, friend) VALUES (?, ?, ?)"),
                                  {7, QStringLiteral("peer"), 1}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (id, msg, chat_room_id) VALUES (?, ?, ?)"),
                                  {1, QStringLiteral("kept text"), 3}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO GroupInfo (id, group_name) VALUES (?, ?)"),
                                  {4, QStringLiteral("team")}));
    // Gives rooms 10, 11 and 12 with types 0, 1 and 2. After the ladder one room is left, and its
    // type is 0, so it is room 10.
    for (int type : {0, 1, 2})
      ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (id, contact_id, type) VALUES (?, ?, ?)"),
                                    {10 + type, 7, type}));
  }
  ASSERT_TRUE(DatabaseSchema::storedVersion(account).isNull());  // stored date 0: every step runs
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  // The account's version is stored once the steps are through; the next open then starts from the
  // current date instead of 0.
  EXPECT_EQ(DatabaseSchema::storedVersion(account), DatabaseSchema::currentVersion());

  const QString freshAccount = QStringLiteral("ladder.fresh");
  const QString freshFile = freshPath(freshAccount);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(freshAccount, freshFile, key()), Step::Ready);

  auto migrated = openFile(path);
  auto fresh = openFile(freshFile);
  ASSERT_TRUE(migrated && fresh);
  // The table list comes from the fresh file, and the sets must be equal first. Otherwise the
  // column loop below would pass over a table that exists in the migrated file alone.
  const QSet<QString> tables = names(*fresh, QStringLiteral("table"));
  EXPECT_EQ(names(*migrated, QStringLiteral("table")), tables);
  for (const QString& table : tables)
    EXPECT_EQ(columns(*migrated, table), columns(*fresh, table)) << table.toStdString();
  // Only the ladder's two extra indexes differ.
  QSet<QString> indexes = names(*fresh, QStringLiteral("index"));
  indexes << QStringLiteral("NoDisturb_Target_type_idx") << QStringLiteral("contact_name_idx");
  EXPECT_EQ(names(*migrated, QStringLiteral("index")), indexes);
  // The date is kept in the file too, not just in the user defaults;
  // ClearedUserDefaultsDoNotRerunDataSteps depends on that.
  EXPECT_EQ(DatabaseSchema::fileSchemaDate(*migrated), DatabaseSchema::kCurrentDate);

  Connection& db = *migrated;
  EXPECT_EQ(value(db, QStringLiteral("SELECT msg FROM Message WHERE id = 1")).toString(), QStringLiteral("kept text"));
  // The row was inserted without play_status, a column the old table lacked, so the 1 can only
  // come from the ladder. The same goes for the Contact and GroupInfo values below, such as the
  // height of 180.
  EXPECT_EQ(count(db, QStringLiteral("SELECT play_status FROM Message WHERE id = 1")), 1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT status FROM Contact WHERE id = 7")), 1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT show_website FROM Contact WHERE id = 7")), 1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT website_default_height FROM Contact WHERE id = 7")), 180);
  // Row 7 is known to exist from the checks above, so an invalid value here means that the added
  // column was left NULL.
  EXPECT_FALSE(value(db, QStringLiteral("SELECT msg_delete_time FROM Contact WHERE id = 7")).isValid());
  EXPECT_EQ(count(db, QStringLiteral("SELECT status FROM GroupInfo WHERE id = 4")), 1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT relation FROM GroupInfo WHERE id = 4")), 1);
  EXPECT_EQ(value(db, QStringLiteral("SELECT group_name FROM GroupInfo WHERE id = 4")).toString(),
            QStringLiteral("team"));
  EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM ChatRoom")), 1);  // rooms of type 1 and 2 go
  // Has meaning together with the count of 1 above, because count() would also give 0 for an empty
  // table.
  EXPECT_EQ(count(db, QStringLiteral("SELECT type FROM ChatRoom")), 0);
}

TEST(DatabaseMigration, StoredDateChoosesTheSteps) {
  struct Case {
    int storedDate;
    bool chatRoomShowAdded;
    bool messageStateCreated;
  };
  // The dates come in pairs around a step's key. A step runs when its key is equal to or later
  // than the stored date: with 230130 stored, ChatRoom.show is added, with 230131 it is not.
  // 2507080 and 2507081 mark the same edge for MessageState, Processed and
  // Message.topic_sequence_id.
  const Case cases[] = {{230130, true, true}, {230131, false, true}, {2507080, false, true}, {2507081, false, false}};
  for (const Case& c : cases) {
    auto db = openFile(freshPath(QStringLiteral("dates")));
    ASSERT_TRUE(db);
    buildOldestFile(*db);
    // The date is passed in directly, so these cases need no stored version and leave none behind
    // to disturb another case.
    DatabaseMigration::migrate(*db, c.storedDate);
    EXPECT_EQ(db->columnExists(QStringLiteral("show"), QStringLiteral("ChatRoom")), c.chatRoomShowAdded)
        << c.storedDate;
    EXPECT_EQ(db->tableExists(QStringLiteral("MessageState")), c.messageStateCreated) << c.storedDate;
    EXPECT_EQ(db->tableExists(QStringLiteral("Processed")), c.messageStateCreated) << c.storedDate;
    EXPECT_EQ(db->columnExists(QStringLiteral("topic_sequence_id"), QStringLiteral("Message")), c.messageStateCreated)
        << c.storedDate;
  }
  // The steps must be listed in ascending date order, since later ones build on the tables of
  // earlier ones. The last key has to equal kCurrentDate, so a new step and a raised current date
  // belong in the same change.
  const QList<int> keys = DatabaseMigration::stepKeys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.first(), 151121);
  EXPECT_EQ(keys.last(), DatabaseSchema::kCurrentDate);
}

TEST(DatabaseMigration, ReminderRowsGetUpdateTimeFromCreateTime) {
  auto db = openFile(freshPath(QStringLiteral("reminder")));
  ASSERT_TRUE(db);
  buildOldestFile(*db);
  // The oldest file has no ReminderMessage, so the table is made by hand in a shape without
  // update_time. The ladder then has to add the column to a table that already holds rows.
  ASSERT_TRUE(db->executeUpdate(QStringLiteral(
      "CREATE TABLE ReminderMessage   (id INTEGER PRIMARY KEY NOT NULL,chatroom_id INTEGER,global_id INTEGER,"
      "message_type INTEGER,msg TEXT,owner TEXT,create_time NUMERIC,trigger_time NUMERIC,is_group INTEGER)")));
  for (int id : {1, 2, 3})
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO ReminderMessage (id, create_time) VALUES (?, ?)"),
                                  {id, 1000.5 * id}));
  // Starts the ladder at 190528 rather than 0, so steps with earlier keys stay out of this test.
  // The create times 1000.5, 2001 and 3001.5 differ, so copying a single value to all rows would
  // not pass.
  DatabaseMigration::migrate(*db, 190528);
  for (int id : {1, 2, 3})
    EXPECT_DOUBLE_EQ(
        value(*db, QStringLiteral("SELECT update_time FROM ReminderMessage WHERE id = ?"), {id}).toDouble(),
        1000.5 * id);
}

// Losing the user defaults must not make a current file look like an old one. The rows written
// here hold values that a rerun would alter or delete: the first test shows play_status becoming 1
// and rooms of type 1 disappearing.
TEST(DatabaseMigration, ClearedUserDefaultsDoNotRerunDataSteps) {
  const QString account = QStringLiteral("ladder.cleared");
  const QString path = freshPath(account);
  // Must be the very key under which the schema code stores the version. With another name the
  // removal below would do nothing, and the second step would simply find its stored version.
  const QString versionKey = QStringLiteral("K_PREF_ACCOUNT_SQL_TABLE_VERSION-") + account;
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("INSERT INTO Message (id, msg, server_time, play_status) VALUES (?, ?, ?, ?)"),
                          {1, QStringLiteral("m"), 123.0, 0}));
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (id, contact_id, type) VALUES (?, ?, ?)"), {5, 1, 1}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO PostCache (room_id, post_data) VALUES (?, ?)"),
                                  {QStringLiteral("r"), QStringLiteral("p")}));
  }
  platform::UserDefaults::standard().removeObjectForKey(versionKey);

  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  // The step writes the lost version back, although the file itself had nothing to gain.
  EXPECT_EQ(DatabaseSchema::storedVersion(account), DatabaseSchema::currentVersion());
  auto db = openFile(path);
  ASSERT_TRUE(db);
  EXPECT_DOUBLE_EQ(value(*db, QStringLiteral("SELECT server_time FROM Message WHERE id = 1")).toDouble(), 123.0);
  // The server_time check before this one proves that row 1 is there, so this 0 is the stored
  // play_status.
  EXPECT_EQ(count(*db, QStringLiteral("SELECT play_status FROM Message WHERE id = 1")), 0);
  EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM ChatRoom WHERE id = 5")), 1);
  EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM PostCache")), 1);
}

TEST(DatabaseMigration, FileDateDecidesWhenUserDefaultsAreGone) {
  // A file that says 2506290 with no stored version runs only the steps from 2506290 on.
  const QString account = QStringLiteral("ladder.filedate");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    // user_version is where the file keeps its schema date. Setting it back makes a file with the
    // current tables claim the older date, without changing a single column.
    ASSERT_TRUE(db->executeStatements(QStringLiteral("PRAGMA user_version = 2506290")));
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (id, contact_id, type) VALUES (?, ?, ?)"), {5, 1, 1}));
    // The 9 is the mark for step 2506290, which sets main_chatroom_id to 0. The room of type 1
    // above is the mark for 210426, which would delete it. One must change and the other must not.
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("INSERT INTO GroupInfo (id, main_chatroom_id) VALUES (?, ?)"), {2, 9}));
  }
  platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("K_PREF_ACCOUNT_SQL_TABLE_VERSION-") + account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  auto db = openFile(path);
  ASSERT_TRUE(db);
  EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM ChatRoom WHERE id = 5")), 1);  // 210426 did not run
  EXPECT_EQ(count(*db, QStringLiteral("SELECT main_chatroom_id FROM GroupInfo WHERE id = 2")), 0);  // 2506290 did
  // After the partial run the file's date is current again, so the same steps are not repeated at
  // the next open.
  EXPECT_EQ(DatabaseSchema::fileSchemaDate(*db), DatabaseSchema::kCurrentDate);
}

// Leaves the file in its oldest shape, so that a step which ran would show: Message would have
// gained topic_sequence_id, or the room of type 1 would be gone.
TEST(DatabaseMigration, StoredDateNewerThanCurrentRunsNoStepAndGoesBack) {
  const QString account = QStringLiteral("ladder.newer");
  const QString path = freshPath(account);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    buildOldestFile(*db);
    ASSERT_TRUE(
        db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (id, contact_id, type) VALUES (?, ?, ?)"), {5, 1, 1}));
  }
  DatabaseSchema::storeVersion(QStringLiteral("2601010_3"), account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  // The stored version is replaced by the current one even though its date was not reached through
  // the ladder.
  EXPECT_EQ(DatabaseSchema::storedVersion(account), DatabaseSchema::currentVersion());
  auto db = openFile(path);
  ASSERT_TRUE(db);
  // The newest step would have added this column to the existing table.
  EXPECT_FALSE(db->columnExists(QStringLiteral("topic_sequence_id"), QStringLiteral("Message")));
  EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM ChatRoom WHERE id = 5")), 1);
}
