#include "core/database/DataBaseManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "core/database/DatabaseSchema.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/database/MessageSearchSchema.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"

using database::Connection;
using database::DatabasePool;
using database::DatabaseQueue;
using platform::Keychain;

namespace {

// A provider that hands out one pass phrase fetched up front, so that every connection of one
// open is keyed with the same secret even if the keychain stops answering half-way.
database::PassPhraseProvider fixedProvider(const QString& passPhrase) {
  const QByteArray bytes = passPhrase.toUtf8();
  return [bytes] { return bytes; };
}

AccountPreferenceManager& prefs() {
  return AccountPreferenceManager::instance();
}

}  // namespace

DataBaseManager& DataBaseManager::instance() {
  static DataBaseManager manager;
  return manager;
}

QString DataBaseManager::getLoginAccountName() {
  return LoginManager::instance().loginAccountName();
}

QString DataBaseManager::databaseFolder() {
  const QString folder = MiscUtil::appSupFile(platform::Bundle::identifier());
  if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
  return folder;
}

QString DataBaseManager::databasePathForAccount(const QString& accountName) {
  return databaseFolder() + QStringLiteral("/%1.sqlite").arg(accountName);
}

// --- Pass phrase ---

QString DataBaseManager::getSecureUUID() {
  return passPhraseFor(QString());
}

bool DataBaseManager::keyedDatabaseExists(const QString& accountName) {
  if (!accountName.isEmpty()) return QFileInfo(databasePathForAccount(accountName)).size() > 0;
  const QString marker = QString::fromLatin1(kMarkerFileName);
  const QFileInfoList files =
      QDir(databaseFolder()).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& file : files) {
    if (file.fileName() != marker && file.size() > 0) return true;
  }
  return false;
}

QString DataBaseManager::passPhraseFor(const QString& accountName) {
  const QString account = QString::fromLatin1(kPassPhraseKeychainAccount);
  const QString service = Keychain::getServiceName();
  const Keychain::ReadResult current = Keychain::readPassword(service, account);
  if (current.status == Keychain::Status::Found && !current.secret.isEmpty()) {
    return QString::fromUtf8(current.secret);
  }
  // A keychain that cannot answer is not a missing pass phrase: making a new one here would
  // lock every existing database out for good.
  if (current.status == Keychain::Status::Unavailable) {
    DLogError("%s keychain unavailable, no database pass phrase", __func__);
    return QString();
  }
  const Keychain::ReadResult old = Keychain::readPassword(Keychain::getOLDServiceName(), account);
  if (old.status == Keychain::Status::Unavailable) {
    DLogError("%s keychain unavailable, no database pass phrase", __func__);
    return QString();
  }
  if (old.status == Keychain::Status::Found && !old.secret.isEmpty()) {
    // Files are already keyed with it; a failed copy only means reading the old service again.
    if (!Keychain::savePassword(service, account, old.secret)) {
      DLogWarn("%s could not copy the pass phrase to the current service", __func__);
    }
    return QString::fromUtf8(old.secret);
  }
  // Missing while a file keyed with it exists is a keychain that cannot answer for it, too: a new
  // one would have that file moved aside as unreadable. The fallback file stands in for a Secret
  // Service that may hold it, so then no file of any account may exist.
  const bool fallback = current.fallback || old.fallback;
  if (keyedDatabaseExists(fallback ? QString() : accountName)) {
    DLogError("%s keychain unavailable: no database pass phrase, yet a database keyed with one exists", __func__);
    return QString();
  }
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const QString passPhrase =
      QString::fromLatin1(QCryptographicHash::hash(uuid.toUtf8(), QCryptographicHash::Sha1).toHex());
  // Stored before any file is keyed with it: a pass phrase the keychain does not hold would make
  // those files unreadable after the next start.
  if (!Keychain::savePassword(service, account, passPhrase.toUtf8())) {
    DLogError("%s could not store a new database pass phrase", __func__);
    return QString();
  }
  return passPhrase;
}

// --- Marker file and first launch ---

void DataBaseManager::addFirstLaunchCheckSqliteFile() {
  const QString path = databaseFolder() + QLatin1Char('/') + QString::fromLatin1(kMarkerFileName);
  if (QFileInfo::exists(path)) return;
  addFirstLaunchCheckSqliteFile(getSecureUUID());
}

void DataBaseManager::addFirstLaunchCheckSqliteFile(const QString& passPhrase) {
  const QString path = databaseFolder() + QLatin1Char('/') + QString::fromLatin1(kMarkerFileName);
  if (QFileInfo::exists(path)) return;
  if (passPhrase.isNull()) return;  // logged; an unkeyed marker is never made
  Connection connection(path);
  if (connection.open(Connection::kOpenReadWrite | Connection::kOpenCreate, passPhrase.toUtf8())) {
    connection.close();
    MiscUtil::addSkipBackupAttributeToItemAtPath(path);
  }
}

bool DataBaseManager::isFirstTimeLunchAPP() {
  const QDir folder(databaseFolder());
  const QFileInfoList entries =
      folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.suffix() == QLatin1String("sqlite")) return false;
  }
  return true;
}

// --- Schema step ---

void DataBaseManager::createDBWithAccountName(const QString& accountName) {
  if (!platform::AppFolders::isAccountName(accountName)) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (isDeletedAccount(accountName)) {
    DLogWarn("%s database of %@ was deleted, schema step skipped", __func__, accountName);
    return;
  }
  const QString passPhrase = passPhraseFor(accountName);
  if (passPhrase.isNull()) {
    DLogError("%s no pass phrase, schema step skipped", __func__);
    return;
  }
  DatabaseSchema::runSchemaStep(accountName, databasePathForAccount(accountName), fixedProvider(passPhrase));
}

void DataBaseManager::checkAndCreateTableNotExist(Connection& db) {
  DatabaseSchema::checkAndCreateTableNotExist(db);
}

// --- Queue and pool ---

std::shared_ptr<DatabaseQueue> DataBaseManager::getDBQueue() {
  return getDBQueueWithAccountName(getLoginAccountName());
}

std::shared_ptr<DatabaseQueue> DataBaseManager::getDBQueueWithAccountName(const QString& accountName) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (auto queue = dataBaseQueues_.value(accountName)) return queue;
  }
  return openDataBaseWithAccountName(accountName);
}

std::shared_ptr<DatabasePool> DataBaseManager::getReadOnlyDBPool() {
  return getReadOnlyDBPoolWithAccountName(getLoginAccountName());
}

std::shared_ptr<DatabasePool> DataBaseManager::getReadOnlyDBPoolWithAccountName(const QString& accountName) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (auto pool = dataBasePools_.value(accountName)) return pool;
  }
  return openDataBasePoolWithAccountName(accountName);
}

void DataBaseManager::logIfOutdated(const QString& accountName) {
  const QString version = prefs().getSQLTableVersion(accountName);
  if (version.isEmpty() || version != DatabaseSchema::currentVersion()) DLogDebug("DB so old");
}

DataBaseManager::OpenPlan DataBaseManager::prepareOpen(const QString& accountName, const char* operation,
                                                       bool runSchemaStep) {
  if (accountName.isEmpty()) {
    DLogDebug("%s fail account name nil", operation);
    return {};
  }
  if (!platform::AppFolders::isAccountName(accountName)) {
    DLogDebug("%s fail account name %@ is no account name", operation, accountName);
    return {};
  }
  if (isDeletedAccount(accountName)) {
    DLogWarn("%s database of %@ was deleted, not opened until it signs in again", operation, accountName);
    return {};
  }
  // One pass phrase for the whole open, so the schema step and the connection agree; asked for
  // this account first, so that the marker can never be the reason a new one is made.
  const QString passPhrase = passPhraseFor(accountName);
  if (passPhrase.isNull()) {
    DLogError("%s no pass phrase, database of %@ not opened", operation, accountName);
    return {};
  }
  addFirstLaunchCheckSqliteFile(passPhrase);
  const QString path = databasePathForAccount(accountName);
  // A file an interrupted move aside left without its log must not be opened.
  if (!DatabaseSchema::finishInterruptedMoveAside(path)) {
    DLogError("%s database of %@ is half moved aside, not opened", operation, accountName);
    return {};
  }
  if (runSchemaStep) {
    const auto step = DatabaseSchema::runSchemaStep(accountName, path, fixedProvider(passPhrase));
    logIfOutdated(accountName);
    if (step != DatabaseSchema::StepResult::Ready) return {};
  }
  return {path, passPhrase};
}

std::shared_ptr<MessageSearchIndexer> DataBaseManager::getSearchIndexer() {
  return searchIndexerWithAccountName(getLoginAccountName());
}

std::shared_ptr<MessageSearchIndexer> DataBaseManager::searchIndexerWithAccountName(const QString& accountName) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return searchIndexers_.value(accountName);
}

std::shared_ptr<DatabaseQueue> DataBaseManager::openDataBaseWithAccountName(const QString& accountName) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (auto queue = dataBaseQueues_.value(accountName)) return queue;
  // The schema step runs on the queue's own connection: keying a file derives its key, the
  // slowest part of an open, so one connection for both halves the cost of signing in.
  const OpenPlan plan = prepareOpen(accountName, __func__, false);
  if (plan.passPhrase.isNull()) return nullptr;
  const QString& path = plan.path;
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto queue =
      DatabaseQueue::open(path, fixedProvider(plan.passPhrase), Connection::kOpenReadWrite | Connection::kOpenCreate);
  auto step = DatabaseSchema::StepResult::Failed;
  if (queue) {
    queue->inDatabase([&](Connection& db) { step = DatabaseSchema::runSchemaStep(accountName, path, db); });
  } else {
    DLogDebug("Could not open db.");
  }
  logIfOutdated(accountName);
  if (step == DatabaseSchema::StepResult::Unreadable || step == DatabaseSchema::StepResult::Malformed) {
    // Moved aside (never deleted) while the connection is still open, so that closing it cannot
    // fold the log into the file or remove it first; the next open starts a new file.
    DatabaseSchema::moveAside(path, step);
    queue->close();
    return nullptr;
  }
  if (!queue) return nullptr;
  if (step != DatabaseSchema::StepResult::Ready) {
    // A file without its schema is no use to anyone; the next request runs the step again.
    queue->close();
    return nullptr;
  }
  dataBaseQueues_.insert(accountName, queue);
  const auto indexer = MessageSearchIndexer::create(queue, fixedProvider(plan.passPhrase));
  searchIndexers_.insert(accountName, indexer);
  indexer->kick();  // an upgraded file's backlog, and rows other connections wrote
  return queue;
}

std::shared_ptr<DatabasePool> DataBaseManager::openDataBasePoolWithAccountName(const QString& accountName) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (auto pool = dataBasePools_.value(accountName)) return pool;
  // The schema step runs here only while no queue (which ran it) is cached for the account.
  const OpenPlan plan = prepareOpen(accountName, __func__, !dataBaseQueues_.contains(accountName));
  if (plan.passPhrase.isNull()) return nullptr;
  const QString& path = plan.path;
  if (!QFileInfo::exists(path)) {
    DLogDebug("%s databasePath:%@ file not exist", __func__, path);
    return nullptr;
  }
  // Pool connections open later, one per concurrent reader, all with the pass phrase this open
  // was planned with: a keychain that stops answering (or is slow) later must not leave a second
  // reader without its connection, nor make the GUI thread's first read wait on it.
  auto pool =
      DatabasePool::create(path, fixedProvider(plan.passPhrase), Connection::kOpenReadOnly | Connection::kOpenNoMutex);
  if (!pool || !pool->inDatabase([](Connection& db) { db.setShouldCacheStatements(true); })) {
    DLogDebug("%s databasePoolWithPath:%@ get pool fail", __func__, path);
    return nullptr;
  }
  dataBasePools_.insert(accountName, pool);
  return pool;
}

Connection::MemoryRelease DataBaseManager::releaseMemory() {
  QList<std::shared_ptr<DatabaseQueue>> queues;
  QList<std::shared_ptr<DatabasePool>> pools;
  {
    // Not held meanwhile: an open waits on the keychain and runs the schema step under it.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    queues = dataBaseQueues_.values();
    pools = dataBasePools_.values();
  }
  Connection::MemoryRelease release;
  for (const auto& queue : std::as_const(queues)) release += queue->releaseMemory();
  for (const auto& pool : std::as_const(pools)) release += pool->releaseMemory();
  return release;
}

void DataBaseManager::deleteDBByAccountName(const QString& accountName) {
  DLogDebug("%s accountName %@", __func__, accountName);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (auto indexer = searchIndexers_.take(accountName)) indexer->close();
  if (auto queue = dataBaseQueues_.take(accountName)) queue->close();
  if (auto pool = dataBasePools_.take(accountName)) pool->close();
  // A name that is no account name could name the marker or another account's file.
  if (!platform::AppFolders::isAccountName(accountName)) return;
  deletedAccounts_.insert(accountName, LoginManager::instance().inAppAccountAdditions(accountName));
  const QString path = databasePathForAccount(accountName);
  QFile::remove(path);
  // A write-ahead log left beside a new file of the same name would be replayed into it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(path + QString::fromLatin1(suffix));
}

bool DataBaseManager::isDeletedAccount(const QString& accountName) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto deleted = deletedAccounts_.constFind(accountName);
  if (deleted == deletedAccounts_.constEnd()) return false;
  // Only a new sign-in brings the account back: one still listed while its logout runs does not.
  if (LoginManager::instance().inAppAccountAdditions(accountName) == deleted.value()) return true;
  deletedAccounts_.erase(deleted);
  return false;
}

// --- Wipes and resets ---

bool DataBaseManager::deleteDB() {
  bool result = false;
  if (auto queue = getDBQueue()) {
    queue->inDatabase([&result](Connection& db) {
      const QString e = QStringLiteral("");
      // The search index goes first and comes back empty (or with what a failed wipe left).
      searchindex::dropSchema(db);
      // Every statement runs; any one failing fails the wipe.
      bool ok = db.executeUpdate(
          QStringLiteral(
              "UPDATE Contact SET account_name =?, display_name = ?, uuid = ?, email = ?, pub_key = ?, pri_key = ?"),
          {e, e, e, e, e, e});
      ok = db.executeUpdate(QStringLiteral("DELETE FROM Contact")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE Message SET owner =?, msg = ?"), {e, e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM Message")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET input_text =?"), {e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM ChatRoom")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list =?, group_name = ?, pub_key = ?, "
                                           "pri_key = ?, input_text = ?"),
                            {e, e, e, e, e}) &&
           ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE Announce SET owner =?, subject = ?, content = ?"), {e, e, e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM Announce")) && ok;
      ok = db.executeUpdate(
               QStringLiteral("UPDATE GroupMessage SET owner =?, receiver = ?, msg = ?, received_member = ?"),
               {e, e, e, e}) &&
           ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE GroupKey SET key =?"), {e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM GroupKey")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE ContactKey SET key =?"), {e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM ContactKey")) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM ProcessedSequenceId")) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM LinkPreview")) && ok;
      searchindex::ensureSchema(db);
      result = ok;
    });
  }
  DNMRMediaFileManager::instance().resetMediaFileFolder();
  DNMRMediaFileManager::instance().resetProfileFolder();
  setChatRoomDataUpdate(true);
  setContactDataUpdate(true);
  setGroupDataUpdate(true);
  setTagDataUpdate(true);
  return result;
}

bool DataBaseManager::deleteChatHistory() {
  bool result = false;
  if (auto queue = getDBQueue()) {
    queue->inDatabase([&result](Connection& db) {
      const QString e = QStringLiteral("");
      searchindex::dropSchema(db);
      // Every statement runs; any one failing fails the wipe.
      bool ok = db.executeUpdate(QStringLiteral("UPDATE Message SET owner =?, msg = ?"), {e, e});
      ok = db.executeUpdate(QStringLiteral("DELETE FROM Message")) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM ChatRoom")) && ok;
      ok = db.executeUpdate(QStringLiteral("UPDATE Announce SET owner =?, subject = ?, content = ?"), {e, e, e}) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM Announce")) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage")) && ok;
      ok = db.executeUpdate(QStringLiteral("DELETE FROM LinkPreview")) && ok;
      searchindex::ensureSchema(db);
      result = ok;
    });
  }
  DNMRMediaFileManager::instance().resetMediaFileFolder();
  setChatRoomDataUpdate(true);
  return result;
}

bool DataBaseManager::deleteAll() {
  DLogDebug("DataBase Manager Delete All");
  setLastAnnounceID(-1);
  setLastSysRemoteControlID(-1);
  setLastPersonalAnnounceID(-1);
  setLastRemoteControlID(-1);
  const bool result = deleteDB();
  InAppSettingManager::useDefaultSettings();
  setDefaultRSAPrikey(QStringLiteral(""));
  setDefaultRSAPublickey(QStringLiteral(""));
  setContactsUpdated(0);
  setHashKeyUpdated(0);
  setContactDisplayNameUpdated(0);
  // Removing delivered system notifications and clearing the dock badge belong to the
  // notifications subsystem, which does not exist yet.
  return result;
}

bool DataBaseManager::resetParamsByUUIDChange() {
  DLogDebug("DataBase Manager Reset Params By UUID Change");
  setLastAnnounceID(-1);
  setLastSysRemoteControlID(-1);
  setLastPersonalAnnounceID(-1);
  setLastRemoteControlID(-1);
  InAppSettingManager::useDefaultSettings();
  setDefaultRSAPrikey(QStringLiteral(""));
  setDefaultRSAPublickey(QStringLiteral(""));
  setContactsUpdated(0);
  setHashKeyUpdated(0);
  setContactDisplayNameUpdated(0);
  // Notifications and dock badge: left to the notifications subsystem, as in deleteAll().
  return true;
}

bool DataBaseManager::resetParamsByVerifySuccess() {
  DLogDebug("DataBase Manager Reset Params By Verify Success");
  setDefaultRSAPrikey(QStringLiteral(""));
  setDefaultRSAPublickey(QStringLiteral(""));
  setHashKeyUpdated(0);
  return true;
}

// --- Values forwarded to the preference store ---

qint64 DataBaseManager::lastAnnounceID() {
  return prefs().getLastSysAnnounceIDByAccountName(getLoginAccountName());
}
void DataBaseManager::setLastAnnounceID(qint64 value) {
  prefs().setLastSysAnnounceID(value, getLoginAccountName());
}
qint64 DataBaseManager::lastSysRemoteControlID() {
  return prefs().getLastSysRemoteControlIDByAccountName(getLoginAccountName());
}
void DataBaseManager::setLastSysRemoteControlID(qint64 value) {
  prefs().setLastSysRemoteControlID(value, getLoginAccountName());
}
qint64 DataBaseManager::lastPersonalAnnounceID() {
  return prefs().getLastPersonalAnnounceIDByAccountName(getLoginAccountName());
}
void DataBaseManager::setLastPersonalAnnounceID(qint64 value) {
  prefs().setLastPersonalAnnounceID(value, getLoginAccountName());
}
qint64 DataBaseManager::lastRemoteControlID() {
  return prefs().getLastRemoteControlIDByAccountName(getLoginAccountName());
}
void DataBaseManager::setLastRemoteControlID(qint64 value) {
  prefs().setLastRemoteControlID(value, getLoginAccountName());
}
QString DataBaseManager::defaultRSAPrikey() {
  return prefs().getDefaultPrikeyByAccountName(getLoginAccountName());
}
void DataBaseManager::setDefaultRSAPrikey(const QString& value) {
  prefs().setDefaultPrikey(value, getLoginAccountName());
}
QString DataBaseManager::defaultRSAPublickey() {
  return prefs().getDefaultPubkeyByAccountName(getLoginAccountName());
}
void DataBaseManager::setDefaultRSAPublickey(const QString& value) {
  prefs().setDefaultPubkey(value, getLoginAccountName());
}
qint64 DataBaseManager::contactsUpdated() {
  return prefs().getContactListUpdateByAccountName(getLoginAccountName());
}
void DataBaseManager::setContactsUpdated(qint64 value) {
  prefs().setContactListUpdate(value, getLoginAccountName());
}
qint64 DataBaseManager::hashKeyUpdated() {
  return prefs().getHashKeyUpdateByAccountName(getLoginAccountName());
}
void DataBaseManager::setHashKeyUpdated(qint64 value) {
  prefs().setHashKeyUpdate(value, getLoginAccountName());
}
qint64 DataBaseManager::contactDisplayNameUpdated() {
  return prefs().getCustomDisplayNameListUpdateByAccountName(getLoginAccountName());
}
void DataBaseManager::setContactDisplayNameUpdated(qint64 value) {
  prefs().setCustomDisplayNameListUpdate(value, getLoginAccountName());
}

void DataBaseManager::resetForTesting() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const auto& indexer : std::as_const(searchIndexers_)) indexer->close();
  for (const auto& queue : std::as_const(dataBaseQueues_)) queue->close();
  for (const auto& pool : std::as_const(dataBasePools_)) pool->close();
  dataBaseQueues_.clear();
  searchIndexers_.clear();
  dataBasePools_.clear();
  deletedAccounts_.clear();
  chatRoomDataUpdate_ = true;
  contactDataUpdate_ = true;
  groupDataUpdate_ = true;
  tagDataUpdate_ = true;
  favoriteContactDataUpdate_ = false;
  newFriendUpdate_ = false;
}
