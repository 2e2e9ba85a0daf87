// The post-quantum key with a contact as the sending side asks for it: the stored secrets of the
// current versions, the adoption of the exchange the service holds, a new exchange built from the
// contact's published keys and deposited, one exchange per contact at a time, and the secret the
// service holds winning over a local one. Real ML-KEM-1024 and X25519 keys, the emulator's key
// directory and the account's SQLCipher database throughout.
#include <QJsonArray>

#include "EngineTestSupport.h"
#include "KeyExchangeTestSupport.h"
#include "LogCapture.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/OQSWrapper.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/services/KeyExchangeManager.h"

namespace {

const QString kEncapedKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/encaped-key");
const QString kPublicKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/public-key");
const QString kLogPrefix = QStringLiteral("getOrCreatePQKeyWithContact");
const QString kLogNoStoredKey = QStringLiteral("getOrCreatePQKeyWithContact db no key, get from server");
const QString kLogAdopted = QStringLiteral("getOrCreatePQKeyWithContact get from server success");
const QString kLogCreateNew = QStringLiteral("getOrCreatePQKeyWithContact server no key, create new key");
const QString kLogUploaded = QStringLiteral("getOrCreatePQKeyWithContact upload key success and insert to db");

QString b64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

using kextest::AccountKeys;

// The service's reply to the receiving side of an exchange that `creator` deposited for it, and
// the secrets both sides derive from it.
struct Deposit {
  QJsonObject reply;
  PQEncryptKey receiverKey;
};

Deposit depositFor(const AccountKeys& receiver, qint64 receiverVersion, const AccountKeys& creator,
                   qint64 creatorVersion) {
  Deposit out;
  auto pq = BVPQManager::create();
  EXPECT_TRUE(pq);
  if (!pq) return out;
  const auto toReceiver = pq->kemEncapsulateWithPublicKey(QByteArray::fromBase64(receiver.kemPublic.toLatin1()));
  const auto toCreator = pq->kemEncapsulateWithPublicKey(QByteArray::fromBase64(creator.kemPublic.toLatin1()));
  const auto ecdh = pq->computeX25519SharedSecretWithPrivateKey(QByteArray::fromBase64(creator.ecPrivate.toLatin1()),
                                                                QByteArray::fromBase64(receiver.ecPublic.toLatin1()));
  EXPECT_TRUE(toReceiver && toCreator && ecdh);
  if (!toReceiver || !toCreator || !ecdh) return out;
  const QByteArray receiverSecret = toReceiver->value(OQSWrapper::kSharedSecretKey);
  const QString creatorHex = HashKey::dataToHexString(toCreator->value(OQSWrapper::kSharedSecretKey));
  out.reply = {
      {"status", 1},
      {"targetUserECDHPublicKey", creator.ecPublic},
      {"isCreator", 0},
      {"cipher", b64(toReceiver->value(OQSWrapper::kCiphertextKey))},
      {"creatorCipher", b64(toCreator->value(OQSWrapper::kCiphertextKey))},
      {"encryptedSecret", HashKey::encodeStr(b64(receiverSecret), creatorHex, HashKey::pqHashContentKey(), 10)},
      {"receiverPQVersion", receiverVersion},
      {"creatorPQVersion", creatorVersion}};
  out.receiverKey.kemSecret = b64(receiverSecret);
  out.receiverKey.ecdhSecret = b64(*ecdh);
  out.receiverKey.selfVersion = receiverVersion;
  out.receiverKey.contactVersion = creatorVersion;
  return out;
}

struct StoredRow {
  QString contactName;
  QString ecdhSecret;
  QString kemSecret;
  qint64 selfVersion = 0;
  qint64 contactVersion = 0;
  qint64 pqKeyVersion = 0;
};

class PQKeyTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    alice = AccountKeys::generate();
    bob = AccountKeys::generate();
    ASSERT_FALSE(alice.kemPublic.isEmpty());
    ASSERT_FALSE(bob.kemPublic.isEmpty());
    storeOwnKeys("alice", alice, kAliceVersion);
  }
  void TearDown() override {
    // Exchanges still running write into the databases the base fixture removes.
    testsupport::spinUntil([] { return !manager().isPQExchangeRunning("bob"); }, 15000);
    enginetest::EngineTest::TearDown();
  }

  static PersistentIMManager& manager() { return PersistentIMManager::instance(); }

  static void storeOwnKeys(const QString& account, const AccountKeys& keys, qint64 version) {
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setECPrikey(keys.ecPrivate, account));
    ASSERT_TRUE(prefs.setECPubkey(keys.ecPublic, account));
    ASSERT_TRUE(prefs.setAccountKyberKemPrikey(keys.kemSecret, account));
    ASSERT_TRUE(prefs.setAccountKyberKemPubkey(keys.kemPublic, account));
    ASSERT_TRUE(prefs.setPQVersion(version, account));
  }
  void publish(const QString& account, const AccountKeys& keys, qint64 version, bool withEcdh = true) {
    emulator->control("pqkeys.publish", {{"account", account},
                                         {"pqVersion", version},
                                         {"ecdh", withEcdh ? keys.ecPublic : QString()},
                                         {"kem", keys.kemPublic}});
  }
  // Bob as a contact of the signed-in account, with the version the service last reported.
  static ContactPtr bobContact(std::optional<qint64> pqVersion) {
    Contact::autoAddContact(QStringLiteral("bob"));
    ContactPtr contact = Contact::readByAccountName(QStringLiteral("bob"));
    EXPECT_TRUE(contact);
    if (!contact) return contact;
    contact->pqVersion = pqVersion;
    contact->updatePQVersion();
    return contact;
  }
  void scriptEncapedKey(const QJsonObject& reply) {
    emulator->respond({{"method", "GET"}, {"path", kEncapedKeyPath}, {"status", 200}, {"json", reply}});
  }
  // Asks for the key and waits until the exchange it started (if any) has ended.
  static std::shared_ptr<PQEncryptKey> lookUpAndWait(const ContactPtr& contact) {
    auto key = manager().getOrCreatePQKeyWithContact(contact);
    EXPECT_TRUE(testsupport::spinUntil([] { return !manager().isPQExchangeRunning("bob"); }, 20000));
    return key;
  }
  int requestCount(const QString& method, const QString& path) {
    int count = 0;
    for (const QJsonValue& request : emulator->requests(path))
      if (request.toObject().value("method").toString() == method) ++count;
    return count;
  }
  static QList<StoredRow> storedRows() {
    QList<StoredRow> rows;
    auto queue = DataBaseManager::instance().getDBQueue();
    EXPECT_TRUE(queue);
    if (!queue) return rows;
    queue->inDatabase([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM ContactPQKey ORDER BY rowid"));
      while (rs.next()) {
        rows.append({rs.stringForColumn("contact_name"), rs.stringForColumn("ecdh_secret"),
                     rs.stringForColumn("kem_secret"), rs.longLongIntForColumn("self_version"),
                     rs.longLongIntForColumn("contact_version"), rs.longLongIntForColumn("pq_key_version")});
      }
    });
    return rows;
  }
  static std::optional<qint64> storedPQKeyVersion(const QString& name) {
    std::optional<qint64> value;
    auto queue = DataBaseManager::instance().getDBQueue();
    if (!queue) return value;
    queue->inDatabase([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT pq_key_version FROM Contact WHERE account_name=?"), {name});
      if (rs.next() && !rs.columnIsNull(QStringLiteral("pq_key_version")))
        value = rs.longLongIntForColumn(QStringLiteral("pq_key_version"));
    });
    return value;
  }

  static constexpr qint64 kAliceVersion = 2;
  AccountKeys alice;
  AccountKeys bob;
};

TEST_F(PQKeyTest, StoredKeyOfTheCurrentVersionsIsReturnedWithoutARequest) {
  PQEncryptKey stored;
  stored.ecdhSecret = b64(QByteArray(32, 'e'));
  stored.kemSecret = b64(QByteArray(32, 'k'));
  stored.selfVersion = kAliceVersion;
  stored.contactVersion = 3;
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  stored.insertContactPQKeyWithContact(*contact);
  emulator->clearRequests();

  const auto key = manager().getOrCreatePQKeyWithContact(contact);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ecdhSecret, stored.ecdhSecret);
  EXPECT_EQ(key->kemSecret, stored.kemSecret);
  EXPECT_EQ(key->selfVersion + key->contactVersion, 5);
  EXPECT_FALSE(manager().isPQExchangeRunning("bob"));
  EXPECT_EQ(emulator->requests(QStringLiteral("/api/v4/post-quantum-encryption")).size(), 0);
}

TEST_F(PQKeyTest, ContactWithoutVersionNeverGetsAStoredKeyAndAsksTheServiceEveryTime) {
  for (const std::optional<qint64>& version : {std::optional<qint64>(0), std::optional<qint64>()}) {
    SCOPED_TRACE(version ? "version 0" : "no version");
    ContactPtr contact = bobContact(version);
    ASSERT_TRUE(contact);
    // Usable secrets filed under the combined version the own version alone gives.
    PQEncryptKey stored;
    stored.ecdhSecret = b64(QByteArray(32, 'e'));
    stored.kemSecret = b64(QByteArray(32, 'k'));
    stored.selfVersion = 1;
    stored.contactVersion = 1;
    stored.insertContactPQKeyWithContact(*contact);
    emulator->clearRequests();
    for (int i = 1; i <= 2; ++i) {
      EXPECT_FALSE(lookUpAndWait(contact));
      EXPECT_EQ(requestCount("GET", kEncapedKeyPath), i);
    }
  }
}

// Nothing else records a contact's version: the exchange teaches it, so the next message finds
// the stored secrets instead of falling back to the per-peer key for ever.
TEST_F(PQKeyTest, TheExchangeTeachesTheContactsVersionSoTheNextLookupFindsTheSecrets) {
  struct Case {
    const char* name;
    std::optional<qint64> knownVersion;
    bool serviceHoldsAnExchange;  // else a new one is made from the published keys
    qint64 learntVersion;
  };
  for (const Case& c : {Case{"unknown, adopted", std::nullopt, true, 4}, Case{"zero, adopted", 0, true, 4},
                        Case{"unknown, created", std::nullopt, false, 3}, Case{"older, created", 2, false, 3}}) {
    SCOPED_TRACE(c.name);
    PQEncryptKey::deleteContactPQKeyWithContactName("bob");
    ContactPtr contact = bobContact(c.knownVersion);
    ASSERT_TRUE(contact);
    if (c.serviceHoldsAnExchange) {
      scriptEncapedKey(depositFor(alice, kAliceVersion, bob, c.learntVersion).reply);
    } else {
      // The service holds no exchange (an earlier case's deposit is not offered).
      scriptEncapedKey(QJsonObject{{"status", 2}, {"message", "no encaped key"}});
      publish("bob", bob, c.learntVersion);
    }
    testlog::LogCapture log;

    EXPECT_FALSE(lookUpAndWait(contact));
    ASSERT_TRUE(log.waitFor(c.serviceHoldsAnExchange ? kLogAdopted : kLogUploaded));
    const ContactPtr stored = Contact::readByAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pqVersion, c.learntVersion);
    EXPECT_EQ(storedPQKeyVersion("bob"), kAliceVersion + c.learntVersion);
    const auto next = manager().getOrCreatePQKeyWithContact(stored);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->contactVersion, c.learntVersion);
    EXPECT_FALSE(manager().isPQExchangeRunning("bob"));
  }
}

TEST_F(PQKeyTest, ServiceExchangeIsAdoptedAndTheContactVersionFollowsOnlyForItsCurrentVersion) {
  struct Case {
    const char* name;
    qint64 contactVersionNow;
    std::optional<qint64> pqKeyVersion;
    bool foundByNextLookup;
  };
  for (const Case& c : {Case{"current", 4, 6, true}, Case{"stale", 5, std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    PQEncryptKey::deleteContactPQKeyWithContactName("bob");
    ContactPtr contact = bobContact(c.contactVersionNow);
    ASSERT_TRUE(contact);
    contact->pqKeyVersion = std::nullopt;
    contact->updatePQKeyVersion();
    const Deposit deposit = depositFor(alice, kAliceVersion, bob, 4);
    scriptEncapedKey(deposit.reply);
    emulator->clearRequests();
    testlog::LogCapture log;

    EXPECT_FALSE(lookUpAndWait(contact));
    ASSERT_TRUE(log.waitFor(kLogAdopted));
    const QList<StoredRow> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].contactName, "bob");
    EXPECT_EQ(rows[0].ecdhSecret, deposit.receiverKey.ecdhSecret);
    EXPECT_EQ(rows[0].kemSecret, deposit.receiverKey.kemSecret);
    EXPECT_EQ(rows[0].selfVersion, kAliceVersion);
    EXPECT_EQ(rows[0].contactVersion, 4);
    EXPECT_EQ(rows[0].pqKeyVersion, 6);
    EXPECT_EQ(storedPQKeyVersion("bob"), c.pqKeyVersion);
    EXPECT_EQ(requestCount("GET", kPublicKeyPath), 0);
    EXPECT_EQ(log.lines(kLogPrefix), (QStringList{kLogNoStoredKey, kLogAdopted}));

    const auto next = manager().getOrCreatePQKeyWithContact(contact);
    EXPECT_EQ(bool(next), c.foundByNextLookup);
    if (next) {
      EXPECT_EQ(next->kemSecret, deposit.receiverKey.kemSecret);
    }
  }
}

TEST_F(PQKeyTest, NewExchangeIsDepositedAndTheContactOpensTheSameSecrets) {
  storeOwnKeys("bob", bob, 3);
  publish("bob", bob, 3);
  publish("alice", alice, kAliceVersion);
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  testlog::LogCapture log;

  EXPECT_FALSE(lookUpAndWait(contact));
  ASSERT_TRUE(log.waitFor(kLogUploaded));
  EXPECT_EQ(log.lines(kLogPrefix), (QStringList{kLogNoStoredKey, kLogCreateNew, kLogUploaded}));
  const QJsonArray deposits = emulator->control("pqkeys.deposits").toArray();
  ASSERT_EQ(deposits.size(), 1);
  EXPECT_EQ(deposits[0].toObject().value("creator").toString(), "alice");
  EXPECT_EQ(deposits[0].toObject().value("receiverPQVersion").toInteger(), 3);
  EXPECT_EQ(deposits[0].toObject().value("creatorPQVersion").toInteger(), kAliceVersion);

  const QList<StoredRow> rows = storedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].ecdhSecret.size(), 44);
  EXPECT_EQ(rows[0].kemSecret.size(), 44);
  EXPECT_EQ(rows[0].selfVersion, kAliceVersion);
  EXPECT_EQ(rows[0].contactVersion, 3);
  EXPECT_EQ(storedPQKeyVersion("bob"), 5);
  const auto next = manager().getOrCreatePQKeyWithContact(contact);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kemSecret, rows[0].kemSecret);

  // Bob opens the deposit with his own keys and holds the same two secrets.
  signIn("bob");
  struct Opened {
    std::mutex mutex;
    std::optional<PQEncryptKey> key;
  };
  auto opened = std::make_shared<Opened>();
  KeyExchangeManager::create()->getEncryptedSecretWithReceiver(
      "alice", [opened](qint64 status, const std::optional<PQEncryptKey>& key) {
        std::lock_guard lock(opened->mutex);
        if (status == 1) opened->key = key;
      });
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard lock(opened->mutex);
        return opened->key.has_value();
      },
      15000));
  std::lock_guard lock(opened->mutex);
  EXPECT_EQ(opened->key->kemSecret, rows[0].kemSecret);
  EXPECT_EQ(opened->key->ecdhSecret, rows[0].ecdhSecret);

  // No secret in any form reached the log.
  for (const QString& secret : {rows[0].kemSecret, rows[0].ecdhSecret, alice.ecPrivate, alice.kemSecret}) {
    const QByteArray raw = QByteArray::fromBase64(secret.toLatin1());
    for (const QString& line : log.lines()) {
      EXPECT_FALSE(line.contains(secret.left(20)));
      EXPECT_FALSE(line.toLower().contains(QString::fromLatin1(raw.toHex().left(20))));
    }
  }
}

TEST_F(PQKeyTest, ServiceExchangeWithoutContactVersionLeadsToANewExchange) {
  publish("bob", bob, 4);
  ContactPtr contact = bobContact(4);
  ASSERT_TRUE(contact);
  scriptEncapedKey(depositFor(alice, kAliceVersion, bob, 0).reply);
  testlog::LogCapture log;

  EXPECT_FALSE(lookUpAndWait(contact));
  ASSERT_TRUE(log.waitFor(kLogUploaded));
  EXPECT_EQ(log.lines(kLogPrefix), (QStringList{kLogNoStoredKey, kLogCreateNew, kLogUploaded}));
  const QList<StoredRow> rows = storedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].contactVersion, 4);
}

TEST_F(PQKeyTest, MissingPublicKeysEndTheExchangeWithoutUploadOrStore) {
  struct Case {
    const char* name;
    bool contactEcdh;
    bool ownKem;
  };
  for (const Case& c : {Case{"contact without ecdh", false, true}, Case{"no own ML-KEM key", true, false}}) {
    SCOPED_TRACE(c.name);
    publish("bob", bob, 3, c.contactEcdh);
    ASSERT_TRUE(
        AccountPreferenceManager::instance().setAccountKyberKemPubkey(c.ownKem ? alice.kemPublic : "", "alice"));
    ContactPtr contact = bobContact(3);
    ASSERT_TRUE(contact);
    emulator->clearRequests();
    testlog::LogCapture log;

    EXPECT_FALSE(lookUpAndWait(contact));
    EXPECT_EQ(requestCount("GET", kPublicKeyPath), 1);
    EXPECT_EQ(requestCount("POST", kEncapedKeyPath), 0);
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_EQ(log.lines(kLogPrefix), (QStringList{kLogNoStoredKey, kLogCreateNew}));
  }
}

TEST_F(PQKeyTest, BurstOfMessagesStartsOneExchange) {
  publish("bob", bob, 3);
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  // The service answers slowly, so every message of the burst comes before the first answer.
  emulator->respond({{"method", "GET"},
                     {"path", kEncapedKeyPath},
                     {"status", 200},
                     {"delayMs", 300},
                     {"json", QJsonObject{{"status", 2}, {"message", "no encaped key"}}}});
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(manager().getOrCreatePQKeyWithContact(contact));
    EXPECT_TRUE(manager().isPQExchangeRunning("bob"));
  }
  ASSERT_TRUE(testsupport::spinUntil([] { return !manager().isPQExchangeRunning("bob"); }, 20000));

  EXPECT_EQ(requestCount("GET", kEncapedKeyPath), 1);
  EXPECT_EQ(requestCount("POST", kEncapedKeyPath), 1);
  EXPECT_EQ(storedRows().size(), 1);
  EXPECT_TRUE(manager().getOrCreatePQKeyWithContact(contact));
}

TEST_F(PQKeyTest, RefusedUploadAdoptsTheServiceExchangeInsteadOfTheLocalOne) {
  publish("bob", bob, 3);
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  // No exchange at first; by the time of the upload bob has deposited one, and the service keeps it.
  const Deposit bobsDeposit = depositFor(alice, kAliceVersion, bob, 3);
  scriptEncapedKey({{"status", 2}, {"message", "no encaped key"}});
  emulator->respond({{"method", "POST"},
                     {"path", kEncapedKeyPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 0}, {"message", "the pair already has an exchange"}}}});
  scriptEncapedKey(bobsDeposit.reply);
  testlog::LogCapture log;

  EXPECT_FALSE(lookUpAndWait(contact));
  EXPECT_EQ(requestCount("GET", kEncapedKeyPath), 2);
  EXPECT_EQ(requestCount("POST", kEncapedKeyPath), 1);
  const QList<StoredRow> rows = storedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].kemSecret, bobsDeposit.receiverKey.kemSecret);
  EXPECT_EQ(rows[0].ecdhSecret, bobsDeposit.receiverKey.ecdhSecret);
  EXPECT_EQ(log.lines(kLogPrefix), (QStringList{kLogNoStoredKey, kLogCreateNew, kLogAdopted}));
}

TEST_F(PQKeyTest, RefusedUploadWithoutServiceExchangeStoresNothingAndTheNextMessageTriesAgain) {
  publish("bob", bob, 3);
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  emulator->respond({{"method", "POST"},
                     {"path", kEncapedKeyPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 0}, {"message", "refused"}}}});

  EXPECT_FALSE(lookUpAndWait(contact));
  EXPECT_EQ(requestCount("POST", kEncapedKeyPath), 1);
  EXPECT_TRUE(storedRows().isEmpty());
  // The second message starts a new exchange, which the service now accepts.
  EXPECT_FALSE(lookUpAndWait(contact));
  EXPECT_EQ(requestCount("POST", kEncapedKeyPath), 2);
  EXPECT_EQ(storedRows().size(), 1);
}

TEST_F(PQKeyTest, EveryEndingClearsTheRunningMark) {
  publish("bob", bob, 3);
  ContactPtr contact = bobContact(3);
  ASSERT_TRUE(contact);
  struct Case {
    const char* name;
    QJsonObject script;
  };
  const QJsonObject down{{"status", 0}, {"message", "down"}};
  const std::vector<Case> cases = {
      {"service errors",
       {{"prefix", "/api/v4/post-quantum-encryption"}, {"status", 500}, {"times", 3}, {"json", down}}},
      {"dropped connections", {{"prefix", "/api/v4/post-quantum-encryption"}, {"drop", true}, {"times", 3}}},
      // An exchange the account cannot open: the key manager never calls back.
      {"unopenable exchange",
       {{"method", "GET"},
        {"path", kEncapedKeyPath},
        {"status", 200},
        {"json", QJsonObject{{"status", 1}, {"targetUserECDHPublicKey", bob.ecPublic}, {"isCreator", 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->control("clearResponses");
    PQEncryptKey::deleteContactPQKeyWithContactName("bob");
    emulator->respond(c.script);
    emulator->clearRequests();
    EXPECT_FALSE(lookUpAndWait(contact));
    EXPECT_GE(requestCount("GET", kEncapedKeyPath), 1);
  }
}

}  // namespace
