#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "TestSupport.h"
#include "core/database/DatabaseRepairs.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "platform/UserDefaults.h"

using database::Connection;
using database::ResultSet;
using Step = DatabaseSchema::StepResult;

namespace {

const QByteArray kKey = "00112233445566778899aabbccddeeff00112233";
const QByteArray kOtherKey = "ffeeddccbbaa99887766554433221100ffeeddcc";

database::PassPhraseProvider key(const QByteArray& bytes = kKey) {
  return [bytes] { return bytes; };
}

QString freshPath(const QString& account) {
  return testsupport::freshDir(QStringLiteral("schema")) + QLatin1Char('/') + account + QStringLiteral(".sqlite");
}

QSet<QString> names(Connection& db, const QString& type) {
  QSet<QString> out;
  ResultSet rs = db.executeQuery(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"), {type});
  while (rs.next()) out.insert(rs.stringForColumn(QStringLiteral("name")));
  return out;
}

// The name each CREATE INDEX statement gives its index.
QSet<QString> indexNames(const QStringList& statements) {
  static const QRegularExpression re(QStringLiteral("CREATE INDEX (?:IF NOT EXISTS )?(\\w+) ON"));
  QSet<QString> out;
  for (const QString& sql : statements) {
    const auto m = re.match(sql);
    if (m.hasMatch()) out.insert(m.captured(1));
  }
  return out;
}

// Everything in the file: the schema texts and every row of every table.
QStringList dump(Connection& db) {
  QStringList out;
  QStringList tables;
  {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (rs.next()) {
      out << rs.stringForColumn(QStringLiteral("type")) + QLatin1Char(' ') + rs.stringForColumn(QStringLiteral("name")) +
                 QLatin1Char(' ') + rs.stringForColumn(QStringLiteral("sql"));
      if (rs.stringForColumn(QStringLiteral("type")) == QLatin1String("table"))
        tables << rs.stringForColumn(QStringLiteral("name"));
    }
  }
  for (const QString& table : tables) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    while (rs.next()) {
      const QVariantMap row = rs.resultDictionary();
      QStringList cells;
      for (auto it = row.begin(); it != row.end(); ++it) cells << it.key() + QLatin1Char('=') + it.value().toString();
      out << table + QLatin1Char(':') + cells.join(QLatin1Char(','));
    }
  }
  return out;
}

std::unique_ptr<Connection> openFile(const QString& path, const QByteArray& bytes = kKey) {
  auto db = std::make_unique<Connection>(path);
  if (!db->open(Connection::kOpenReadWrite, bytes)) return nullptr;
  return db;
}

}  // namespace

TEST(DatabaseSchema, FirstInstallCreatesEveryTableIndexAndTail) {
  const QString account = QStringLiteral("first.install");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);

  auto db = openFile(path);
  ASSERT_TRUE(db);
  QSet<QString> expectedTables;
  for (const auto& table : DatabaseSchema::firstInstallTables()) expectedTables.insert(table.table);
  EXPECT_EQ(expectedTables.size(), 38);
  EXPECT_EQ(names(*db, QStringLiteral("table")), expectedTables);

  QSet<QString> expectedIndexes = indexNames(DatabaseSchema::firstInstallIndexes());
  EXPECT_EQ(expectedIndexes.size(), 43);
  expectedIndexes.unite(indexNames(DatabaseSchema::indexTail()));
  expectedIndexes.insert(QStringLiteral("message_state_priority"));
  EXPECT_EQ(names(*db, QStringLiteral("index")), expectedIndexes);

  EXPECT_TRUE(db->columnExists(QStringLiteral("cold_down"), QStringLiteral("AskKey")));
  EXPECT_TRUE(db->columnExists(QStringLiteral("pq_key_version"), QStringLiteral("Contact")));
  {
    ResultSet rs = db->executeQuery(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), QStringLiteral("wal"));
  }
  EXPECT_EQ(DatabaseSchema::fileSchemaDate(*db), DatabaseSchema::kCurrentDate);
  EXPECT_EQ(DatabaseSchema::storedVersion(account), QStringLiteral("2507080_1"));
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.integerForKey(DatabaseRepairs::contactRepairKey(account)), 1);
  EXPECT_EQ(defaults.integerForKey(DatabaseRepairs::keyRepairKey(account)), 1);
}

TEST(DatabaseSchema, StepOnCurrentFileChangesNothing) {
  const QString account = QStringLiteral("current.file");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  QStringList before;
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, friend, status) VALUES (?, ?, ?)"),
                                  {QStringLiteral("peer"), 1, 5}));
    ASSERT_TRUE(db->executeUpdate(
        QStringLiteral("INSERT INTO Message (msg, chat_room_id, server_time, play_status) VALUES (?, ?, ?, ?)"),
        {QStringLiteral("hello"), 1, 123.0, 0}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type) VALUES (?, ?)"), {1, 1}));
    before = dump(*db);
  }
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  auto db = openFile(path);
  ASSERT_TRUE(db);
  EXPECT_EQ(dump(*db), before);
}

TEST(DatabaseSchema, WrongPassPhraseMovesTheFileAsideAndKeepsItsBytes) {
  const QString account = QStringLiteral("wrong.key");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Setting (setting_key, setting_value) VALUES (?, ?)"),
                                  {QStringLiteral("k"), QStringLiteral("kept")}));
  }
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  original.close();

  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key(kOtherKey)), Step::MovedAside);
  EXPECT_FALSE(QFile::exists(path));
  const QFileInfoList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryInfoList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")},
                                                 QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile moved(aside.first().absoluteFilePath());
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), bytes);
  moved.close();
  {
    auto db = openFile(aside.first().absoluteFilePath());
    ASSERT_TRUE(db);
    ResultSet rs = db->executeQuery(QStringLiteral("SELECT setting_value FROM Setting WHERE setting_key = ?"),
                                    {QStringLiteral("k")});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), QStringLiteral("kept"));
  }

  // The next step with the new pass phrase starts a fresh file.
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key(kOtherKey)), Step::Ready);
  auto db = openFile(path, kOtherKey);
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->tableExists(QStringLiteral("Setting")));
  ResultSet rs = db->executeQuery(QStringLiteral("SELECT count(*) FROM Setting"));
  ASSERT_TRUE(rs.next());
  EXPECT_EQ(rs.longLongIntForColumn(0), 0);
}

TEST(DatabaseSchema, FileThatCannotBeOpenedOrKeyedFailsWithoutStoringAVersion) {
  // A folder where the file should be cannot be opened.
  const QString account = QStringLiteral("cannot.open");
  const QString path = freshPath(account);
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Failed);
  EXPECT_TRUE(DatabaseSchema::storedVersion(account).isNull());

  // Without a pass phrase nothing is written, so no unencrypted file appears.
  const QString noKeyAccount = QStringLiteral("no.key");
  const QString noKeyPath = freshPath(noKeyAccount);
  EXPECT_EQ(DatabaseSchema::runSchemaStep(noKeyAccount, noKeyPath, key(QByteArray())), Step::Failed);
  EXPECT_FALSE(QFile::exists(noKeyPath));
  EXPECT_TRUE(DatabaseSchema::storedVersion(noKeyAccount).isNull());
}

TEST(DatabaseSchema, CheckAndCreateTableNotExistRecreatesOnlyAMissingGroupInfo) {
  const QString account = QStringLiteral("group.info");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  auto db = openFile(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO GroupInfo (group_name) VALUES (?)"), {QStringLiteral("g")}));
  const QStringList before = dump(*db);
  DatabaseSchema::checkAndCreateTableNotExist(*db);
  EXPECT_EQ(dump(*db), before);

  ASSERT_TRUE(db->executeUpdate(QStringLiteral("DROP TABLE GroupInfo")));
  DatabaseSchema::checkAndCreateTableNotExist(*db);
  EXPECT_TRUE(db->tableExists(QStringLiteral("GroupInfo")));
  EXPECT_TRUE(db->columnExists(QStringLiteral("is_private"), QStringLiteral("GroupInfo")));
}

TEST(DatabaseSchema, SplitVersion) {
  struct Case {
    QString text;
    int date;
    int version;
  };
  const Case cases[] = {
      {QStringLiteral("2507080_1"), 2507080, 1}, {QString(), 0, 0},           {QStringLiteral("190528"), 190528, 0},
      {QStringLiteral("230130_7"), 230130, 7},    {QStringLiteral("junk"), 0, 0},
  };
  for (const Case& c : cases) {
    int date = -1;
    int version = -1;
    DatabaseSchema::splitVersion(c.text, date, version);
    EXPECT_EQ(date, c.date) << c.text.toStdString();
    EXPECT_EQ(version, c.version) << c.text.toStdString();
  }
}
