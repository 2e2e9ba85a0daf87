#include <gtest/gtest.h>

#include <QRegularExpression>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace {
const QByteArray kPassPhrase = "3c9e1f7a2b4d6e8f0a1c3e5b7d9f2a4c6e8b0d1f";
// The same two secrets both parties hold after an exchange.
const QString kEcdhSecret = QStringLiteral("Sl2dW6TOLeFyjjv0gDUPJeB+IclH0Z4zdvCbPB4WF0I=");
const QString kKemSecret = QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=");
const QString kContentKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// One account's keyed database with the account schema.
std::shared_ptr<database::DatabaseQueue> openAccount(const QString& accountName) {
  const QString path = testsupport::freshDir(QStringLiteral("pqkeys-") + accountName) + QStringLiteral("/db.sqlite");
  if (DatabaseSchema::runSchemaStep(accountName, path, [] { return kPassPhrase; }) != DatabaseSchema::StepResult::Ready)
    return nullptr;
  return database::DatabaseQueue::open(path, [] { return kPassPhrase; });
}

void store(database::DatabaseQueue& queue, const QString& contactName, qint64 self, qint64 contact,
           const QString& ecdh = kEcdhSecret, const QString& kem = kKemSecret) {
  PQEncryptKey key;
  key.ecdhSecret = ecdh;
  key.kemSecret = kem;
  key.selfVersion = self;
  key.contactVersion = contact;
  Contact peer;
  peer.accountName = contactName;
  ASSERT_TRUE(queue.inDatabase([&](Connection& db) { key.insertContactPQKeyWithContact(peer, db); }));
}

PQEncryptKey lookUp(database::DatabaseQueue& queue, const QString& contactName, qint64 combined) {
  PQEncryptKey key;
  EXPECT_TRUE(queue.inDatabase([&](Connection& db) { key.getContactPQKeyWithContactName(contactName, combined, db); }));
  return key;
}

int rowsOf(database::DatabaseQueue& queue, const QString& contactName) {
  int n = -1;
  queue.inDatabase([&](Connection& db) {
    database::ResultSet rs =
        db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM ContactPQKey WHERE contact_name=?"), {contactName});
    if (rs.next()) n = rs.intForColumn(QStringLiteral("n"));
    rs.close();
  });
  return n;
}
}  // namespace

class PQEncryptKeyDeriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = BVPQManager::create();
    ASSERT_NE(manager, nullptr);
    ann = openAccount(QStringLiteral("ann"));
    bob = openAccount(QStringLiteral("bob"));
    ASSERT_TRUE(ann && bob);
  }
  void TearDown() override {
    if (ann) ann->close();
    if (bob) bob->close();
  }
  std::unique_ptr<BVPQManager> manager;
  std::shared_ptr<database::DatabaseQueue> ann;
  std::shared_ptr<database::DatabaseQueue> bob;
};

TEST_F(PQEncryptKeyDeriveTest, BothSidesDeriveTheSameMessageKeyFromTheirStoredAgreement) {
  // Ann's key version 3, Bob's 2: each stores its own as self, and both find it under 5.
  store(*ann, QStringLiteral("bob"), 3, 2);
  store(*bob, QStringLiteral("ann"), 2, 3);
  const PQEncryptKey annSide = lookUp(*ann, QStringLiteral("bob"), 5);
  const PQEncryptKey bobSide = lookUp(*bob, QStringLiteral("ann"), 5);

  const QString sent = manager->hkdfDeriveWithPqEncryptKey(annSide, kContentKey, QStringLiteral("1"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(sent).hasMatch()) << sent.toStdString();
  EXPECT_EQ(manager->hkdfDeriveWithPqEncryptKey(bobSide, kContentKey, QStringLiteral("1")), sent);
  // The record form is the text form with the record's two secrets, in that order.
  EXPECT_EQ(sent, manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, kKemSecret, kContentKey, QStringLiteral("1")));
  PQEncryptKey swapped = annSide;
  std::swap(swapped.ecdhSecret, swapped.kemSecret);
  EXPECT_NE(manager->hkdfDeriveWithPqEncryptKey(swapped, kContentKey, QStringLiteral("1")), sent);
  EXPECT_NE(manager->hkdfDeriveWithPqEncryptKey(annSide, kContentKey + QStringLiteral("0"), QStringLiteral("1")), sent);
}

TEST_F(PQEncryptKeyDeriveTest, AFailedPayloadLeavesTheContactsSecretsInPlace) {
  store(*bob, QStringLiteral("ann"), 2, 3);
  store(*bob, QStringLiteral("ann"), 4, 3, QStringLiteral("not base64!"), QStringLiteral("***"));
  const QString sent = manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, kKemSecret, kContentKey, QStringLiteral("1"));

  // A payload whose content key was altered gives another key, which the cipher would refuse.
  const PQEncryptKey good = lookUp(*bob, QStringLiteral("ann"), 5);
  EXPECT_NE(manager->hkdfDeriveWithPqEncryptKey(good, QStringLiteral("tampered"), QStringLiteral("1")), sent);
  // A row whose secrets do not decode gives no key at all.
  const PQEncryptKey broken = lookUp(*bob, QStringLiteral("ann"), 7);
  EXPECT_EQ(broken.selfVersion, 4);
  EXPECT_TRUE(manager->hkdfDeriveWithPqEncryptKey(broken, kContentKey, QStringLiteral("1")).isNull());

  // Neither failure touched the table: the next, intact payload still finds its secrets.
  EXPECT_EQ(rowsOf(*bob, QStringLiteral("ann")), 2);
  EXPECT_EQ(
      manager->hkdfDeriveWithPqEncryptKey(lookUp(*bob, QStringLiteral("ann"), 5), kContentKey, QStringLiteral("1")),
      sent);
}

TEST_F(PQEncryptKeyDeriveTest, SecretsAndDerivedKeysNeverReachALogLine) {
  recordtest::LogCapture log;
  store(*ann, QStringLiteral("bob"), 3, 2);
  const PQEncryptKey key = lookUp(*ann, QStringLiteral("bob"), 5);
  const QString derived = manager->hkdfDeriveWithPqEncryptKey(key, kContentKey, QStringLiteral("1"));
  PQEncryptKey broken = key;
  broken.kemSecret = QStringLiteral("%%%");
  EXPECT_TRUE(manager->hkdfDeriveWithPqEncryptKey(broken, kContentKey, QStringLiteral("1")).isNull());
  ASSERT_TRUE(ann->inDatabase(
      [](Connection& db) { PQEncryptKey::deleteContactPQKeyWithContactName(QStringLiteral("bob"), db); }));
  const QString logged = log.lines().join(QLatin1Char('\n'));

  ASSERT_EQ(derived.size(), 64);
  const QString ecdhHex = QString::fromLatin1(QByteArray::fromBase64(kEcdhSecret.toLatin1()).toHex());
  const QString kemHex = QString::fromLatin1(QByteArray::fromBase64(kKemSecret.toLatin1()).toHex());
  for (const QString& secret : {kEcdhSecret, kKemSecret, ecdhHex, kemHex, derived, kContentKey})
    EXPECT_FALSE(logged.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
}
