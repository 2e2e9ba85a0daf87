#include <gtest/gtest.h>

#include <limits>

#include "RecordTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

using database::Connection;

namespace {
const QString kEcdh = QStringLiteral("q2u7Ck0n1oW5bq4xJxQ4r0Hh8m2vX3y9ZkLwPq1sT0E=");
const QString kKem = QStringLiteral("Zm9vYmFyYmF6cXV4cXV1eGNvcmdlZ3JhdWx0Z2FycGw=");

PQEncryptKey agreement(const QString& ecdh, const QString& kem, qint64 self, qint64 contact) {
  PQEncryptKey key;
  key.ecdhSecret = ecdh;
  key.kemSecret = kem;
  key.selfVersion = self;
  key.contactVersion = contact;
  return key;
}

Contact contactNamed(const QString& name) {
  Contact contact;
  contact.accountName = name;
  return contact;
}

struct Row {
  QString name;
  QString ecdh;
  QString kem;
  qint64 self;
  qint64 contact;
  qint64 combined;
};

QList<Row> rows(Connection& db) {
  QList<Row> list;
  database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM ContactPQKey ORDER BY id"));
  while (rs.next())
    list.append({rs.stringForColumn(QStringLiteral("contact_name")), rs.stringForColumn(QStringLiteral("ecdh_secret")),
                 rs.stringForColumn(QStringLiteral("kem_secret")),
                 rs.longLongIntForColumn(QStringLiteral("self_version")),
                 rs.longLongIntForColumn(QStringLiteral("contact_version")),
                 rs.longLongIntForColumn(QStringLiteral("pq_key_version"))});
  rs.close();
  return list;
}

void expectEmpty(const PQEncryptKey& key) {
  EXPECT_TRUE(key.ecdhSecret.isEmpty());
  EXPECT_FALSE(key.ecdhSecret.isNull());
  EXPECT_TRUE(key.kemSecret.isEmpty());
  EXPECT_EQ(key.selfVersion, 0);
  EXPECT_EQ(key.contactVersion, 0);
}
}  // namespace

class PQEncryptKeyTest : public recordtest::RecordTest {};

TEST_F(PQEncryptKeyTest, BothSidesStoreTheSameAgreementUnderTheSameCombinedVersion) {
  inDB([](Connection& db) {
    // Our side: self 3, contact 2. The contact's client writes self 2, contact 3.
    agreement(kEcdh, kKem, 3, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    agreement(kEcdh, kKem, 2, 3).insertContactPQKeyWithContact(contactNamed(QStringLiteral("ann")), db);
    const QList<Row> all = rows(db);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, QStringLiteral("bob"));
    EXPECT_EQ(all[0].ecdh, kEcdh);
    EXPECT_EQ(all[0].kem, kKem);
    EXPECT_EQ(all[0].self, 3);
    EXPECT_EQ(all[0].contact, 2);
    EXPECT_EQ(all[0].combined, 5);
    EXPECT_EQ(all[1].combined, 5);

    PQEncryptKey bob;
    bob.getContactPQKeyWithContactName(QStringLiteral("bob"), 5, db);
    EXPECT_EQ(bob.ecdhSecret, kEcdh);
    EXPECT_EQ(bob.kemSecret, kKem);
    EXPECT_EQ(bob.selfVersion, 3);
    EXPECT_EQ(bob.contactVersion, 2);
    PQEncryptKey ann;
    ann.getContactPQKeyWithContactName(QStringLiteral("ann"), 5, db);
    EXPECT_EQ(ann.selfVersion, 2);
    EXPECT_EQ(ann.contactVersion, 3);
  });
}

TEST_F(PQEncryptKeyTest, ReadWithoutMatchingRowLeavesTheRecordAsItWas) {
  inDB([](Connection& db) {
    agreement(kEcdh, kKem, 3, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    for (const auto& [name, version] :
         {std::pair{QStringLiteral("bob"), qint64{6}}, {QStringLiteral("carol"), 5}, {QStringLiteral("BOB"), 5}}) {
      SCOPED_TRACE(name.toStdString() + " " + std::to_string(version));
      PQEncryptKey fresh;
      fresh.getContactPQKeyWithContactName(name, version, db);
      expectEmpty(fresh);
      // A filled record is not emptied by a miss either.
      PQEncryptKey filled = agreement(QStringLiteral("e"), QStringLiteral("k"), 7, 8);
      filled.getContactPQKeyWithContactName(name, version, db);
      EXPECT_EQ(filled.ecdhSecret, QStringLiteral("e"));
      EXPECT_EQ(filled.contactVersion, 8);
    }
  });
}

TEST_F(PQEncryptKeyTest, SameCombinedVersionYieldsTheLastRowReturned) {
  inDB([](Connection& db) {
    const Contact bob = contactNamed(QStringLiteral("bob"));
    agreement(QStringLiteral("e1"), QStringLiteral("k1"), 1, 4).insertContactPQKeyWithContact(bob, db);
    agreement(QStringLiteral("e2"), QStringLiteral("k2"), 2, 3).insertContactPQKeyWithContact(bob, db);
    PQEncryptKey key;
    key.getContactPQKeyWithContactName(QStringLiteral("bob"), 5, db);
    EXPECT_EQ(key.ecdhSecret, QStringLiteral("e2"));
    EXPECT_EQ(key.kemSecret, QStringLiteral("k2"));
    EXPECT_EQ(key.selfVersion, 2);
    EXPECT_EQ(key.contactVersion, 3);
  });
}

TEST_F(PQEncryptKeyTest, DeleteRemovesEveryVersionOfThatContactOnly) {
  inDB([](Connection& db) {
    const PQEncryptKey key = agreement(kEcdh, kKem, 3, 2);
    key.insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    key.insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);  // a second row, not a replace
    agreement(kEcdh, kKem, 9, 9).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    key.insertContactPQKeyWithContact(contactNamed(QStringLiteral("carol")), db);
    ASSERT_EQ(rows(db).size(), 4);

    PQEncryptKey::deleteContactPQKeyWithContactName(QStringLiteral("bob"), db);
    const QList<Row> left = rows(db);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].name, QStringLiteral("carol"));
  });
}

TEST_F(PQEncryptKeyTest, NullSecretsReadAsEmptyTexts) {
  inDB([](Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO ContactPQKey (contact_name, self_version, contact_version, "
                                        "pq_key_version) VALUES('bob', 1, 1, 2)")));
    PQEncryptKey key = agreement(QStringLiteral("old"), QStringLiteral("old"), 0, 0);
    key.getContactPQKeyWithContactName(QStringLiteral("bob"), 2, db);
    EXPECT_TRUE(key.ecdhSecret.isEmpty());
    EXPECT_FALSE(key.ecdhSecret.isNull());
    EXPECT_TRUE(key.kemSecret.isEmpty());
    EXPECT_EQ(key.selfVersion, 1);
  });
}

TEST_F(PQEncryptKeyTest, UnwritableRecordsAddNoRow) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  inDB([&](Connection& db) {
    agreement(kEcdh, kKem, kMax, 1).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    agreement(kEcdh, kKem, kMin, -1).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    agreement(kEcdh, kKem, 1, 1).insertContactPQKeyWithContact(contactNamed(QString()), db);
    agreement(kEcdh, kKem, 1, 1).insertContactPQKeyWithContact(contactNamed(QStringLiteral("")), db);
    EXPECT_TRUE(rows(db).isEmpty());
    // The largest sum that fits is still written.
    agreement(kEcdh, kKem, kMax - 1, 1).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    PQEncryptKey key;
    key.getContactPQKeyWithContactName(QStringLiteral("bob"), kMax, db);
    EXPECT_EQ(key.selfVersion, kMax - 1);
  });
}

TEST_F(PQEncryptKeyTest, SecretsNeverReachALogLineOrStandardOutput) {
  recordtest::LogCapture log;
  testing::internal::CaptureStdout();
  inDB([](Connection& db) {
    agreement(kEcdh, kKem, 3, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")), db);
    PQEncryptKey key;
    key.getContactPQKeyWithContactName(QStringLiteral("bob"), 5, db);
    PQEncryptKey::deleteContactPQKeyWithContactName(QStringLiteral("bob"), db);
  });
  const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
  const QString logged = log.lines().join(QLatin1Char('\n'));
  // The write announces whom and which version in the log, nothing more, and nothing beside it.
  EXPECT_TRUE(logged.contains(QStringLiteral("contact_name: bob pq_key_version: 5"))) << logged.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("bob"))) << out.toStdString();
  for (const QString& secret : {kEcdh, kKem}) {
    EXPECT_FALSE(out.contains(secret));
    EXPECT_FALSE(logged.contains(secret));
  }
}

class PQEncryptKeySignedInTest : public recordtest::SignedInTest {};

TEST_F(PQEncryptKeySignedInTest, QueueFormsActOnTheLoggedInAccountsDatabase) {
  agreement(kEcdh, kKem, 3, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")));
  agreement(kEcdh, kKem, 4, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("carol")));
  inDB([](Connection& db) { EXPECT_EQ(rows(db).size(), 2); });

  PQEncryptKey key;
  key.getContactPQKeyWithContactName(QStringLiteral("bob"), 5);
  EXPECT_EQ(key.ecdhSecret, kEcdh);
  EXPECT_EQ(key.kemSecret, kKem);
  EXPECT_EQ(key.selfVersion, 3);

  PQEncryptKey::deleteContactPQKeyWithContactName(QStringLiteral("bob"));
  PQEncryptKey gone;
  gone.getContactPQKeyWithContactName(QStringLiteral("bob"), 5);
  expectEmpty(gone);
  PQEncryptKey carol;
  carol.getContactPQKeyWithContactName(QStringLiteral("carol"), 6);
  EXPECT_EQ(carol.selfVersion, 4);
}

TEST_F(PQEncryptKeySignedInTest, WithoutALoggedInAccountNothingHappens) {
  agreement(kEcdh, kKem, 3, 2).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")));
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  DataBaseManager::instance().resetForTesting();

  agreement(kEcdh, kKem, 1, 1).insertContactPQKeyWithContact(contactNamed(QStringLiteral("bob")));
  PQEncryptKey::deleteContactPQKeyWithContactName(QStringLiteral("bob"));
  PQEncryptKey key = agreement(QStringLiteral("e"), QStringLiteral("k"), 7, 8);
  key.getContactPQKeyWithContactName(QStringLiteral("bob"), 5);
  EXPECT_EQ(key.ecdhSecret, QStringLiteral("e"));
  EXPECT_EQ(key.selfVersion, 7);

  // The account's rows are untouched once it is signed in again.
  LoginManager::instance().setLoginAccountName(accountName);
  inDB([](Connection& db) {
    const QList<Row> all = rows(db);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].combined, 5);
  });
}
