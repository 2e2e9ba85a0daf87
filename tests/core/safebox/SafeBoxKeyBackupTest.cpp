// The safe-box key backup against the emulator: reading it (a backup, none, a reply without a
// numeric key id), what the key check does with it, unlocking it with the sync password (right,
// wrong, corrupt, without digest), restoring the key with the items it replaces, and the wire
// form of items under the key (an item that does not decrypt is marked and never shown).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <limits>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxKeyBackup.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxWire.h"
#include "core/session/LoginManager.h"

namespace {

using safeboxbackup::KeyCheck;

const QString kPassword = QStringLiteral("correct horse 42");
const QString kKey = QStringLiteral("4f1c2b3a4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f8");
constexpr qint64 kHashId = 7;
constexpr qint64 kKeyCreated = 1700000000000LL;

// The key record as the mobile device backs it up, encrypted under the password.
QString encryptedRecord(const QString& password, const QJsonObject& record) {
  return HashKey::encodeStr(MiscUtil::dictionaryToString(record), crypto::sha256(password),
                            HashKey::safeboxHashContentKey(), 2);
}
QJsonObject keyRecord() {
  return {{"key", kKey}, {"hash_id", kHashId}, {"create_date", kKeyCreated}};
}

class SafeBoxKeyBackupTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(HashKey::safeboxHashContentKey().isEmpty());
  }
  QString userId() const { return QString::number(LoginManager::instance().user_id()); }
  void setBackup(const QJsonObject& backup) {
    emulator->control(QStringLiteral("safebox.setBackup"), {{"userId", userId()}, {"backup", backup}});
  }
  safeboxbackup::Backup read() {
    auto answer = std::make_shared<std::optional<safeboxbackup::Backup>>();
    safeboxbackup::getKeepBackupKey(userId(), LoginManager::instance().token(),
                                    [answer](const safeboxbackup::Backup& backup) { *answer = backup; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return answer->has_value(); }, 20000));
    return answer->value_or(safeboxbackup::Backup{});
  }
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
};

TEST_F(SafeBoxKeyBackupTest, ReadsTheBackupAndDecidesTheKeyCheck) {
  setBackup({{"encrypted_key", encryptedRecord(kPassword, keyRecord())},
             {"password_hash", crypto::sha224(kPassword)},
             {"hash_id", kHashId},
             {"last_create_time", 1700000002000LL}});
  const safeboxbackup::Backup backup = read();
  EXPECT_EQ(backup.status, 1);
  EXPECT_EQ(backup.hashId, kHashId);
  EXPECT_EQ(backup.passwordHash, crypto::sha224(kPassword));
  EXPECT_EQ(backup.lastCreateTime, 1700000002000LL);
  EXPECT_EQ(backup.reply.value("encrypted_key").toString(), backup.encryptedKey);

  // Missing or replaced key: the sheet only where allowed; a confirmed key: nothing, even allowed.
  EXPECT_EQ(safeboxbackup::checkBackup(backup, std::nullopt, true), KeyCheck::NeedPassword);
  EXPECT_EQ(safeboxbackup::checkBackup(backup, std::nullopt, false), KeyCheck::NoPrompt);
  EXPECT_EQ(safeboxbackup::checkBackup(backup, 6, true), KeyCheck::NeedPassword);
  EXPECT_EQ(safeboxbackup::checkBackup(backup, kHashId, true), KeyCheck::Nothing);

  // A key id that is no number only logs.
  setBackup({{"encrypted_key", "x"}, {"password_hash", "y"}, {"hash_id", "7"}});
  EXPECT_EQ(safeboxbackup::checkBackup(read(), std::nullopt, true), KeyCheck::NoHashId);

  // No backup (800): asks for the sync on the mobile device, with the prompt off too.
  emulator->control(QStringLiteral("safebox.removeBackup"), {{"userId", userId()}});
  const safeboxbackup::Backup none = read();
  EXPECT_EQ(none.status, 800);
  EXPECT_EQ(safeboxbackup::checkBackup(none, kHashId, false), KeyCheck::NeedSync);

  // Another status, and no reply at all: nothing.
  emulator->control(QStringLiteral("respond"),
                    {{"prefix", "/user_service/v2/"}, {"status", 200}, {"json", QJsonObject{{"status", 5}}}});
  EXPECT_EQ(safeboxbackup::checkBackup(read(), std::nullopt, true), KeyCheck::Nothing);
  emulator->control(QStringLiteral("clearResponses"), {});
  EXPECT_EQ(safeboxbackup::checkBackup(safeboxbackup::Backup{}, std::nullopt, true), KeyCheck::Nothing);
}

// Key ids and times are 64-bit: read through a double, ids beyond 2^53 would match their
// neighbours and a wrong key would pass the check.
TEST(SafeBoxKeyBackupNumbers, KeyIdsAndTimesAreReadExactly) {
  const auto parsed = [](const char* json) {
    return safeboxbackup::fromReply(QJsonDocument::fromJson(QByteArray(json)).object());
  };
  const safeboxbackup::Backup backup =
      parsed(R"({"status":1,"hash_id":9007199254740993,"last_create_time":9007199254740995})");
  EXPECT_EQ(backup.hashId, 9007199254740993LL);
  EXPECT_EQ(backup.lastCreateTime, 9007199254740995LL);
  EXPECT_EQ(safeboxbackup::checkBackup(backup, 9007199254740992LL, true), KeyCheck::NeedPassword);
  EXPECT_EQ(safeboxbackup::checkBackup(backup, 9007199254740993LL, true), KeyCheck::Nothing);

  // Beyond 64 bits there is no id (as a text there is none either).
  EXPECT_FALSE(parsed(R"({"status":1,"hash_id":18446744073709551616})").hashId);
  EXPECT_FALSE(parsed(R"({"status":1,"hash_id":"7"})").hashId);
  EXPECT_EQ(parsed(R"({"status":1,"hash_id":-9223372036854775808})").hashId, std::numeric_limits<qint64>::min());
}

TEST_F(SafeBoxKeyBackupTest, UnlocksOnlyWithTheRightPasswordAndABackupThatDecrypts) {
  const QString encrypted = encryptedRecord(kPassword, keyRecord());
  struct Case {
    const char* name;
    QString password, hash, encrypted;
    int code;
  };
  const std::vector<Case> cases = {
      {"right", kPassword, crypto::sha224(kPassword), encrypted, 0},
      {"wrong", QStringLiteral("correct horse 43"), crypto::sha224(kPassword), encrypted, 2},
      {"no digest", kPassword, QString(), encrypted, 2},
      {"upper-case digest", kPassword, crypto::sha224(kPassword).toUpper(), encrypted, 2},
      {"corrupt backup", kPassword, crypto::sha224(kPassword), QStringLiteral("bm90IGEga2V5"), 1},
      {"backup under another password", kPassword, crypto::sha224(kPassword), encryptedRecord("other", keyRecord()), 1},
      {"no key record", kPassword, crypto::sha224(kPassword), encryptedRecord(kPassword, {{"hash_id", 1}}), 1},
      {"no usable key", kPassword, crypto::sha224(kPassword),
       encryptedRecord(kPassword, {{"key", "abc"}, {"hash_id", 1}}), 1},
      {"empty password digested like any", QString(""), crypto::sha224(QString("")),
       encryptedRecord(QString(""), keyRecord()), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const safeboxbackup::Unlock unlock = safeboxbackup::unlockWithPassword(c.password, c.hash, c.encrypted);
    EXPECT_EQ(unlock.errorCode, c.code);
    if (c.code != 0) {
      EXPECT_FALSE(unlock.key);
      continue;
    }
    ASSERT_TRUE(unlock.key);
    EXPECT_EQ(unlock.key->key, kKey);
    EXPECT_EQ(unlock.key->hashId, kHashId);
    ASSERT_TRUE(unlock.key->createDate);
    EXPECT_DOUBLE_EQ(*unlock.key->createDate, kKeyCreated / 1000.0);
  }
  EXPECT_EQ(safeboxbackup::wrongPasswordText(2), QStringLiteral("Incorrect password (error 2)."));
}

TEST_F(SafeBoxKeyBackupTest, RestoringTheKeyRemovesOnlySynchronisedItemsUpToTheBackupTime) {
  const auto make = [](std::optional<qint64> createTime) {
    auto item = std::make_shared<SafeBoxMessage>();
    item->messageType = 0;
    item->text = QStringLiteral("{\"msg\":\"x\"}");
    item->create_time_ms = createTime;
    if (createTime) item->keep_key = QStringLiteral("K%1").arg(*createTime);
    return item;
  };
  const auto before = make(1000), at = make(2000), after = make(3000), localOnly = make(std::nullopt);
  SafeBoxMessage::createModels({before, at, after, localOnly});
  const safeboxbackup::Unlock unlock =
      safeboxbackup::unlockWithPassword(kPassword, crypto::sha224(kPassword), encryptedRecord(kPassword, keyRecord()));
  ASSERT_TRUE(unlock.key);
  ASSERT_TRUE(safeboxbackup::restoreKey(*unlock.key, 2000, QStringLiteral("alice")));
  QList<qint64> left;
  for (const auto& item : SafeBoxMessage::listAll()) left << *item->identifier;
  EXPECT_EQ(left, (QList<qint64>{*after->identifier, *localOnly->identifier}));
  inDB([](database::Connection& db) {
    const HashKeyPtr stored = HashKey::getSafeboxHashKeyWithDataBase(db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, kKey);
    EXPECT_EQ(stored->hashId, kHashId);
  });

  // Without a backup time no item goes; a key that cannot be stored removes nothing.
  ASSERT_TRUE(safeboxbackup::restoreKey(*unlock.key, std::nullopt, QStringLiteral("alice")));
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 2);
  HashKey refused = *unlock.key;
  refused.key = QString(64, QLatin1Char('d'));
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER refuse_key BEFORE INSERT ON ContactKey WHEN NEW.key = "
                                                "'%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(refused.key)));
  });
  EXPECT_FALSE(safeboxbackup::restoreKey(refused, 5000, QStringLiteral("alice")));
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 2);
}

TEST_F(SafeBoxKeyBackupTest, ItemsTravelEncryptedAndAnUnreadableOneIsNeverShown) {
  HashKey key;
  key.key = kKey;
  key.hashId = kHashId;
  SafeBoxMessage video;
  video.identifier = 4;
  video.messageType = 6;
  video.sender = QStringLiteral("alice");
  video.text = QStringLiteral("{\"video_key\":\"vk\",\"video_duration\":2.5,\"zip_password\":\"zp\"}");
  const std::optional<QVariantMap> keep = safeboxwire::createApiKeepObj(video, key);
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->value("hash_id").toLongLong(), kHashId);
  EXPECT_EQ(keep->value("sender").toString(), QStringLiteral("alice"));
  const QString payload = keep->value("msg").toString();
  EXPECT_FALSE(payload.contains(QStringLiteral("zp")));
  // The other clients read the duration in milliseconds.
  const QJsonObject sent =
      MiscUtil::receiveJson(HashKey::decodeStr(payload, HashKey::safeboxHashContentKey(), kKey)).object();
  EXPECT_EQ(sent.value("video_duration").toInteger(), 2500);
  HashKey noKey;
  EXPECT_FALSE(safeboxwire::createApiKeepObj(video, noKey));

  // The server's object comes back as the item, in local units, with its size.
  QVariantMap server{{"object_id", "obj-1"},           {"type", 6},   {"msg", payload},        {"keep_id", 31},
                     {"create_time", 1700000009000LL}, {"size", 777}, {"is_group", QVariant()}};
  const SafeBoxMessagePtr decoded = safeboxwire::createSafeBoxMessageWithApiKeepObj(server, kKey);
  EXPECT_FALSE(decoded->decodeFailed);
  EXPECT_EQ(decoded->keep_key, QStringLiteral("obj-1"));
  EXPECT_EQ(decoded->messageType, 6);
  EXPECT_EQ(decoded->keep_id, 31);
  EXPECT_FALSE(decoded->isGroup);
  EXPECT_DOUBLE_EQ(decoded->mediaInfo().value("video_duration").toDouble(), 2.5);
  EXPECT_EQ(decoded->mediaInfo().value("video_size").toInteger(), 777);

  // Under another key: marked, never shown as text, kept across a store and a read.
  SafeBoxMessage text;
  text.messageType = 0;
  text.text = QStringLiteral("{\"msg\":\"private words\"}");
  const QString textPayload = safeboxwire::encryptedPayload(text, kKey);
  ASSERT_FALSE(textPayload.isEmpty());
  const QString otherKey = QString(64, QLatin1Char('b'));
  const SafeBoxMessagePtr sealed = safeboxwire::createSafeBoxMessageWithApiKeepObj(
      {{"object_id", "obj-2"}, {"type", 0}, {"msg", textPayload}, {"create_time", 5}}, otherKey);
  EXPECT_TRUE(sealed->decodeFailed);
  EXPECT_TRUE(sealed->isUndecryptable());
  EXPECT_EQ(sealed->getMessageString(), QString(""));
  ASSERT_TRUE(sealed->create());
  const SafeBoxMessagePtr stored = SafeBoxMessage::listAll().value(0);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->isUndecryptable());
  EXPECT_EQ(stored->getMessageString(), QString(""));
  // After a key change it opens.
  EXPECT_FALSE(safeboxwire::retryDecode(*stored, otherKey));
  ASSERT_TRUE(safeboxwire::retryDecode(*stored, kKey));
  EXPECT_EQ(stored->getMessageString(), QStringLiteral("private words"));
  EXPECT_FALSE(stored->isUndecryptable());
}

}  // namespace
