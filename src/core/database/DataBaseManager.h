#pragma once
// The encrypted local database of every account signed in on this computer: one SQLCipher file
// per account in the program's Application Support folder, reached as one read-write queue and
// one read-only pool, both opened on first request and cached by account name. Every connection
// is keyed with the installation's database pass phrase, kept in the keychain.
//
// Also: the wipes of the signed-in account's data, the first-launch test, six change flags that
// list screens poll when they appear, and nine per-account values forwarded to the preference
// store for the signed-in account.
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/database/Connection.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "platform/AppFolders.h"

class MessageSearchIndexer;

class DataBaseManager {
 public:
  // Keychain account of the database pass phrase (service: Keychain::getServiceName()).
  static constexpr const char* kPassPhraseKeychainAccount = "3ru4ux99=sn97";
  // The marker file beside the account databases; never deleted. No account may be named after
  // it, nor after any other entry of the folder (platform::AppFolders::isAccountName).
  static constexpr const char* kMarkerFileName = platform::AppFolders::kFirstLaunchMarker;

  static DataBaseManager& instance();

  // The signed-in account's queue or pool; nullptr when nobody is signed in or it cannot open.
  std::shared_ptr<database::DatabaseQueue> getDBQueue();
  std::shared_ptr<database::DatabaseQueue> getDBQueueWithAccountName(const QString& accountName);
  std::shared_ptr<database::DatabasePool> getReadOnlyDBPool();
  std::shared_ptr<database::DatabasePool> getReadOnlyDBPoolWithAccountName(const QString& accountName);
  // The indexer of the account's message search index, made when its queue opens; nullptr while
  // the queue is not open. Never opens it.
  std::shared_ptr<MessageSearchIndexer> getSearchIndexer();
  std::shared_ptr<MessageSearchIndexer> searchIndexerWithAccountName(const QString& accountName);
  // The signed-in account's name, asked of the sign-in manager on every call (null when none).
  QString getLoginAccountName();

  // Gives back the unused page caches of every open account's connections: each queue's on its
  // queue (waited for), each pool's idle connections at once and its lent ones as they come back.
  // Call off the GUI thread. The figures are those of the connections it reached.
  database::Connection::MemoryRelease releaseMemory();

  // Open and cache (or return the cached) queue or pool; nullptr on failure, nothing cached.
  std::shared_ptr<database::DatabaseQueue> openDataBaseWithAccountName(const QString& accountName);
  std::shared_ptr<database::DatabasePool> openDataBasePoolWithAccountName(const QString& accountName);

  // The database pass phrase (40 lower-case hex characters), from the keychain or newly made and
  // stored there first. A null QString when the keychain cannot answer, or a new pass phrase could
  // not be stored: nothing may be keyed then. A keychain without one counts as one that cannot
  // answer while a database keyed with one exists: then none is made (see passPhraseFor).
  static QString getSecureUUID();

  // Creates the marker file (keyed, empty) when missing.
  void addFirstLaunchCheckSqliteFile();
  // True when no ".sqlite" file is in the database folder (the marker counts).
  static bool isFirstTimeLunchAPP();

  // Forgets the account's queue (closed) and pool and removes its database file (nothing for a
  // name that is no account name). The account's database is not opened again, nor its file made
  // anew, until the account signs in again (joins the in-app accounts once more): work of its
  // servicers still under way must not bring back a database its logout deleted.
  void deleteDBByAccountName(const QString& accountName);
  // The schema step for the account's file.
  void createDBWithAccountName(const QString& accountName);
  void checkAndCreateTableNotExist(database::Connection& db);

  // Wipes and resets of the signed-in account.
  bool deleteAll();
  bool deleteDB();
  bool deleteChatHistory();
  bool resetParamsByVerifySuccess();  // always true
  bool resetParamsByUUIDChange();     // always true

  // Change flags (memory only).
  bool chatRoomDataUpdate() const { return chatRoomDataUpdate_.load(); }
  void setChatRoomDataUpdate(bool value) { chatRoomDataUpdate_.store(value); }
  bool contactDataUpdate() const { return contactDataUpdate_.load(); }
  void setContactDataUpdate(bool value) { contactDataUpdate_.store(value); }
  bool groupDataUpdate() const { return groupDataUpdate_.load(); }
  void setGroupDataUpdate(bool value) { groupDataUpdate_.store(value); }
  bool tagDataUpdate() const { return tagDataUpdate_.load(); }
  void setTagDataUpdate(bool value) { tagDataUpdate_.store(value); }
  bool favoriteContactDataUpdate() const { return favoriteContactDataUpdate_.load(); }
  void setFavoriteContactDataUpdate(bool value) { favoriteContactDataUpdate_.store(value); }
  bool newFriendUpdate() const { return newFriendUpdate_.load(); }
  void setNewFriendUpdate(bool value) { newFriendUpdate_.store(value); }

  // Values of the signed-in account kept in the preference store.
  qint64 lastAnnounceID();
  void setLastAnnounceID(qint64 value);
  qint64 lastSysRemoteControlID();
  void setLastSysRemoteControlID(qint64 value);
  qint64 lastPersonalAnnounceID();
  void setLastPersonalAnnounceID(qint64 value);
  qint64 lastRemoteControlID();
  void setLastRemoteControlID(qint64 value);
  QString defaultRSAPrikey();
  void setDefaultRSAPrikey(const QString& value);
  QString defaultRSAPublickey();
  void setDefaultRSAPublickey(const QString& value);
  qint64 contactsUpdated();
  void setContactsUpdated(qint64 value);
  qint64 hashKeyUpdated();
  void setHashKeyUpdated(qint64 value);
  qint64 contactDisplayNameUpdated();
  void setContactDisplayNameUpdated(qint64 value);

  // The database folder (created when missing) and an account's file path in it.
  static QString databaseFolder();
  static QString databasePathForAccount(const QString& accountName);

  // Tests: close and forget every cached queue and pool and the deleted accounts, and restore the
  // flags' start values.
  void resetForTesting();

 private:
  DataBaseManager() = default;
  // The pass phrase for opening the account's database (for none in particular: null name). When
  // the keychain answers without one, none is made while the account's database exists; when only
  // the fallback file answered (the Secret Service that may hold it is out of reach), or no
  // account is named, while any account's database exists. Null then.
  static QString passPhraseFor(const QString& accountName);
  // Whether the account's database (null: any account's) exists with content keyed in it.
  static bool keyedDatabaseExists(const QString& accountName);
  // Whether the account's database was deleted and the account has not signed in since.
  bool isDeletedAccount(const QString& accountName);
  // Creates the marker file, keyed with the pass phrase, when missing.
  void addFirstLaunchCheckSqliteFile(const QString& passPhrase);
  // The common first steps of opening an account's queue or pool: name checks, one pass phrase
  // for the whole open, marker file, finishing an interrupted move aside, the schema step when
  // asked. A null pass phrase: do not open.
  struct OpenPlan {
    QString path;
    QString passPhrase;
  };
  OpenPlan prepareOpen(const QString& accountName, const char* operation, bool runSchemaStep);
  // "DB so old" when the stored schema version is still not the current one after the step.
  static void logIfOutdated(const QString& accountName);

  std::recursive_mutex lock_;  // cache look-ups, schema step, open, cache store, deleted accounts
  // Accounts deleted in this run, with their in-app additions then (LoginManager).
  QHash<QString, quint64> deletedAccounts_;
  QHash<QString, std::shared_ptr<database::DatabaseQueue>> dataBaseQueues_;
  QHash<QString, std::shared_ptr<database::DatabasePool>> dataBasePools_;
  QHash<QString, std::shared_ptr<MessageSearchIndexer>> searchIndexers_;

  std::atomic<bool> chatRoomDataUpdate_{true};
  std::atomic<bool> contactDataUpdate_{true};
  std::atomic<bool> groupDataUpdate_{true};
  std::atomic<bool> tagDataUpdate_{true};
  std::atomic<bool> favoriteContactDataUpdate_{false};
  std::atomic<bool> newFriendUpdate_{false};
};
