// The message cipher, a key-sync import and a hybrid key exchange run with debug lines written
// to the log files; no key, secret, plain text or password may reach those files in any of the
// forms it travels in (raw bytes, hex, Base64).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/Connection.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/RollingFileSink.h"
#include "core/rooms/Contact.h"
#include "platform/Deployment.h"
#include "platform/NetworkClock.h"

namespace {

// One secret under a name, with the raw bytes it stands for.
struct Secret {
  QString name;
  QByteArray raw;
};

// A text secret: its UTF-8 bytes, and for a hex text also the bytes it encodes.
void addText(std::vector<Secret>& secrets, const QString& name, const QString& text) {
  ASSERT_FALSE(text.isEmpty()) << name.toStdString();
  secrets.push_back({name, text.toUtf8()});
  const QByteArray decoded = QByteArray::fromHex(text.toLatin1());
  if (decoded.toHex() == text.toLower().toLatin1()) secrets.push_back({name + QStringLiteral(" (bytes)"), decoded});
}

void addBytes(std::vector<Secret>& secrets, const QString& name, const QByteArray& raw) {
  ASSERT_FALSE(raw.isEmpty()) << name.toStdString();
  secrets.push_back({name, raw});
}

// Every form the secret's bytes may take in a line; Base64 without its padding so a cut-off
// text still counts.
void expectAbsent(const QByteArray& log, const std::vector<Secret>& secrets) {
  const QByteArray lower = log.toLower();
  for (const Secret& s : secrets) {
    SCOPED_TRACE(s.name.toStdString());
    EXPECT_FALSE(log.contains(s.raw)) << "raw";
    EXPECT_FALSE(lower.contains(s.raw.toHex())) << "hex";
    EXPECT_FALSE(log.contains(s.raw.toBase64(QByteArray::OmitTrailingEquals))) << "Base64";
    EXPECT_FALSE(log.contains(s.raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)))
        << "Base64 URL";
  }
}

class SecretsNeverLoggedTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
    folder_ = testsupport::freshDir(QStringLiteral("secrets-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    platform::Deployment::overrideConfigurationFile(QString());
    recordtest::SignedInTest::TearDown();
  }
  QByteArray writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    return testsupport::allLogBytes(folder_);
  }
  qint64 addContact(const QString& name) {
    qint64 id = -1;
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name) VALUES (?)"), {name}));
      id = db.lastInsertRowId();
    });
    return id;
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(SecretsNeverLoggedTest, CipherArchiveImportAndHybridExchange) {
  std::vector<Secret> secrets;
  DLogDebug("debug lines are written");

  // The cipher, both ways, with a failing call among them.
  const QString messageKey = HashKey::createRandomAESKeyString();
  const QString contentKey = crypto::sha1(QStringLiteral("a payload of the secrets test"));
  const QString plain = QStringLiteral("{\"text\":\"plain words kf-5d1c0e\"}");
  const QString cipher = HashKey::encodeStr(plain, messageKey, contentKey, 6);
  ASSERT_FALSE(cipher.isEmpty());
  EXPECT_EQ(HashKey::decodeStr(cipher, contentKey, messageKey, 6), plain);
  EXPECT_TRUE(HashKey::decodeStr(cipher, contentKey, messageKey.left(63)).isNull());
  const auto derived = HashKey::findMsgEncodeKeyAndIVFromHashKey(contentKey, messageKey);
  ASSERT_EQ(derived.size(), 2);
  addText(secrets, QStringLiteral("message key"), messageKey);
  addText(secrets, QStringLiteral("content key"), contentKey);
  addText(secrets, QStringLiteral("plain text"), plain);
  addText(secrets, QStringLiteral("plain words"), QStringLiteral("plain words kf-5d1c0e"));
  addText(secrets, QStringLiteral("cipher key"), derived.value(QStringLiteral("msgEncodeKey")));
  addText(secrets, QStringLiteral("cipher iv"), derived.value(QStringLiteral("iv")));

  // An archive import: the account's keys packed, unpacked and stored back.
  const qint64 alice = addContact(QStringLiteral("alice"));
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const QString sendKey = HashKey::createRandomAESKeyString();
  const QString receiveKey = HashKey::createRandomAESKeyString();
  const QString groupKey = HashKey::createRandomAESKeyString();  // exports take group keys of type 1
  ASSERT_TRUE(HashKey::setHashKeyToKeyTable(sendKey, HashKey::kRoleEncode, 11, alice, now - 10, nullptr));
  ASSERT_TRUE(HashKey::setHashKeyToKeyTable(receiveKey, HashKey::kRoleDecode, 12, alice, now - 10, nullptr));
  ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(groupKey, 1, 13, 77, now - 10, nullptr));
  const QString password = QStringLiteral("kf-pw-93c1e7");
  const QString document =
      QString::fromUtf8(QJsonDocument(HashKey::getSyncHashKeyDict()).toJson(QJsonDocument::Compact));
  const QString archive = HashKey::getZipCompressString(document, password);
  ASSERT_FALSE(archive.isEmpty());
  const QString unpacked = HashKey::getZipUnCompressString(archive, password);
  ASSERT_EQ(unpacked, document);
  inDB([](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM ContactKey")));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupKey")));
  });
  QList<HashKeyPtr> imported;
  const QJsonObject doc = QJsonDocument::fromJson(unpacked.toUtf8()).object();
  for (const QJsonValue& user : doc.value(QStringLiteral("user")).toArray()) {
    const QString name = user[QStringLiteral("user_name")].toString();
    for (const auto& [list, role] : {std::pair{QStringLiteral("encode_keys"), HashKey::kRoleEncode},
                                     std::pair{QStringLiteral("decode_keys"), HashKey::kRoleDecode}}) {
      for (const QJsonValue& element : user[list].toArray()) {
        QVariantMap dict = element.toObject().toVariantMap();
        dict.insert(QStringLiteral("hash_type"), role);
        dict.insert(QStringLiteral("contact_id"), 0);
        dict.insert(QStringLiteral("account_name"), name);
        auto key = std::make_shared<HashKey>();
        key->initWithDictionary(dict);
        imported.append(key);
      }
    }
  }
  for (const QJsonValue& group : doc.value(QStringLiteral("group")).toArray()) {
    for (const QJsonValue& element : group[QStringLiteral("group_keys")].toArray()) {
      QVariantMap dict = element.toObject().toVariantMap();
      dict.insert(QStringLiteral("hash_type"), 1);
      dict.insert(QStringLiteral("group_id"), group[QStringLiteral("group_id")].toVariant());
      auto key = std::make_shared<HashKey>();
      key->initWithDictionary(dict);
      imported.append(key);
    }
  }
  ASSERT_EQ(imported.size(), 3);
  HashKey::createModels(imported);
  ASSERT_NE(HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleEncode, 11, alice, nullptr), nullptr);
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleEncode, 11, alice, nullptr)->key, sendKey);
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleDecode, 12, alice, nullptr)->key, receiveKey);
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(1, 13, 77, nullptr)->key, groupKey);
  addText(secrets, QStringLiteral("sending key"), sendKey);
  addText(secrets, QStringLiteral("received key"), receiveKey);
  addText(secrets, QStringLiteral("group key"), groupKey);
  addText(secrets, QStringLiteral("archive password"), password);

  // A hybrid exchange between two parties, its agreement stored and turned into a message key.
  auto pq = BVPQManager::create();
  ASSERT_NE(pq, nullptr);
  const auto kyber = pq->generateKyberKeypair();
  const auto annX = pq->generateX25519KeyPair();
  const auto bobX = pq->generateX25519KeyPair();
  ASSERT_TRUE(kyber && annX && bobX);
  const auto encapsulated = pq->kemEncapsulateWithPublicKey(kyber->value(QStringLiteral("publicKey")));
  ASSERT_TRUE(encapsulated);
  const auto kemSecret = pq->kemDecapsulateWithCiphertext(encapsulated->value(QStringLiteral("ciphertext")),
                                                          kyber->value(QStringLiteral("private")));
  ASSERT_TRUE(kemSecret);
  EXPECT_EQ(*kemSecret, encapsulated->value(QStringLiteral("shared_secret")));
  const auto annEcdh = pq->computeX25519SharedSecretWithPrivateKey(annX->value(QStringLiteral("privateKey")),
                                                                   bobX->value(QStringLiteral("publicKey")));
  const auto bobEcdh = pq->computeX25519SharedSecretWithPrivateKeyStr(
      QString::fromLatin1(bobX->value(QStringLiteral("privateKey")).toBase64()),
      QString::fromLatin1(annX->value(QStringLiteral("publicKey")).toBase64()));
  ASSERT_TRUE(annEcdh && bobEcdh);
  EXPECT_EQ(*annEcdh, *bobEcdh);
  PQEncryptKey agreement;
  agreement.ecdhSecret = QString::fromLatin1(annEcdh->toBase64());
  agreement.kemSecret = QString::fromLatin1(kemSecret->toBase64());
  agreement.selfVersion = 3;
  agreement.contactVersion = 2;
  Contact peer;
  peer.accountName = QStringLiteral("alice");
  agreement.insertContactPQKeyWithContact(peer);
  PQEncryptKey stored;
  stored.getContactPQKeyWithContactName(QStringLiteral("alice"), 5);
  ASSERT_EQ(stored.ecdhSecret, agreement.ecdhSecret);
  const QString pqContentKey = crypto::sha1(QStringLiteral("a hybrid payload"));
  const QString hybridKey = pq->hkdfDeriveWithPqEncryptKey(stored, pqContentKey, QStringLiteral("1"));
  ASSERT_EQ(hybridKey.size(), 64);
  const QString hybridPlain = QStringLiteral("hybrid words kf-a8e214");
  const QString hybridCipher = HashKey::encodeStr(hybridPlain, hybridKey, pqContentKey, 10);
  ASSERT_FALSE(hybridCipher.isEmpty());
  EXPECT_EQ(HashKey::decodeStr(hybridCipher, pqContentKey, hybridKey, 10), hybridPlain);
  // A broken agreement fails without showing the intact secret next to it.
  PQEncryptKey broken = stored;
  broken.kemSecret = QStringLiteral("%%%");
  EXPECT_TRUE(pq->hkdfDeriveWithPqEncryptKey(broken, pqContentKey, QStringLiteral("1")).isNull());
  addBytes(secrets, QStringLiteral("ML-KEM private key"), kyber->value(QStringLiteral("private")));
  addBytes(secrets, QStringLiteral("ML-KEM shared secret"), *kemSecret);
  addBytes(secrets, QStringLiteral("first X25519 private key"), annX->value(QStringLiteral("privateKey")));
  addBytes(secrets, QStringLiteral("second X25519 private key"), bobX->value(QStringLiteral("privateKey")));
  addBytes(secrets, QStringLiteral("X25519 shared secret"), *annEcdh);
  addText(secrets, QStringLiteral("hybrid content key"), pqContentKey);
  addText(secrets, QStringLiteral("hybrid message key"), hybridKey);
  addText(secrets, QStringLiteral("hybrid plain text"), hybridPlain);

  const QByteArray log = writtenLog();
  ASSERT_TRUE(log.contains("debug lines are written"));
  // The failing steps above did write their lines, so the search covers real output.
  ASSERT_TRUE(log.contains("aes key length error"));
  expectAbsent(log, secrets);
}

}  // namespace
