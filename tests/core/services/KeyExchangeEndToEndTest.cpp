// Two accounts with real ML-KEM-1024 and X25519 key pairs meet through the emulator's key
// directory: both pass the connect-time check, alice builds and deposits an exchange for bob,
// bob fetches and opens it, both store the hybrid secrets in their own databases, and a message
// encrypted under cipher code 10 by one side decrypts on the other. No key or secret reaches a
// log line on the way.
#include "KeyExchangeTestSupport.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/rooms/Contact.h"

namespace {

using kextest::AccountKeys;

constexpr qint64 kAliceVersion = 3;
constexpr qint64 kBobVersion = 2;

// Runs on the completion's queue, waited for on the test's thread.
template <typename T>
class Result {
 public:
  std::function<void(T)> completion() {
    auto state = state_;
    return [state](T value) {
      std::lock_guard lock(state->mutex);
      state->value = value;
    };
  }
  std::optional<std::decay_t<T>> wait(int timeoutMs = 15000) const {
    auto state = state_;
    testsupport::spinUntil(
        [state] {
          std::lock_guard lock(state->mutex);
          return state->value.has_value();
        },
        timeoutMs);
    std::lock_guard lock(state->mutex);
    return state->value;
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<std::decay_t<T>> value;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Fetches and opens the exchange with `peer` as the signed-in account.
std::optional<PQEncryptKey> fetchAndOpen(const QString& peer) {
  Result<std::pair<qint64, std::optional<PQEncryptKey>>> result;
  auto done = result.completion();
  KeyExchangeManager::create()->getEncryptedSecretWithReceiver(
      peer, [done](qint64 status, const std::optional<PQEncryptKey>& key) {
        done({status, key});
      });
  const auto got = result.wait();
  EXPECT_TRUE(got.has_value());
  if (!got) return std::nullopt;
  EXPECT_EQ(got->first, 1);
  return got->second;
}

// The rows of table ContactPQKey of the signed-in account.
QList<QVariantMap> storedRows() {
  QList<QVariantMap> rows;
  auto queue = DataBaseManager::instance().getDBQueue();
  EXPECT_TRUE(queue);
  if (!queue) return rows;
  queue->inDatabase([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT contact_name, self_version, contact_version, pq_key_version FROM ContactPQKey"));
    while (rs.next()) {
      rows.append({{"contact_name", rs.stringForColumn(QStringLiteral("contact_name"))},
                   {"self_version", rs.longLongIntForColumn(QStringLiteral("self_version"))},
                   {"contact_version", rs.longLongIntForColumn(QStringLiteral("contact_version"))},
                   {"pq_key_version", rs.longLongIntForColumn(QStringLiteral("pq_key_version"))}});
    }
  });
  return rows;
}

void store(const PQEncryptKey& key, const QString& contactName) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = contactName;
  key.insertContactPQKeyWithContact(*contact);
}

// Every form a secret may take in a log line.
void expectNotLogged(const QStringList& lines, const QString& name, const QString& base64) {
  SCOPED_TRACE(name.toStdString());
  ASSERT_FALSE(base64.isEmpty());
  const QByteArray raw = QByteArray::fromBase64(base64.toLatin1());
  const QString hex = QString::fromLatin1(raw.toHex());
  const QString unpadded = QString::fromLatin1(raw.toBase64(QByteArray::OmitTrailingEquals));
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(unpadded)) << line.toStdString();
    EXPECT_FALSE(line.toLower().contains(hex)) << line.toStdString();
  }
}

class KeyExchangeEndToEndTest : public kextest::KeyExchangeTest {};

TEST_F(KeyExchangeEndToEndTest, AliceDepositsBobOpensAndTheirMessagesDecrypt) {
  recordtest::LogCapture log;
  kextest::LogoutRecorder logouts;
  const AccountKeys alice = AccountKeys::generate();
  const AccountKeys bob = AccountKeys::generate();
  // What the key sync of each sign-in stored, and what the directory publishes.
  storeOwnKeys("alice", alice, kAliceVersion);
  storeOwnKeys("bob", bob, kBobVersion);
  publish("alice", alice, kAliceVersion);
  publish("bob", bob, kBobVersion);

  // Both connect: the check passes and copies the published public keys.
  int passed = 0;
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    signIn(account);
    KeyExchangeManager::instance()->checkPQKeyStatusWithCheckAccountName(account);
    ++passed;
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.count(KeyExchangeManager::kLogKeyOk) == passed; }))
        << account.toStdString();
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return !AccountPreferenceManager::instance().getECPubkeyByAccountName(account).isEmpty(); }));
  }
  EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName("alice"), alice.kemPublic);
  EXPECT_EQ(AccountPreferenceManager::instance().getECPubkeyByAccountName("bob"), bob.ecPublic);

  // Alice, sending to bob: bob's published keys, an exchange built with her own, the deposit.
  signIn("alice");
  Result<QJsonObject> published;
  KeyExchangeManager::instance()->getContactPublicKeyWithTargetAccountName("bob", published.completion());
  const auto bobKeys = published.wait();
  ASSERT_TRUE(bobKeys && !bobKeys->isEmpty());
  const kextest::Exchange exchange = kextest::buildExchange(
      bobKeys->value("ecdh").toString(), bobKeys->value("kem").toString(), bobKeys->value("pqVersion").toInteger(),
      AccountPreferenceManager::instance().getECPrikeyByAccountName("alice"),
      AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName("alice"),
      AccountPreferenceManager::instance().getPQVersionByAccountName("alice"));
  Result<qint64> deposited;
  KeyExchangeManager::instance()->uploadEncapedKeyWithReceiver("bob", exchange.cipher, exchange.creatorCipher,
                                                               kBobVersion, kAliceVersion, exchange.encryptedSecret,
                                                               deposited.completion());
  ASSERT_EQ(deposited.wait(), std::optional<qint64>(1));
  const QJsonArray deposits = emulator->control("pqkeys.deposits").toArray();
  ASSERT_EQ(deposits.size(), 1);
  EXPECT_EQ(deposits[0].toObject().value("creator").toString(), "alice");
  EXPECT_EQ(deposits[0].toObject().value("receiver").toString(), "bob");

  // Alice's own copy comes back from the directory as the creator's opening.
  const std::optional<PQEncryptKey> aliceKey = fetchAndOpen("bob");
  ASSERT_TRUE(aliceKey);
  EXPECT_EQ(aliceKey->kemSecret, exchange.creatorKey.kemSecret);
  EXPECT_EQ(aliceKey->ecdhSecret, exchange.creatorKey.ecdhSecret);
  store(*aliceKey, "bob");

  // Bob, receiving: fetches and opens as the receiver.
  signIn("bob");
  const std::optional<PQEncryptKey> bobKey = fetchAndOpen("alice");
  ASSERT_TRUE(bobKey);
  store(*bobKey, "alice");

  // Both databases hold the same secrets under the same combined version.
  const qint64 combined = kAliceVersion + kBobVersion;
  PQEncryptKey bobRow;
  bobRow.getContactPQKeyWithContactName("alice", combined);
  EXPECT_EQ(storedRows(), (QList<QVariantMap>{{{"contact_name", "alice"},
                                               {"self_version", kBobVersion},
                                               {"contact_version", kAliceVersion},
                                               {"pq_key_version", combined}}}));
  signIn("alice");
  PQEncryptKey aliceRow;
  aliceRow.getContactPQKeyWithContactName("bob", combined);
  EXPECT_EQ(storedRows(), (QList<QVariantMap>{{{"contact_name", "bob"},
                                               {"self_version", kAliceVersion},
                                               {"contact_version", kBobVersion},
                                               {"pq_key_version", combined}}}));
  ASSERT_FALSE(aliceRow.kemSecret.isEmpty());
  ASSERT_FALSE(aliceRow.ecdhSecret.isEmpty());
  EXPECT_EQ(aliceRow.kemSecret, bobRow.kemSecret);
  EXPECT_EQ(aliceRow.ecdhSecret, bobRow.ecdhSecret);

  // A message of cipher code 10 from alice decrypts at bob's, and one from bob at alice's.
  auto pq = BVPQManager::create();
  ASSERT_TRUE(pq);
  const QString contentKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
  const QString version = QString::number(combined);
  const QString aliceMessageKey = pq->hkdfDeriveWithPqEncryptKey(aliceRow, contentKey, version);
  const QString bobMessageKey = pq->hkdfDeriveWithPqEncryptKey(bobRow, contentKey, version);
  ASSERT_EQ(aliceMessageKey.size(), 64);
  EXPECT_EQ(aliceMessageKey, bobMessageKey);
  const QString text = QStringLiteral("{\"text\":\"hello bob, e2e-7c41\"}");
  const QString sealed = HashKey::encodeStr(text, aliceMessageKey, contentKey, 10);
  ASSERT_FALSE(sealed.isEmpty());
  EXPECT_EQ(HashKey::decodeStr(sealed, contentKey, bobMessageKey, 10), text);
  const QString reply = QStringLiteral("{\"text\":\"hi alice\"}");
  EXPECT_EQ(
      HashKey::decodeStr(HashKey::encodeStr(reply, bobMessageKey, contentKey, 10), contentKey, aliceMessageKey, 10),
      reply);

  EXPECT_TRUE(logouts.accounts().isEmpty());

  // Nothing secret in any line written on the way (requests and replies included).
  const QStringList lines = log.lines();
  ASSERT_FALSE(lines.isEmpty());
  expectNotLogged(lines, "alice X25519 private key", alice.ecPrivate);
  expectNotLogged(lines, "bob X25519 private key", bob.ecPrivate);
  expectNotLogged(lines, "alice ML-KEM secret key", alice.kemSecret);
  expectNotLogged(lines, "bob ML-KEM secret key", bob.kemSecret);
  expectNotLogged(lines, "ML-KEM shared secret", aliceRow.kemSecret);
  expectNotLogged(lines, "X25519 shared secret", aliceRow.ecdhSecret);
  expectNotLogged(lines, "creator shared secret",
                  QString::fromLatin1(QByteArray::fromHex(exchange.creatorSecretHex.toLatin1()).toBase64()));
  expectNotLogged(lines, "message key",
                  QString::fromLatin1(QByteArray::fromHex(aliceMessageKey.toLatin1()).toBase64()));
  for (const QString& line : lines) EXPECT_FALSE(line.contains(aliceMessageKey)) << line.toStdString();
}

TEST_F(KeyExchangeEndToEndTest, KeysThatNoLongerMatchTheDirectoryAreEmptiedAndTheAccountLoggedOut) {
  recordtest::LogCapture log;
  kextest::LogoutRecorder logouts;
  const AccountKeys old = AccountKeys::generate();
  const AccountKeys renewed = AccountKeys::generate();
  // The account renewed its keys on another device; this computer still holds the old pair.
  storeOwnKeys("alice", old, kAliceVersion);
  publish("alice", renewed, kAliceVersion + 1);
  KeyExchangeManager::instance()->checkPQKeyStatusWithCheckAccountName("alice");
  ASSERT_TRUE(log.waitFor(KeyExchangeManager::kLogClearAndLogout));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !logouts.accounts().isEmpty(); }));
  EXPECT_EQ(logouts.accounts(), QStringList{"alice"});
  EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName("alice"), "");
  EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName("alice"), "");
  EXPECT_EQ(AccountPreferenceManager::instance().getECPubkeyByAccountName("alice"), "");
  EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName("alice"), "");
  expectNotLogged(log.lines(), "old X25519 private key", old.ecPrivate);
  expectNotLogged(log.lines(), "old ML-KEM secret key", old.kemSecret);
}

}  // namespace
