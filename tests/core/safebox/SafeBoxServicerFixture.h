/*
 * Tests steer three stores that must agree: the emulator's state through control calls, the local
 * database through inDB, and alice's keep folder through writeKeepFile. setBackup and storeKey
 * decide how the key check ends, so they run before launchSchedule; startConfirmed does this with
 * matching ids and waits until the first run is over. The servicer reports back through callbacks
 * that just raise counters, so a test waits with spinUntil, drains what is still queued, and then
 * compares. Retry delays and unfinished keep ids outlive a single servicer, so they are set or
 * cleared around each test.
 */
#pragma once
// The safe-box sync servicer against the emulator: the signed-in account "alice" with its keyed
// database, the key backup on the server, the local safe-box key, items made here or stored by
// "another device" on the server, and a servicer of alice's made as the engine makes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/UserDefaults.h"

namespace safeboxtest {

// The default key of encrypt, decrypt and serverKeep, and the one startConfirmed stores, so a keep
// built with the defaults is readable here.
inline const QString kKey = QStringLiteral("4f1c2b3a4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f8");
// For keeps that must fail to decrypt: serverKeep still labels them kHashId, so the id matches and
// the text alone is unreadable.
inline const QString kOtherKey = QStringLiteral("99887766554433221100ffeeddccbbaa99887766554433221100ffeeddccbbaa");
constexpr qint64 kHashId = 7;
constexpr qint64 kOtherHashId = 8;

class ServicerTest : public enginetest::EngineTest {
 protected:
  // Stops early if the base failed, because an ASSERT there returns from the base method alone.
  // The content key is checked first since encrypt and decrypt both pass it on.
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(HashKey::safeboxHashContentKey().isEmpty());
    // The unfinished ids live in the user defaults; ids left by an earlier test would break the
    // checks that the list is empty.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("D_UNFINISH_KEEP_ID"));
    DNMRSafeBoxServicer::setRetryDelays(std::chrono::milliseconds(400), std::chrono::milliseconds(1600));
  }
  // The order matters: the servicer is stopped, its queued work runs out while it still exists,
  // and it is released before the fixture that its callbacks point to. A test that made no
  // servicer leaves the pointer null.
  void TearDown() override {
    if (servicer) servicer->terminateSchedule();
    testsupport::drain();
    servicer.reset();
    // The delays are static, so the short ones would otherwise carry over into later tests of the
    // process.
    DNMRSafeBoxServicer::setRetryDelays(std::chrono::milliseconds(1000), std::chrono::minutes(5));
    EngineTest::TearDown();
  }

  QString userId() const { return QString::number(LoginManager::instance().user_id()); }
  // For user 42 this gives /user_service/v2/42/, and the first keep-list page is then
  // /user_service/v2/42/keeplist/0.
  QString keepPrefix() const { return QStringLiteral("/user_service/v2/%1/").arg(userId()); }

  // The backup on the server names this key id.
  void setBackup(qint64 hashId) {
    emulator->control(
        QStringLiteral("safebox.setBackup"),
        {{"userId", userId()},
         {"backup", QJsonObject{{"encrypted_key", "unused"}, {"password_hash", "unused"}, {"hash_id", hashId}}}});
  }
  // A failed ASSERT here leaves this helper and not its caller, so a caller that depends on the
  // work has to check for itself. The work must have run on return: localKey hands back what it
  // filled in.
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
  void storeKey(const QString& key, qint64 hashId) {
    inDB([&](database::Connection& db) { ASSERT_TRUE(HashKey::setSafeboxHashKey(key, hashId, 1700000000.0, db)); });
  }
  HashKeyPtr localKey() {
    HashKeyPtr key;
    inDB([&](database::Connection& db) { key = HashKey::getSafeboxHashKeyWithDataBase(db); });
    return key;
  }

  // An item made on this computer, its file (if any) under its local name.
  SafeBoxMessagePtr addLocalItem(int kind, const QJsonObject& info, const QByteArray& file = {},
                                 const QByteArray& thumb = {}) {
    auto item = std::make_shared<SafeBoxMessage>();
    item->messageType = kind;
    item->text = MiscUtil::dictionaryToString(info);
    // The counter is raised first, so items get 1700000000001, 1700000000002 and so on: distinct
    // times in the order they were made.
    item->server_time_ms = 1700000000000LL + (++made_);
    item->time_ms = item->server_time_ms;
    item->sender = QStringLiteral("alice");
    item->global_id = 0;
    item->isGroup = true;
    // EXPECT and not ASSERT, because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(item->create());
    // Without file bytes the row keeps the info as given, and a thumb passed alone is ignored.
    if (!file.isEmpty()) {
      QJsonObject named = info;
      named.insert(item->mediaInfo_key_path(), item->fetchFileNameIsUploaded(false));
      if (!thumb.isEmpty()) named.insert(QStringLiteral("thumb_path"), item->fetchThumbFileNameIsUploaded(false));
      item->text = MiscUtil::dictionaryToString(named);
      EXPECT_TRUE(item->update());
      writeKeepFile(item->fetchFileNameIsUploaded(false), file);
      if (!thumb.isEmpty()) writeKeepFile(item->fetchThumbFileNameIsUploaded(false), thumb);
    }
    return item;
  }
  // Opening for writing replaces an existing file, and the bytes are flushed when the QFile goes
  // out of scope, so the file is complete on return.
  static void writeKeepFile(const QString& name, const QByteArray& bytes) {
    QFile out(DNMRMediaFileManager::getKeepFilePathByFileName(name, QStringLiteral("alice")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  static QString keepPath(const QString& name) {
    return DNMRMediaFileManager::getKeepFilePathByFileName(name, QStringLiteral("alice"));
  }

  QList<SafeBoxMessagePtr> rows() { return SafeBoxMessage::listAll(); }
  // Reads the table anew on each call, so spinUntil can watch a row appear. Rows not yet uploaded
  // have an empty keep key; an empty argument would match the first of them.
  SafeBoxMessagePtr rowWithKeepKey(const QString& keepKey) {
    for (const SafeBoxMessagePtr& row : rows())
      if (row->keep_key == keepKey) return row;
    return nullptr;
  }
  QJsonArray serverKeeps() {
    return emulator->control(QStringLiteral("safebox.state"))
        .toObject()
        .value("keeps")
        .toObject()
        .value(userId())
        .toArray();
  }
  // When the emulator took each such request, in milliseconds of its clock, in order.
  QList<qint64> requestTimes(const QString& method, const QString& pathPart) {
    // The path part matches anywhere: "/keep/" leaves out keeplist requests, while "/keep" takes
    // them in, and then the method has to tell them apart.
    QList<qint64> times;
    for (const QJsonValue& r : emulator->requests(keepPrefix()))
      if (r.toObject().value("method").toString() == method && r.toObject().value("path").toString().contains(pathPart))
        times << r.toObject().value("time").toInteger();
    return times;
  }
  int requestCount(const QString& method, const QString& pathPart) {
    int n = 0;
    for (const QJsonValue& r : emulator->requests(keepPrefix()))
      if (r.toObject().value("method").toString() == method && r.toObject().value("path").toString().contains(pathPart))
        ++n;
    return n;
  }

  static QString encrypt(const QString& plain, const QString& key = kKey) {
    // encodeStr takes the item key before the content key, decodeStr below the other way round;
    // both are strings, so the compiler would not notice a swap.
    return HashKey::encodeStr(plain, key, HashKey::safeboxHashContentKey(), 2);
  }
  static QString decrypt(const QString& payload, const QString& key = kKey) {
    return HashKey::decodeStr(payload, HashKey::safeboxHashContentKey(), key);
  }
  static QByteArray zipped(const QByteArray& bytes, const QString& entry, const QString& password) {
    const auto archive = filetransfer::ZipPacking::zipDataToUploadData(bytes, entry, password);
    EXPECT_TRUE(archive.has_value());
    return archive.value_or(QByteArray());
  }
  static QByteArray jpeg(const QColor& color = Qt::darkCyan) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    return DNMRMediaFileManager::compressAndResizeImage(image, 0).value_or(QByteArray());
  }

  // Keep objects stored by another device of the account; answers them as the server keeps them.
  QJsonArray addServerKeeps(const QJsonArray& keeps) {
    // Tests find a keep's object_id and keep_id in the answer by the position at which they passed
    // it.
    return emulator->control(QStringLiteral("safebox.addKeeps"), {{"userId", userId()}, {"keeps", keeps}}).toArray();
  }
  // Holds the encrypted info alone. For an item with a file the caller inserts the bytes as
  // "base64" afterwards.
  static QJsonObject serverKeep(int type, const QJsonObject& info, qint64 serverTime, const QString& key = kKey) {
    return {{"type", type},
            {"msg", encrypt(MiscUtil::dictionaryToString(info), key)},
            {"is_group", true},
            {"global_id", 0},
            {"chatroom_id", 0},
            {"sender", "alice"},
            {"server_time", serverTime},
            {"time_ms", serverTime},
            {"hash_id", kHashId}};
  }

  // A servicer of alice's, given what the engine gives it.
  DNMRSafeBoxServicer::Ptr makeServicer(const QString& account = QStringLiteral("alice")) {
    // The caller must hold the result, as nothing is assigned to the member. The user id is that
    // of the signed-in user even when another account name is given.
    auto made = DNMRSafeBoxServicer::create();
    made->setUserName(account);
    made->setToken(tokenOf(account));
    made->setUser_id(LoginManager::instance().user_id());
    made->setOnSafeboxReload([this] { ++reloads; });
    made->setOnSafeboxNeedPassword([this](const QVariantMap&) { ++needPassword; });
    made->setOnSafeboxNeedSync([this] { ++needSync; });
    made->setOnSafeboxWindowShow([this] { ++windowShows; });
    return made;
  }
  // A confirmed key and a started servicer whose first keep-list run is over.
  void startConfirmed() {
    setBackup(kHashId);
    storeKey(kKey, kHashId);
    servicer = makeServicer();
    servicer->launchSchedule();
    // A run that has not begun also reports that no keep list is under way; the reload count shows
    // that one really took place.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return servicer->isAvailable() && reloads > 0 && !servicer->isGettingKeepList(); }, 20000));
    testsupport::drain();
    // Draining may let a queued follow-up run begin, so its end is awaited too.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isGettingKeepList(); }, 20000));
  }

  DNMRSafeBoxServicer::Ptr servicer;
  // The counters are not reset between steps, so after startConfirmed reloads is already above
  // zero and a test compares with an earlier value.
  int reloads = 0;
  int needPassword = 0;
  int needSync = 0;
  int windowShows = 0;

 private:
  int made_ = 0;
};

}  // namespace safeboxtest
