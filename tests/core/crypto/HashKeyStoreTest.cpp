// The message key record on a real keyed account database.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "platform/NetworkClock.h"

using database::Connection;

namespace {

const QString kKeyA = QString(64, QLatin1Char('a'));
const QString kKeyB = QString(64, QLatin1Char('b'));

qint64 addContact(Connection& db, const QString& name) {
  EXPECT_TRUE(
      db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name) VALUES (?, ?)"), {name, name}));
  return db.lastInsertRowId();
}

int rows(Connection& db, const QString& sql, const QVariantList& args = {}) {
  auto rs = db.executeQuery(sql, args);
  int n = 0;
  while (rs.next()) ++n;
  rs.close();
  return n;
}

// Makes every insert of the given key text fail, as a full disk or a constraint would.
void failInsertsOf(Connection& db, const QString& table, const QString& key) {
  ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.key = '%2' "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(table, key)));
}

}  // namespace

class KeyStoreTest : public recordtest::SignedInTest {};

TEST_F(KeyStoreTest, StoringReplacesOnlyTheSameRoleIdAndOwner) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 1, 100, 5, 1000.0, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 100, 5, 1000.0, &db));  // other role
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 1, 100, 6, 1000.0, &db));  // other contact
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyB, 1, 100, 5, std::nullopt, &db));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM ContactKey")), 3);
    auto stored = HashKey::getHashKeyFromKeyTableByType(1, 100, 5, &db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, kKeyB);
    EXPECT_FALSE(stored->createDate);
    EXPECT_EQ(stored->contactId, 5);
    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 100, 6, &db), nullptr);

    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyA, 9, 3, 42, 1000.0, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyB, 9, 3, 42, 1000.0, &db));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM GroupKey")), 1);
    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(9, 3, 42, &db)->key, kKeyB);
  });
  // The forms without a handle reach the same rows.
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(1, 100, 5, nullptr)->key, kKeyB);
  EXPECT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 1, 100, 5, std::nullopt, nullptr));
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(1, 100, 5, nullptr)->key, kKeyA);
}

TEST_F(KeyStoreTest, AFailedInsertLeavesTheOldKeyInPlace) {
  const QString bad = QString(64, QLatin1Char('f'));
  recordtest::LogCapture log;
  inDB([&](Connection& db) {
    failInsertsOf(db, QStringLiteral("ContactKey"), bad);
    failInsertsOf(db, QStringLiteral("GroupKey"), bad);
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 7, 5, 1000.0, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyA, 9, 7, 42, 1000.0, &db));
    ASSERT_TRUE(HashKey::setSafeboxHashKey(kKeyA, 8, 1000.0, db));

    EXPECT_FALSE(HashKey::setHashKeyToKeyTable(bad, 2, 7, 5, 2000.0, &db));
    EXPECT_FALSE(HashKey::setHashKeyToKeyTableGroup(bad, 9, 7, 42, 2000.0, &db));
    EXPECT_FALSE(HashKey::setSafeboxHashKey(bad, 9, 2000.0, db));

    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 7, 5, &db)->key, kKeyA);
    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(9, 7, 42, &db)->key, kKeyA);
    auto safebox = HashKey::getSafeboxHashKeyWithDataBase(db);
    ASSERT_TRUE(safebox);
    EXPECT_EQ(safebox->key, kKeyA);
    EXPECT_EQ(safebox->hashId, 8);

    // Inside a transaction the caller already holds, a failure undoes only the replacement.
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyB, 2, 8, 5, 1000.0, &db));
    EXPECT_FALSE(HashKey::setHashKeyToKeyTable(bad, 2, 7, 5, 1000.0, &db));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 7, 5, &db)->key, kKeyA);
    EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 8, 5, &db)->key, kKeyB);
  });
  EXPECT_TRUE(log.contains(QStringLiteral("setSafeboxHashKey:keyID:createDate:dataBase: -- fail")));
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(kKeyA) || line.contains(bad) || line.contains(kKeyB)) << line.toStdString();
  }
}

TEST_F(KeyStoreTest, SafeboxReplaceRemovesEveryRowOfTheSafeboxWhateverItsRole) {
  inDB([&](Connection& db) {
    EXPECT_EQ(HashKey::getSafeboxHashKeyWithDataBase(db), nullptr);
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 1, 1, -1, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 2, -1, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 2, 5, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setSafeboxHashKey(kKeyB, 77, 1234.0, db));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM ContactKey WHERE contact_id = -1")), 1);
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM ContactKey")), 2);
    auto safebox = HashKey::getSafeboxHashKeyWithDataBase(db);
    ASSERT_TRUE(safebox);
    EXPECT_EQ(safebox->hashType, 3);
    EXPECT_EQ(safebox->contactId, -1);
    EXPECT_EQ(safebox->key, kKeyB);
    EXPECT_EQ(safebox->createDate, 1234.0);
  });
}

TEST_F(KeyStoreTest, GroupKeyExistsOnlyWithANonEmptyKey) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(QStringLiteral(""), 9, 4, 42, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyA, 9, 5, 43, std::nullopt, &db));
    EXPECT_FALSE(HashKey::checkHashKeyIsExit(4, 42, &db));
    EXPECT_FALSE(HashKey::checkHashKeyIsExit(5, 42, &db));
    EXPECT_TRUE(HashKey::checkHashKeyIsExit(5, 43, &db));
  });
  EXPECT_TRUE(HashKey::checkHashKeyIsExit(5, 43, nullptr));
}

TEST_F(KeyStoreTest, ExpiryIsSixtyDaysToTheSecond) {
  const double now = 1'800'000'000.0;
  struct Case {
    std::optional<double> created;
    bool expired;
  } cases[] = {{std::nullopt, false}, {now, false}, {now - 5184000, false}, {now - 5184001, true}};
  for (const auto& c : cases) {
    HashKey key;
    key.createDate = c.created;
    EXPECT_EQ(key.isExpireAt(now), c.expired) << (c.created ? *c.created : -1);
  }
}

TEST_F(KeyStoreTest, ListLeavesOutExpiredKeysContactsFirst) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  inDB([&](Connection& db) {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyA, 9, 1, 42, now, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 1, 5, now - 5184000 + 60, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyA, 2, 2, 5, now - 5184000 - 60, &db));  // expired
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(kKeyB, 1, 3, 6, std::nullopt, &db));
  });
  const auto list = HashKey::listHaskKey();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->hashId, 1);
  EXPECT_EQ(list[0]->contactId, 5);
  EXPECT_EQ(list[1]->hashId, 3);
  EXPECT_EQ(list[2]->groupID, 42);
  EXPECT_FALSE(list[2]->contactId);
  EXPECT_EQ(HashKey::allConvertToDictionary().size(), 3);
}

TEST_F(KeyStoreTest, DictionaryFormNamesTheContactAndMapsItToTheLocalRow) {
  qint64 alice = 0;
  inDB([&](Connection& db) {
    addContact(db, QStringLiteral("bob"));
    alice = addContact(db, QStringLiteral("alice"));
  });
  HashKey key;
  key.dbID = 9;
  key.hashType = 2;
  key.hashId = 555;
  key.key = kKeyA;
  key.sendCount = 3;
  key.createDate = 1700000000.5;
  key.contactId = alice;
  QVariantMap dict = key.toDictionary();
  EXPECT_EQ(dict.value(QStringLiteral("account_name")).toString(), QStringLiteral("alice"));
  EXPECT_EQ(dict.value(QStringLiteral("create_date")).toString(), QStringLiteral("1700000000500"));
  EXPECT_FALSE(dict.contains(QStringLiteral("group_id")));

  const QVariantMap templated = key.toDictionaryWithTemplate(
      {{QStringLiteral("key"), QStringLiteral("hidden")}, {QStringLiteral("hash_id"), QVariant()}});
  EXPECT_EQ(templated.value(QStringLiteral("key")).toString(), QStringLiteral("hidden"));
  EXPECT_EQ(templated.value(QStringLiteral("hash_id")).toLongLong(), 555);

  // Made on another database where alice had another local id.
  dict.insert(QStringLiteral("contact_id"), alice + 100);
  HashKey back;
  ASSERT_TRUE(back.initWithDictionary(dict));
  EXPECT_EQ(back.contactId, alice);
  EXPECT_EQ(back.key, kKeyA);
  EXPECT_EQ(back.createDate, 1700000000.0);  // whole seconds
  EXPECT_EQ(back.sendCount, 3);

  dict.insert(QStringLiteral("account_name"), QStringLiteral("nobody"));
  HashKey unknown;
  unknown.initWithDictionary(dict);
  EXPECT_EQ(unknown.contactId, alice + 100);

  HashKey group;
  group.initWithDictionary({{QStringLiteral("group_id"), 42}, {QStringLiteral("contact_id"), 5}});
  EXPECT_EQ(group.groupID, 42);
  EXPECT_FALSE(group.contactId);
}

TEST_F(KeyStoreTest, CreateUpdateAndDeleteWorkOnTheRecordsTable) {
  auto fresh = HashKey::createRandomAESHashKey();
  EXPECT_EQ(fresh->hashType, 1);
  EXPECT_EQ(fresh->sendCount, 0);
  EXPECT_EQ(fresh->key.size(), 64);
  EXPECT_TRUE(fresh->createDate);
  EXPECT_FALSE(fresh->dbID || fresh->contactId || fresh->groupID);
  EXPECT_NE(fresh->key, HashKey::createRandomAESHashKey()->key);
  fresh->contactId = 5;
  ASSERT_TRUE(fresh->create());

  auto stored = HashKey::getHashKeyFromKeyTableByType(1, *fresh->hashId, 5, nullptr);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->key, fresh->key);
  stored->sendCount = *stored->sendCount + 1;
  EXPECT_TRUE(stored->updateSendCount());
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(1, *fresh->hashId, 5, nullptr)->sendCount, 1);

  inDB([&](Connection& db) { ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(kKeyA, 9, 1, 42, std::nullopt, &db)); });
  auto group = HashKey::getHashKeyFromKeyTableByTypeGroup(9, 1, 42, nullptr);
  group->sendCount = 4;
  EXPECT_TRUE(group->updateSendCount());
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(9, 1, 42, nullptr)->sendCount, 4);
  EXPECT_TRUE(group->deleteRecord());
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(9, 1, 42, nullptr), nullptr);
  EXPECT_TRUE(HashKey::getHashKeyFromKeyTableByType(1, *fresh->hashId, 5, nullptr));
  EXPECT_TRUE(stored->deleteRecord());
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(1, *fresh->hashId, 5, nullptr), nullptr);

  recordtest::LogCapture log;
  HashKey orphan;
  orphan.dbID = 1;
  EXPECT_FALSE(orphan.updateSendCount());
  EXPECT_FALSE(orphan.deleteRecord());
  EXPECT_TRUE(log.contains(QStringLiteral("hashkey update error no group and contact id")));
  EXPECT_TRUE(log.contains(QStringLiteral("hashkey delete error no group and contact id")));
}

TEST_F(KeyStoreTest, CreateModelsGoesOnPastAFailedInsert) {
  const QString bad = QString(64, QLatin1Char('f'));
  inDB([&](Connection& db) { failInsertsOf(db, QStringLiteral("ContactKey"), bad); });
  auto make = [](const QString& key, std::optional<qint64> contact, std::optional<qint64> group) {
    auto r = std::make_shared<HashKey>();
    r->hashType = group ? 9 : 2;
    r->hashId = 1;
    r->key = key;
    r->contactId = contact;
    r->groupID = group;
    return r;
  };
  recordtest::LogCapture log;
  HashKey::createModels({make(bad, 5, std::nullopt), make(kKeyA, 6, std::nullopt), make(kKeyB, 6, 42)});
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create ContactKey fail -- 5")));
  EXPECT_TRUE(HashKey::getHashKeyFromKeyTableByType(2, 1, 6, nullptr));
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByTypeGroup(9, 1, 42, nullptr)->key, kKeyB);
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 1, 5, nullptr), nullptr);
}
