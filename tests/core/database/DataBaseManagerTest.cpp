#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/account/AccountTestSupport.h"

using database::Connection;
using database::ResultSet;
using platform::Keychain;

namespace {

const QString kPassAccount = QStringLiteral("3ru4ux99=sn97");

class DataBaseManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keychainFile_ = accounttest::freshStores();
    account_ = QStringLiteral("dbuser%1").arg(++counter_);
    LoginManager::instance().setLoginAccountName(account_);
  }
  void TearDown() override {
    manager().resetForTesting();
    Keychain::resetForTesting();
  }

  static DataBaseManager& manager() { return DataBaseManager::instance(); }
  QString path() const { return DataBaseManager::databasePathForAccount(account_); }

  static Keychain::ReadResult passItem(const QString& service = Keychain::getServiceName()) {
    return Keychain::readPassword(service, kPassAccount);
  }

  void breakKeychain() {
    QFile file(keychainFile_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ damaged");
  }

  static int count(Connection& db, const QString& table) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM ") + table);
    return rs.next() ? rs.intForColumn(QStringLiteral("n")) : -1;
  }

  // Names in the database folder that are not the account files we expect.
  QStringList folderEntries() const {
    return QDir(DataBaseManager::databaseFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
  }

  // Every entry of the database folder with its size (folders -1).
  static QMap<QString, qint64> folderSnapshot() {
    QMap<QString, qint64> entries;
    const QFileInfoList list =
        QDir(DataBaseManager::databaseFolder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) entries.insert(entry.fileName(), entry.isDir() ? -1 : entry.size());
    return entries;
  }

  // The entries beside the account's file that hold a copy of it moved aside.
  QStringList asideEntries() const {
    const QString prefix = QFileInfo(path()).fileName() + QLatin1Char('.');
    QStringList entries;
    const QDir folder(DataBaseManager::databaseFolder());
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (name.startsWith(prefix)) entries << DataBaseManager::databaseFolder() + QLatin1Char('/') + name;
    }
    return entries;
  }
  // An aside entry as a folder holding the copy (a plain file's own folder otherwise).
  static QString folderOf(const QString& entry) {
    return QFileInfo(entry).isDir() ? entry : QFileInfo(entry).absolutePath();
  }

  QString keychainFile_;
  QString account_;
  static inline int counter_ = 0;
};

}  // namespace

TEST_F(DataBaseManagerTest, FirstRequestMakesMarkerKeyedFileAndCurrentSchema) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databaseFolder() + QStringLiteral("/db_01.sqlite")));
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_EQ(AccountPreferenceManager::instance().getSQLTableVersion(account_), QStringLiteral("2701030_1"));

  const Keychain::ReadResult item = passItem();
  ASSERT_EQ(item.status, Keychain::Status::Found);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(QString::fromLatin1(item.secret)).hasMatch());
  EXPECT_EQ(DataBaseManager::getSecureUUID(), QString::fromLatin1(item.secret));  // stable

  bool tables = false;
  ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
    tables = db.tableExists(QStringLiteral("Message")) && db.tableExists(QStringLiteral("ContactKey")) &&
             db.tableExists(QStringLiteral("ProcessedSequenceId"));
  }));
  EXPECT_TRUE(tables);

  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));

  EXPECT_EQ(manager().getDBQueueWithAccountName(account_), queue);
}

// The schema step runs on the write connection; afterwards that connection keeps the default
// durability (only the step itself relaxes it), the file is in WAL mode and statements cache.
TEST_F(DataBaseManagerTest, WriteConnectionKeepsItsOwnSettingsAfterTheSchemaStep) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  qint64 synchronous = -1;
  QString journal;
  bool caches = false;
  ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
    database::ResultSet sync = db.executeQuery(QStringLiteral("PRAGMA synchronous"));
    if (sync.next()) synchronous = sync.longLongIntForColumn(0);
    sync.close();
    database::ResultSet mode = db.executeQuery(QStringLiteral("PRAGMA journal_mode"));
    if (mode.next()) journal = mode.stringForColumn(0);
    mode.close();
    caches = db.shouldCacheStatements();
  }));
  EXPECT_EQ(synchronous, 2);  // FULL, SQLite's default
  EXPECT_EQ(journal, QStringLiteral("wal"));
  EXPECT_TRUE(caches);
}

TEST_F(DataBaseManagerTest, ConcurrentFirstRequestsShareOneQueue) {
  std::vector<std::shared_ptr<database::DatabaseQueue>> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = manager().getDBQueueWithAccountName(account_); });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(got[0]);
  for (const auto& queue : got) EXPECT_EQ(queue, got[0]);
}

TEST_F(DataBaseManagerTest, MissingAccountNameGivesNothing) {
  EXPECT_FALSE(manager().getDBQueueWithAccountName(QString()));
  EXPECT_FALSE(manager().getReadOnlyDBPoolWithAccountName(QStringLiteral("")));
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  EXPECT_FALSE(manager().getDBQueue());
  EXPECT_FALSE(manager().getReadOnlyDBPool());
}

TEST_F(DataBaseManagerTest, APoolsLaterReadersOpenWhenTheKeychainNoLongerAnswers) {
  auto pool = manager().getReadOnlyDBPool();
  ASSERT_TRUE(pool);
  ASSERT_EQ(pool->openConnectionCount(), 1);
  breakKeychain();
  // A second reader while the first holds its connection opens one of its own.
  bool innerRan = false;
  int rows = -1;
  ASSERT_TRUE(pool->inDatabase([&](Connection&) {
    innerRan = pool->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("Message")); });
  }));
  EXPECT_TRUE(innerRan);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(pool->openConnectionCount(), 2);
}

TEST_F(DataBaseManagerTest, PoolBeforeQueueRunsSchemaAndIsReadOnly) {
  auto pool = manager().getReadOnlyDBPool();
  ASSERT_TRUE(pool);
  EXPECT_EQ(AccountPreferenceManager::instance().getSQLTableVersion(account_), QStringLiteral("2701030_1"));
  EXPECT_EQ(manager().getReadOnlyDBPool(), pool);
  bool wrote = true;
  int rows = -1;
  ASSERT_TRUE(pool->inDatabase([&](Connection& db) {
    rows = count(db, QStringLiteral("Message"));
    wrote = db.executeUpdate(QStringLiteral("DELETE FROM Message"));
  }));
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(wrote);

  // The queue opened later runs the step again and sees the same file.
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (?, ?)"), {5, 1.0}));
  });
  pool->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("ProcessedSequenceId")); });
  EXPECT_EQ(rows, 1);
}

TEST_F(DataBaseManagerTest, PassPhraseFromTheOldServiceIsCopiedAndOpensTheFile) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    db.executeUpdate(QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (?, ?)"),
                     {9, 1.0});
  });
  const QByteArray passPhrase = passItem().secret;
  manager().resetForTesting();
  ASSERT_EQ(Keychain::deletePassword(Keychain::getServiceName(), kPassAccount), Keychain::Status::Found);
  ASSERT_TRUE(Keychain::savePassword(Keychain::getOLDServiceName(), kPassAccount, passPhrase));

  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  int rows = -1;
  queue->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("ProcessedSequenceId")); });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(passItem().secret, passPhrase);
}

TEST_F(DataBaseManagerTest, UnavailableKeychainNeitherMakesAPassPhraseNorTouchesFiles) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    db.executeUpdate(QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (?, ?)"),
                     {1, 1.0});
  });
  manager().resetForTesting();
  QFile keychain(keychainFile_);
  ASSERT_TRUE(keychain.open(QIODevice::ReadOnly));
  const QByteArray goodKeychain = keychain.readAll();
  keychain.close();
  const QStringList before = folderEntries();

  breakKeychain();
  EXPECT_TRUE(DataBaseManager::getSecureUUID().isNull());
  EXPECT_FALSE(manager().getDBQueue());
  EXPECT_FALSE(manager().getReadOnlyDBPool());
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_EQ(folderEntries(), before);  // nothing moved aside, nothing new

  // Once the keychain answers again, the same data opens.
  ASSERT_TRUE(keychain.open(QIODevice::WriteOnly | QIODevice::Truncate));
  keychain.write(goodKeychain);
  keychain.close();
  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  int rows = -1;
  queue->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("ProcessedSequenceId")); });
  EXPECT_EQ(rows, 1);
}

TEST_F(DataBaseManagerTest, NewPassPhraseThatCannotBeStoredKeysNothing) {
  // A keychain file below a regular file: reads find nothing, stores fail.
  const QString blocker = testsupport::freshDir(QStringLiteral("blocked")) + QStringLiteral("/file");
  QFile block(blocker);
  ASSERT_TRUE(block.open(QIODevice::WriteOnly));
  block.close();
  Keychain::useFileStoreForTesting(blocker + QStringLiteral("/keychain.json"));
  ASSERT_NE(passItem().status, Keychain::Status::Found);

  EXPECT_TRUE(DataBaseManager::getSecureUUID().isNull());
  EXPECT_FALSE(manager().getDBQueue());
  EXPECT_FALSE(manager().getReadOnlyDBPool());
  EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(DataBaseManagerTest, PassPhraseThatDoesNotOpenTheFileMovesItAsideAndStartsAfresh) {
  ASSERT_TRUE(manager().getDBQueue());
  manager().resetForTesting();
  ASSERT_TRUE(
      Keychain::savePassword(Keychain::getServiceName(), kPassAccount, "0123456789abcdef0123456789abcdef01234567"));

  EXPECT_FALSE(manager().getDBQueue());  // the request that met the old file
  EXPECT_EQ(asideEntries().size(), 1) << asideEntries().join(QStringLiteral(", ")).toStdString();
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  bool tables = false;
  queue->inDatabase([&](Connection& db) { tables = db.tableExists(QStringLiteral("Message")); });
  EXPECT_TRUE(tables);
}

// A start without a session bus: the keychain falls back to its file store, which does not hold
// the pass phrase. No pass phrase is made, no file is created, moved or deleted, for the account
// whose database exists nor for a new one; the history opens again at the next normal start.
TEST_F(DataBaseManagerTest, StartWithoutASessionBusKeepsTheHistoryClosedAndUntouched) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  ASSERT_TRUE(queue->inTransaction([](Connection& db, bool&) {
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("m")}));
  }));
  manager().resetForTesting();
  const QMap<QString, qint64> before = folderSnapshot();

  testsupport::runChildTest(
      QStringLiteral("DataBaseManagerChild.StartWithoutASessionBus"),
      {{QStringLiteral("DNMR_DATABASE_CHILD"), QStringLiteral("no-session-bus")},
       {QStringLiteral("DNMR_DATABASE_CHILD_DATA"), qEnvironmentVariable("XDG_DATA_HOME")},
       {QStringLiteral("DNMR_DATABASE_CHILD_ACCOUNTS"), account_ + QStringLiteral(",new.") + account_},
       {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + testsupport::freshDir(QStringLiteral("nobus")) + QStringLiteral("/none")}});
  EXPECT_EQ(folderSnapshot(), before);

  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  int rows = -1;
  queue->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("Message")); });
  EXPECT_EQ(rows, 100);
}

TEST(DataBaseManagerChild, StartWithoutASessionBus) {
  if (qEnvironmentVariable("DNMR_DATABASE_CHILD") != QLatin1String("no-session-bus"))
    GTEST_SKIP() << "runs only as the child of DataBaseManagerTest.StartWithoutASessionBus...";
  qputenv("XDG_DATA_HOME", qgetenv("DNMR_DATABASE_CHILD_DATA"));  // the parent's installation
  ASSERT_EQ(Keychain::backend(), Keychain::Backend::FileStore);
  const QString fallbackFile = Keychain::fileStorePath();
  const bool fallbackExisted = QFileInfo::exists(fallbackFile);
  EXPECT_TRUE(DataBaseManager::getSecureUUID().isNull());
  for (const QString& account : qEnvironmentVariable("DNMR_DATABASE_CHILD_ACCOUNTS").split(QLatin1Char(','))) {
    SCOPED_TRACE(account.toStdString());
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(DataBaseManager::instance().getDBQueueWithAccountName(account));
      EXPECT_FALSE(DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account));
    }
  }
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), kPassAccount).status, Keychain::Status::NotFound);
  EXPECT_EQ(QFileInfo::exists(fallbackFile), fallbackExisted);
}

// A keychain that answers, without the pass phrase, while the account's database exists: the
// account stays closed and its file untouched until the pass phrase is back.
TEST_F(DataBaseManagerTest, KeychainWithoutThePassPhraseKeepsAnExistingAccountClosed) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("m")}));
  });
  manager().resetForTesting();
  const QMap<QString, qint64> before = folderSnapshot();

  Keychain::useFileStoreForTesting(testsupport::freshDir(QStringLiteral("other")) + QStringLiteral("/keychain.json"));
  EXPECT_FALSE(manager().getDBQueue());
  EXPECT_FALSE(manager().getReadOnlyDBPool());
  EXPECT_EQ(passItem().status, Keychain::Status::NotFound);
  EXPECT_EQ(folderSnapshot(), before);

  Keychain::useFileStoreForTesting(keychainFile_);
  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  int rows = -1;
  queue->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("Message")); });
  EXPECT_EQ(rows, 1);
}

// An empty file (what a first open killed before it wrote anything leaves) holds no schema yet.
TEST_F(DataBaseManagerTest, EmptyAccountFileIsCompletedOnTheNextOpen) {
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  bool stored = false;
  queue->inDatabase([&](Connection& db) {
    stored = db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("m")});
  });
  EXPECT_TRUE(stored);
}

TEST_F(DataBaseManagerTest, TruncatedFileIsMovedAsideAndNeverHandedOut) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  ASSERT_TRUE(queue->inTransaction([](Connection& db, bool&) {
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QString(200, QLatin1Char('m'))}));
  }));
  manager().resetForTesting();
  QFile file(path());
  ASSERT_TRUE(file.resize(file.size() / 2));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();

  EXPECT_FALSE(manager().getDBQueue());
  EXPECT_FALSE(QFileInfo::exists(path()));
  const QStringList aside = asideEntries();
  ASSERT_EQ(aside.size(), 1);
  QFile moved(folderOf(aside.first()) + QLatin1Char('/') + QFileInfo(path()).fileName());
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), bytes);

  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  bool stored = false;
  queue->inDatabase([&](Connection& db) {
    stored = db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("m")});
  });
  EXPECT_TRUE(stored);
}

TEST_F(DataBaseManagerTest, DeletingAnAccountWithOnlyAPoolForgetsItAndRemovesTheFile) {
  auto pool = manager().getReadOnlyDBPool();
  ASSERT_TRUE(pool);
  // A stray journal beside the file must not survive into the next file of that name.
  QFile wal(path() + QStringLiteral("-wal"));
  ASSERT_TRUE(wal.open(QIODevice::WriteOnly | QIODevice::Append));
  wal.write("x");
  wal.close();

  manager().deleteDBByAccountName(account_);
  EXPECT_FALSE(QFileInfo::exists(path()));
  EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));

  // Signed in again, the account starts with a new, empty file.
  LoginManager::instance().addAccountNameToInAppAccounts(account_);
  auto again = manager().getReadOnlyDBPool();
  ASSERT_TRUE(again);
  EXPECT_NE(again, pool);
  int rows = -1;
  again->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("Message")); });
  EXPECT_EQ(rows, 0);
}

// A logout that deletes the account's data removes its file while the account is still listed;
// whatever still asks for the account's database afterwards (a late reply to one of its
// servicers) must not make a new one. The account's next sign-in does, with nothing of the old.
TEST_F(DataBaseManagerTest, ADeletedAccountIsNotOpenedAgainUntilItSignsInAnew) {
  LoginManager& login = LoginManager::instance();
  login.setInAppAccounts(std::nullopt);
  login.addAccountNameToInAppAccounts(account_);
  const QString other = account_ + QStringLiteral("-other");
  login.addAccountNameToInAppAccounts(other);
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("old")}));
  });
  ASSERT_TRUE(manager().getDBQueueWithAccountName(other));

  manager().deleteDBByAccountName(account_);
  const auto refusedEverywhere = [&] {
    EXPECT_FALSE(manager().getDBQueue());
    EXPECT_FALSE(manager().getDBQueueWithAccountName(account_));
    EXPECT_FALSE(manager().getReadOnlyDBPool());
    EXPECT_FALSE(manager().getReadOnlyDBPoolWithAccountName(account_));
    manager().createDBWithAccountName(account_);
    EXPECT_FALSE(QFileInfo::exists(path()));
  };
  {
    SCOPED_TRACE("still listed while its logout runs");
    refusedEverywhere();
  }
  login.deleteAccountNameFromInAppAccounts(account_);
  {
    SCOPED_TRACE("gone");
    refusedEverywhere();
  }
  // Other accounts are not touched.
  EXPECT_TRUE(manager().getDBQueueWithAccountName(other));

  login.addAccountNameToInAppAccounts(account_);
  queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  EXPECT_TRUE(QFileInfo(path()).isFile());
  int rows = -1;
  queue->inDatabase([&](Connection& db) { rows = count(db, QStringLiteral("Message")); });
  EXPECT_EQ(rows, 0);
  login.setInAppAccounts(std::nullopt);
}

TEST_F(DataBaseManagerTest, FirstLaunchTestCountsTheMarker) {
  QDir(DataBaseManager::databaseFolder()).removeRecursively();
  EXPECT_TRUE(DataBaseManager::isFirstTimeLunchAPP());
  ASSERT_TRUE(manager().getDBQueue());
  EXPECT_FALSE(DataBaseManager::isFirstTimeLunchAPP());
  manager().deleteDBByAccountName(account_);
  EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databaseFolder() + QStringLiteral("/db_01.sqlite")));
  EXPECT_FALSE(DataBaseManager::isFirstTimeLunchAPP());
}

TEST_F(DataBaseManagerTest, DeleteDBEmptiesTheTablesAndRaisesFourFlags) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name) VALUES (?, ?)"),
                                 {QStringLiteral("bob"), QStringLiteral("Bob")}));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("hello")}));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ContactKey (key) VALUES (?)"), {QStringLiteral("k")}));
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (?, ?)"), {3, 1.0}));
  });
  manager().setChatRoomDataUpdate(false);
  manager().setContactDataUpdate(false);
  manager().setGroupDataUpdate(false);
  manager().setTagDataUpdate(false);
  manager().setNewFriendUpdate(false);

  EXPECT_TRUE(manager().deleteDB());
  queue->inDatabase([&](Connection& db) {
    for (const char* table : {"Contact", "Message", "ContactKey", "ProcessedSequenceId", "GroupMessage"}) {
      EXPECT_EQ(count(db, QString::fromLatin1(table)), 0) << table;
    }
  });
  EXPECT_TRUE(manager().chatRoomDataUpdate());
  EXPECT_TRUE(manager().contactDataUpdate());
  EXPECT_TRUE(manager().groupDataUpdate());
  EXPECT_TRUE(manager().tagDataUpdate());
  EXPECT_FALSE(manager().newFriendUpdate());

  // Again on empty tables: still a success.
  EXPECT_TRUE(manager().deleteDB());
}

TEST_F(DataBaseManagerTest, DeleteChatHistoryKeepsContactsAndKeys) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name) VALUES (?)"), {QStringLiteral("bob")});
    db.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("hello")});
    db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (msg) VALUES (?)"), {QStringLiteral("hi all")});
    db.executeUpdate(QStringLiteral("INSERT INTO ContactKey (key) VALUES (?)"), {QStringLiteral("k")});
  });
  manager().setChatRoomDataUpdate(false);
  manager().setContactDataUpdate(false);
  EXPECT_TRUE(manager().deleteChatHistory());
  queue->inDatabase([&](Connection& db) {
    EXPECT_EQ(count(db, QStringLiteral("Message")), 0);
    EXPECT_EQ(count(db, QStringLiteral("GroupMessage")), 0);
    EXPECT_EQ(count(db, QStringLiteral("Contact")), 1);
    EXPECT_EQ(count(db, QStringLiteral("ContactKey")), 1);
  });
  EXPECT_TRUE(manager().chatRoomDataUpdate());
  EXPECT_FALSE(manager().contactDataUpdate());
}

TEST_F(DataBaseManagerTest, ResetsWriteTheForwardedValuesOfTheSignedInAccount) {
  auto& prefs = AccountPreferenceManager::instance();
  auto fill = [&] {
    manager().setLastAnnounceID(5);
    manager().setLastSysRemoteControlID(6);
    manager().setLastPersonalAnnounceID(7);
    manager().setLastRemoteControlID(8);
    manager().setDefaultRSAPrikey(QStringLiteral("PRI"));
    manager().setDefaultRSAPublickey(QStringLiteral("PUB"));
    manager().setContactsUpdated(100);
    manager().setHashKeyUpdated(1);
    manager().setContactDisplayNameUpdated(200);
  };
  fill();
  EXPECT_EQ(prefs.getLastSysAnnounceIDByAccountName(account_), 5);
  EXPECT_EQ(prefs.getDefaultPubkeyByAccountName(account_), QStringLiteral("PUB"));
  EXPECT_EQ(manager().contactDisplayNameUpdated(), 200);

  manager().setChatRoomDataUpdate(false);
  EXPECT_TRUE(manager().resetParamsByVerifySuccess());
  EXPECT_EQ(manager().defaultRSAPrikey(), QStringLiteral(""));
  EXPECT_EQ(manager().defaultRSAPublickey(), QStringLiteral(""));
  EXPECT_EQ(manager().hashKeyUpdated(), 0);
  EXPECT_EQ(manager().lastAnnounceID(), 5);
  EXPECT_EQ(manager().contactsUpdated(), 100);
  EXPECT_FALSE(manager().chatRoomDataUpdate());

  fill();
  EXPECT_TRUE(manager().resetParamsByUUIDChange());
  EXPECT_EQ(manager().lastAnnounceID(), -1);
  EXPECT_EQ(manager().lastSysRemoteControlID(), -1);
  EXPECT_EQ(manager().lastPersonalAnnounceID(), -1);
  EXPECT_EQ(manager().lastRemoteControlID(), -1);
  EXPECT_EQ(manager().contactsUpdated(), 0);
  EXPECT_EQ(manager().contactDisplayNameUpdated(), 0);
  EXPECT_EQ(manager().defaultRSAPrikey(), QStringLiteral(""));
  EXPECT_FALSE(manager().chatRoomDataUpdate());  // no database step

  fill();
  EXPECT_TRUE(manager().deleteAll());
  EXPECT_EQ(manager().lastRemoteControlID(), -1);
  EXPECT_EQ(manager().hashKeyUpdated(), 0);
  EXPECT_TRUE(manager().chatRoomDataUpdate());
}

TEST_F(DataBaseManagerTest, AccountNamesThatWouldNameAnotherFolderOpenAndDeleteNothing) {
  const QString folder = DataBaseManager::databaseFolder();
  QDir().mkpath(folder);
  // A file one folder up that a crafted name would reach.
  const QString victim = QFileInfo(folder + QStringLiteral("/../victim.sqlite")).absoluteFilePath();
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
  }
  for (const QString& name : {QStringLiteral("../victim"), QStringLiteral("a/b"), QStringLiteral("..\\victim")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(manager().getDBQueueWithAccountName(name));
    EXPECT_FALSE(manager().getReadOnlyDBPoolWithAccountName(name));
    manager().deleteDBByAccountName(name);
  }
  EXPECT_TRUE(QFileInfo::exists(victim));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a")));
  QFile::remove(victim);
}

// Account names that would make an account's files one of the program's own (the first-launch
// marker, the shared media folders) or another account's are refused; ordinary names keep the
// files they have today.
TEST_F(DataBaseManagerTest, AccountNamesThatCollideWithTheProgramsOwnFilesAreRefused) {
  ASSERT_TRUE(manager().getDBQueue());
  const QString folder = DataBaseManager::databaseFolder();
  const QString marker = folder + QStringLiteral("/db_01.sqlite");
  ASSERT_TRUE(QFileInfo::exists(marker));
  const QMap<QString, qint64> before = folderSnapshot();
  for (const QString& name :
       {QStringLiteral("db_01"), QStringLiteral("DB_01"), QStringLiteral("Emoji"), QStringLiteral("emoji"),
        QStringLiteral("com.dunmar.media"), QStringLiteral("com.dunmar.temp"), QStringLiteral("com.dunmar.profile"),
        QStringLiteral("RemoteSetting.plist"), QStringLiteral("alice.sqlite"), QStringLiteral("alice.sqlite-wal"),
        QStringLiteral("alice.SQLite.unreadable-1")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(manager().getDBQueueWithAccountName(name));
    EXPECT_FALSE(manager().getReadOnlyDBPoolWithAccountName(name));
    manager().deleteDBByAccountName(name);
  }
  EXPECT_EQ(folderSnapshot(), before);

  for (const QString& name : {QStringLiteral("alice"), QStringLiteral("bob@example.com"), QStringLiteral("first.last"),
                              QStringLiteral("db_02"), QStringLiteral("emoji2"), QStringLiteral("\u5f20\u4f1f")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(manager().getDBQueueWithAccountName(name));
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + name + QStringLiteral(".sqlite")).isFile());
  }
}

// A wipe answers false when any one of its statements failed, not only its last one.
TEST_F(DataBaseManagerTest, WipesFailWhenAnyOfTheirStatementsFails) {
  auto queue = manager().getDBQueue();
  ASSERT_TRUE(queue);
  struct Case {
    bool history;  // deleteChatHistory, else deleteDB
    const char* table;
    const char* event;
    const char* row;
  };
  const Case cases[] = {
      {false, "Contact", "DELETE", "INSERT INTO Contact (account_name) VALUES ('bob')"},
      {false, "Message", "UPDATE", "INSERT INTO Message (msg) VALUES ('hello')"},
      {false, "GroupInfo", "DELETE", "INSERT INTO GroupInfo (group_name) VALUES ('team')"},
      {false, "ProcessedSequenceId", "DELETE",
       "INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES (1, 1)"},
      {true, "Message", "DELETE", "INSERT INTO Message (msg) VALUES ('hello')"},
      {true, "ChatRoom", "DELETE", "INSERT INTO ChatRoom (type) VALUES (0)"},
      {true, "Announce", "UPDATE", "INSERT INTO Announce (subject) VALUES ('news')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.history ? "deleteChatHistory " : "deleteDB ") + c.event + " " + c.table);
    const QString table = QString::fromLatin1(c.table);
    ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QString::fromLatin1(c.row)));
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
              .arg(QString::fromLatin1(c.event), table)));
    }));
    EXPECT_FALSE(c.history ? manager().deleteChatHistory() : manager().deleteDB());
    int rows = -1;
    queue->inDatabase([&](Connection& db) {
      rows = count(db, table);
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER refuse")));
    });
    if (QLatin1String(c.event) == QLatin1String("DELETE")) {
      EXPECT_EQ(rows, 1);  // the refused table kept its row
    }
    EXPECT_TRUE(c.history ? manager().deleteChatHistory() : manager().deleteDB());
  }
}
