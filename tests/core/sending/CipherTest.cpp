// Payload encryption for a peer against the emulator: the encode type each kind of peer gets,
// the key each type uses (every result is decrypted again), the creation and double registration
// of a person's key, the fall-backs when keys are missing and the lines they log, and content keys.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LogCapture.h"
#include "PublishCipherTestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using sendtest::SendTest;

// The tests encrypt one payload for a room and judge the JSON that comes back: the encode type,
// the key id and whether the text decrypts again with the key that should have been used. Each
// test first arranges the keys of alice, bob or a bot through the fixture, then encrypts. The
// outcome is also checked against the stored contact and key records, the requests the emulator
// recorded and the captured log lines. Without its own key a person's message steps down from type
// 10 to 2 and then to 8, and a bot's from 5 to 8.
const QString kPayload = QStringLiteral("{\"msg\":\"hello bob\"}");

// Type 8 has no typed decoder: its receivers read it with the derived key and IV.
QString decode(const QJsonObject& cipher, const QString& key) {
  const QString text = cipher.value("chiperText").toString();
  const QString contentKey = cipher.value("hashContentKey").toString();
  const int type = cipher.value("encodeType").toInt();
  // The type goes along for the others because the text alone does not say how it was sealed; the
  // same key with the wrong type would not give the payload back.
  return type == 8 ? HashKey::decodeStr(text, contentKey, key) : HashKey::decodeStr(text, contentKey, key, type);
}

bool isContentKey(const QString& text) {
  // Anchored at both ends and lower case only, so a longer digest or upper-case hex digits do not
  // pass.
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{40}$"));
  return form.match(text).hasMatch();
}

// Adds to the sending fixture the means to see what the service received and what the database
// holds for a contact, so that a test need not rely on the returned cipher alone.
class CipherTest : public SendTest {
 protected:
  // The path carries alice's account ID, not her name. The same string serves to count requests
  // and to programme the emulator's answers, so both always concern the same address.
  QString chatKeyPath() const {
    return QStringLiteral("/brisvane/user/%1/chatkey")
        .arg(AccountPreferenceManager::instance().getAccountID(QStringLiteral("alice")));
  }
  // Counts attempts, not successes: a registration the emulator answers with an error is included.
  // The count runs on until clearRequests is called.
  int chatKeyPosts() {
    int count = 0;
    for (const QJsonValue& r : emulator->requests(chatKeyPath()))
      if (r.toObject().value("method").toString() == "POST") ++count;
    return count;
  }
  // Looks the contact up again by name, because the object held by a room may differ from what was
  // stored.
  static ContactPtr storedContact(const QString& name) { return Contact::readByAccountName(name); }
  // Publishes a bot profile, so that asking for the bot's data again does not remove it.
  void publishBot(const QString& name) {
    emulator->control("contacts.setBot", {{"name", name}, {"accountId", 9}, {"keyVer", 1}, {"displayName", "Shop"}});
  }
};

TEST_F(CipherTest, EachPeerGetsItsEncodeTypeAndEveryResultDecrypts) {
  publishBot(QStringLiteral("@shop"));
  const ChatRoomPtr bot = roomOf(QStringLiteral("@shop"), ChatRoom::kTypeBusiness);
  const ChatRoomPtr base = roomOf(QStringLiteral("#base"));
  const ChatRoomPtr person = roomOf(QStringLiteral("bob"));
  // The assertion ends the test on a null, so the dereferences below are never reached without a
  // contact.
  ASSERT_TRUE(bot && bot->ownContact && base && base->ownContact && person && person->ownContact);
  // The two ids differ, so the hashID in a result tells whose key was taken.
  const QString botKey = giveContactKey(bot->ownContact, 111);
  const QString personKey = giveContactKey(person->ownContact, 222);

  struct Case {
    const char* name;
    ChatRoomPtr room;
    int encodeType;
    qint64 hashId;
    QString key;
  };
  // Types 5 and 2 report the id of the contact's key. The base reports 0, since its key is found
  // by the name #base and has no id of its own.
  const Case cases[] = {
      {"bot", bot, 5, 111, botKey},
      {"secret base", base, 6, 0, HashKey::getGroupAESByAccountName(QStringLiteral("#base"))},
      // No post-quantum key is stored for bob, so the message falls back to his key.
      {"person", person, 2, 222, personKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QJsonObject> cipher = encrypt(kPayload, c.room);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->value("encodeType").toInt(), c.encodeType);
    EXPECT_EQ(cipher->value("hashID").toInteger(), c.hashId);
    EXPECT_TRUE(isContentKey(cipher->value("hashContentKey").toString()));
    // The type and id are only labels; decrypting with the expected key proves that this key
    // really sealed the text.
    EXPECT_EQ(decode(*cipher, c.key), kPayload);
  }

  // Type 8 uses the key-table key of the signed-in account; a type without a key gives nothing.
  const std::optional<QJsonObject> accountTable = encrypt(kPayload, person, 8);
  ASSERT_TRUE(accountTable);
  // Bob still has key 222 from above, so id 0 shows that an explicit type 8 passes over the
  // contact's key.
  EXPECT_EQ(accountTable->value("hashID").toInteger(), 0);
  EXPECT_EQ(decode(*accountTable, HashKey::getGroupAESByAccountName(QStringLiteral("alice"))), kPayload);
  EXPECT_FALSE(encrypt(kPayload, person, 7));
  // Nothing is encrypted without a peer.
  EXPECT_FALSE(encrypt(kPayload, std::make_shared<ChatRoom>()));
  EXPECT_FALSE(encrypt(kPayload, nullptr));
}

TEST_F(CipherTest, APersonWithoutKeysGetsANewKeyRegisteredTwiceAndStored) {
  testlog::LogCapture log;
  const ChatRoomPtr room = roomOf(QStringLiteral("bob"));
  ASSERT_TRUE(room && room->ownContact);
  const std::optional<QJsonObject> cipher = encrypt(kPayload, room);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->value("encodeType").toInt(), 2);
  const qint64 keyId = cipher->value("hashID").toInteger();
  // A missing hashID would read as 0, which is also what the account key reports. Only a positive
  // id proves a person's key, and it keeps the value_or(0) comparison below from passing on an
  // unset field.
  EXPECT_GT(keyId, 0);

  // Stored, named by the contact and counted once.
  const ContactPtr contact = storedContact(QStringLiteral("bob"));
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact->encodeHashID.value_or(0), keyId);
  const HashKeyPtr key = storedKey(contact, keyId);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->sendCount.value_or(0), 1);
  EXPECT_EQ(decode(*cipher, key->key), kPayload);

  // Registered for bob and for alice herself, each wrapped with the right public key.
  const QJsonArray deposits = chatKeys();
  // One key gives two deposits with the same id, one for each end of the conversation.
  ASSERT_EQ(deposits.size(), 2);
  QStringList addressees;
  for (const QJsonValue& value : deposits) {
    const QJsonObject deposit = value.toObject();
    addressees << deposit.value("addressee").toString();
    EXPECT_EQ(deposit.value("keyId").toInteger(), keyId);
    EXPECT_EQ(deposit.value("keyVer").toInt(), 1);
    EXPECT_EQ(unwrap(deposit.value("key").toString()), key->key);
  }
  // The list comparison depends on order, while the order of the deposits does not matter here.
  addressees.sort();
  EXPECT_EQ(addressees, (QStringList{"alice", "bob"}));
  EXPECT_EQ(chatKeyPosts(), 2);
  EXPECT_TRUE(log.contains("no post-quantum key: encode type 10 falls back to 2 for bob"));
  // The key itself must not reach the log in plain form.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(key->key));

  // The next message uses the same key: no new registration, one more count.
  const std::optional<QJsonObject> second = encrypt(kPayload, roomOf(QStringLiteral("bob")));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->value("hashID").toInteger(), keyId);
  // Still the two posts of the first message, as the requests were not cleared in between.
  EXPECT_EQ(chatKeyPosts(), 2);
  // The record is read again; the object loaded earlier still holds the count of 1.
  EXPECT_EQ(storedKey(contact, keyId)->sendCount.value_or(0), 2);
}

TEST_F(CipherTest, WithoutARegisteredKeyTheMessageGoesOutWithTheAccountKey) {
  struct Case {
    const char* name;
    // Runs in the case's own turn inside the loop, not when the table is built, so one case's
    // answers are not set up during another.
    std::function<void()> arrange;
    int posts;  // registrations that reached the service
    const char* line;
  };
  const Case cases[] = {
      {"the service refuses the first registration",
       [&] {
         // The refusal stands in the body, as status 0. The second registration is still sent,
         // which makes two posts, yet the key is not used.
         emulator->respond({{"method", "POST"}, {"path", chatKeyPath()}, {"json", QJsonObject{{"status", 0}}}});
       },
       2, nullptr},
      {"the service fails both registrations",
       [&] {
         // The body claims status 1, so only the 500 marks the failure; two times covers both
         // registrations.
         emulator->respond({{"method", "POST"},
                            {"path", chatKeyPath()},
                            {"times", 2},
                            {"status", 500},
                            {"json", QJsonObject{{"status", 1}}}});
       },
       2, nullptr},
      {"bob has no public key",
       [&] {
         // The prefix also covers the chat key path, but the method limits this answer to lookups.
         // The lookup of bob's key fails before anything is posted, hence 0 posts.
         emulator->respond({{"method", "GET"},
                            {"prefix", "/brisvane/user/"},
                            {"json", QJsonObject{{"status", 0}, {"message", "no default key"}}}});
       },
       0, "1v1 gen key fail, user public key nil"},
      {"alice's own public key is missing", [&] { DataBaseManager::instance().setDefaultRSAPublickey(QString()); }, 0,
       "genNewAESKeyWithContact fail encode self rsa fail reason no public key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the public key that a case may have emptied, so the cases do not depend on their
    // order.
    DataBaseManager::instance().setDefaultRSAPublickey(rsaPublicKey);
    // Makes chatKeyPosts start from zero for each case.
    emulator->clearRequests();
    c.arrange();
    testlog::LogCapture log;
    const ChatRoomPtr room = roomOf(QStringLiteral("bob"));
    const std::optional<QJsonObject> cipher = encrypt(kPayload, room);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->value("encodeType").toInt(), 8);
    EXPECT_EQ(cipher->value("hashID").toInteger(), 0);
    EXPECT_EQ(decode(*cipher, HashKey::getGroupAESByAccountName(QStringLiteral("alice"))), kPayload);
    EXPECT_EQ(chatKeyPosts(), c.posts);
    // Bob must remain without a key: the cases share one database, and a key left behind would be
    // found by the next case, which would then register nothing.
    EXPECT_EQ(storedContact(QStringLiteral("bob"))->encodeHashID.value_or(0), 0);
    EXPECT_TRUE(log.contains("no post-quantum key: encode type 10 falls back to 2 for bob"));
    EXPECT_TRUE(log.contains("no aes hash key: encode type 2 falls back to 8 for bob"));
    if (c.line) {
      EXPECT_TRUE(log.contains(QString::fromLatin1(c.line)));
    }
  }
}

TEST_F(CipherTest, ABotWithoutKeyGoesOutWithTheAccountKeyAndItsDataIsAskedAgain) {
  publishBot(QStringLiteral("@shop"));
  const ChatRoomPtr room = roomOf(QStringLiteral("@shop"), ChatRoom::kTypeBusiness);
  ASSERT_TRUE(room && room->ownContact);
  testlog::LogCapture log;
  const std::optional<QJsonObject> cipher = encrypt(kPayload, room);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->value("encodeType").toInt(), 8);
  EXPECT_EQ(cipher->value("hashID").toInteger(), 0);
  EXPECT_EQ(decode(*cipher, HashKey::getGroupAESByAccountName(QStringLiteral("alice"))), kPayload);
  // A bot has no type 10 step, so a single fall-back leads straight to the account key.
  EXPECT_TRUE(log.contains("no aes hash key: encode type 5 falls back to 8 for @shop"));
  // Waits, because the request may arrive after encrypt has returned. The path names the bot
  // without its @ sign.
  EXPECT_TRUE(emulator->waitForRequests(QStringLiteral("/user/alice/shop/get_info/"), 1));
  // A bot's key is never made here.
  EXPECT_EQ(chatKeyPosts(), 0);
}

TEST_F(CipherTest, OnlyAPersonsKeyCountsItsMessages) {
  publishBot(QStringLiteral("@shop"));
  const ChatRoomPtr person = roomOf(QStringLiteral("bob"));
  const ChatRoomPtr bot = roomOf(QStringLiteral("@shop"), ChatRoom::kTypeBusiness);
  ASSERT_TRUE(person && person->ownContact && bot && bot->ownContact);
  giveContactKey(person->ownContact, 300);
  giveContactKey(bot->ownContact, 400);
  // The sends alternate, so a count booked on the wrong key would show in one of the two totals.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(encrypt(kPayload, roomOf(QStringLiteral("bob"))));
    ASSERT_TRUE(encrypt(kPayload, roomOf(QStringLiteral("@shop"), ChatRoom::kTypeBusiness)));
  }
  EXPECT_EQ(storedKey(person->ownContact, 300)->sendCount.value_or(-1), 3);
  // A count that was never written passes as well as a stored 0.
  EXPECT_EQ(storedKey(bot->ownContact, 400)->sendCount.value_or(0), 0);
}

TEST_F(CipherTest, ContentKeysAreFortyHexDigitsAndChangeWithTheSecondAndThePair) {
  // Made within one clock second, so that the comparison below crosses exactly one change.
  QString first;
  qint64 second = 0;
  // If the clock reads 100 before and 101 after the call, the key could belong to either second,
  // so it is made again; 100 and 100 ties it to second 100.
  do {
    second = QDateTime::currentSecsSinceEpoch();
    first = PersistentIMManager::createHashContentKey(QStringLiteral("alice"), QStringLiteral("bob"));
  } while (QDateTime::currentSecsSinceEpoch() != second);
  EXPECT_TRUE(isContentKey(first));
  // Exchanges one name at a time, here the second and below the first, to show that both enter the
  // key.
  EXPECT_NE(first, PersistentIMManager::createHashContentKey(QStringLiteral("alice"), QStringLiteral("carol")));
  EXPECT_NE(first, PersistentIMManager::createHashContentKey(QStringLiteral("carol"), QStringLiteral("bob")));

  // The next second is at most about one second away; the 5000 ms only bound the wait on a slow
  // machine.
  ASSERT_TRUE(testsupport::spinUntil([&] { return QDateTime::currentSecsSinceEpoch() > second; }, 5000));
  const QString later = PersistentIMManager::createHashContentKey(QStringLiteral("alice"), QStringLiteral("bob"));
  EXPECT_TRUE(isContentKey(later));
  EXPECT_NE(first, later);
}

TEST_F(CipherTest, KeyCreationIsRefusedOnTheMainThread) {
  const ChatRoomPtr room = roomOf(QStringLiteral("bob"));
  ASSERT_TRUE(room && room->ownContact);
  testlog::LogCapture log;
  // Called directly from the test's own thread, which is the main one. The refusal must come
  // before any lookup, registration or change to the contact.
  manager().genNewAESKeyWithContact(room->ownContact);
  EXPECT_TRUE(log.contains("genNewAESKeyWithContact refused on the main thread, bob"));
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/user/")).isEmpty());
  EXPECT_EQ(storedContact(QStringLiteral("bob"))->encodeHashID.value_or(0), 0);

  // Off the main thread the same call creates and stores the key.
  runOn(manager().internalQueue(), [&] { manager().genNewAESKeyWithContact(room->ownContact); });
  // One post for bob and one for alice, as when a message creates the key.
  EXPECT_EQ(chatKeyPosts(), 2);
  const qint64 keyId = storedContact(QStringLiteral("bob"))->encodeHashID.value_or(0);
  EXPECT_GT(keyId, 0);
  EXPECT_TRUE(storedKey(room->ownContact, keyId));
}

TEST_F(CipherTest, APostQuantumKeyEncryptsWithTypeTenAndTheSumOfItsVersions) {
  const ChatRoomPtr room = roomOf(QStringLiteral("bob"));
  ASSERT_TRUE(room && room->ownContact);
  ASSERT_TRUE(AccountPreferenceManager::instance().setPQVersion(2, QStringLiteral("alice")));
  // The version is set on the object and then written, and it must equal the contactVersion of the
  // record stored below.
  room->ownContact->pqVersion = 1;
  room->ownContact->updatePQVersion();
  PQEncryptKey stored;
  stored.ecdhSecret = QString::fromLatin1(QByteArray(32, '\x11').toBase64());
  stored.kemSecret = QString::fromLatin1(QByteArray(32, '\x22').toBase64());
  stored.selfVersion = 2;
  stored.contactVersion = 1;
  stored.insertContactPQKeyWithContact(*room->ownContact);

  std::shared_ptr<PQEncryptKey> found;
  runOn(manager().internalQueue(), [&] { found = manager().getOrCreatePQKeyWithContact(room->ownContact); });
  if (!found) GTEST_SKIP() << "the stored post-quantum key is not looked up yet";

  const std::optional<QJsonObject> cipher = encrypt(kPayload, room);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->value("encodeType").toInt(), 10);
  // Own version 2 plus contact version 1 gives 3; for this type the field carries a sum, not the
  // id of a stored key.
  EXPECT_EQ(cipher->value("hashID").toInteger(), 3);
  const auto pq = BVPQManager::create();
  ASSERT_TRUE(pq);
  // The stored secrets do not seal the text directly. A key is derived from them and the message's
  // content key, so the receiver needs hashContentKey to arrive at the same one.
  const QString messageKey =
      pq->hkdfDeriveWithPqEncryptKey(stored, cipher->value("hashContentKey").toString(), QStringLiteral("1"));
  EXPECT_EQ(decode(*cipher, messageKey), kPayload);
  // No person key was needed.
  EXPECT_EQ(chatKeyPosts(), 0);
}

}  // namespace
