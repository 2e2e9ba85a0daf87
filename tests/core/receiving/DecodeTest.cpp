// Decoding of stored received rows by cipher code, with payloads sealed by the real cipher: the
// key each code names, what becomes of a row that cannot be decrypted, the marking and its
// notification, the group keys, and the key fetches a missing key starts (against the emulator).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QTime>

#include "DecodeTestSupport.h"
#include "KeyExchangeTestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/database/records/AskKey.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/groups/GroupInfo.h"

namespace {

using database::Connection;
using decodetest::LocalDecodeTest;
using decodetest::newSn;
using decodetest::Rows;
using decodetest::ServiceDecodeTest;
using decodetest::textPayload;

// Noon of the day that many calendar days ago, so the count of calendar days is exact.
double daysAgo(int days) {
  // Run at 09:00, daysAgo(60) is only 59 days and 21 hours back, yet sixty dates back. Tests at
  // the limit depend on the dates and not on the hours.
  return static_cast<double>(QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0)).toSecsSinceEpoch());
}

// The random key is hex text, while the secrets are kept as base64 of the raw bytes. A key of 64
// hex digits becomes 32 bytes and so 44 base64 characters.
QString randomSecret() {
  return QString::fromLatin1(QByteArray::fromHex(HashKey::createRandomAESKeyString().toLatin1()).toBase64());
}

// Must match the servicer's own flag text character for character, or hasGetKeyFlag would answer
// false for a fetch that did start. For sender bob, key 21, owner bob and sn s it gives
// target_bob_keyID_21_keyOwner_bob_echo_s.
QString noKeyId(const QString& sender, qint64 keyId, const QString& owner, const QString& sn) {
  return QStringLiteral("target_%1_keyID_%2_keyOwner_%3_echo_%4").arg(sender).arg(keyId).arg(owner, sn);
}
// The extra pq_ keeps a post-quantum key apart from an ordinary key that has the same number,
// sender and owner.
QString noPQKeyId(const QString& sender, qint64 keyId, const QString& owner, const QString& sn) {
  return QStringLiteral("target_%1_pq_keyID_%2_keyOwner_%3_echo_%4").arg(sender).arg(keyId).arg(owner, sn);
}

// The message key of code 10 from stored secrets.
QString pqMessageKey(const PQEncryptKey& key, const QString& hck) {
  // The content key goes into the derivation, so two messages under the same stored secrets get
  // different message keys. Without a manager the test is marked as failed and a null key comes
  // back, so the helper itself does not crash.
  auto manager = BVPQManager::create();
  EXPECT_TRUE(manager);
  return manager ? manager->hkdfDeriveWithPqEncryptKey(key, hck, QStringLiteral("1")) : QString();
}

// The version is the sum of the two sides' versions: secrets stored with selfVersion 3 and
// contactVersion 4 are found under 7, and rows name them by that number as their key id.
PQEncryptKey storedPQKey(const QString& contactName, qint64 version) {
  PQEncryptKey key;
  key.getContactPQKeyWithContactName(contactName, version);
  return key;
}

class DecodeTest : public LocalDecodeTest {
 protected:
  // A ContactKey key, and the same sealing a payload under it.
  struct Sealed {
    QString hck;
    QString cipher;
  };
  // Makes a new content key on each call and returns it with the cipher text. The row has to be
  // stored with this same hck, since the payload cannot be opened with another one.
  static Sealed seal(const QString& payload, const QString& key, int code) {
    const QString hck = decodetest::contentKey();
    return {hck, HashKey::encodeStr(payload, key, hck, code)};
  }
  QString account() const { return accountName; }
  QString peer() const { return rows.peer(); }
};

// ---- what each code decrypts with ----

TEST_F(DecodeTest, EveryAcceptedCodeDecryptsWithTheKeyItNames) {
  const QString peerKey = HashKey::createRandomAESKeyString();
  const QString ownKey = HashKey::createRandomAESKeyString();
  const QString botKey = HashKey::createRandomAESKeyString();
  // The role decides which key is found. A row from the peer is opened with the decode key and one
  // from another device of the account with the encode key. A service account's row is opened with
  // an encode key as well, although the peer sent it.
  rows.storeKey(HashKey::kRoleDecode, 11, peerKey);
  rows.storeKey(HashKey::kRoleEncode, 12, ownKey);
  rows.storeKey(HashKey::kRoleEncode, 13, botKey);
  PQEncryptKey pq;
  pq.ecdhSecret = randomSecret();
  pq.kemSecret = randomSecret();
  pq.selfVersion = 3;
  pq.contactVersion = 4;
  pq.insertContactPQKeyWithContact(*rows.contact());

  struct Case {
    const char* name;
    qint64 code;
    QString sender;
    std::optional<qint64> keyId;
    QString hck;
    QString cipher;
  };
  std::vector<Case> cases;
  // The name serves as trace label and as message text, so the loop can tell from the decoded text
  // that the right payload came out. The ASSERT ends this lambda and not the test, but still marks
  // it as failed.
  auto sealed = [&](const char* name, qint64 code, const QString& sender, std::optional<qint64> keyId,
                    const QString& key, int cipherCode) {
    const QString message = QString::fromLatin1(name);
    const Sealed s = seal(textPayload(message), key, cipherCode);
    ASSERT_FALSE(s.cipher.isEmpty()) << name;
    cases.push_back({name, code, sender, keyId, s.hck, s.cipher});
  };
  sealed("2 by the peer", 2, peer(), 11, peerKey, 2);
  sealed("2 by another device of the account", 2, account(), 12, ownKey, 2);
  sealed("5 of a service account", 5, peer(), 13, botKey, 5);
  // Code 6 takes the key of the receiving account: the account's for a row from the peer, the
  // peer's for a row the account sent from another device. Code 8 takes the sender's.
  sealed("6 by the peer", 6, peer(), std::nullopt, HashKey::getGroupAESByAccountName(account()), 6);
  sealed("6 by another device of the account", 6, account(), std::nullopt, HashKey::getGroupAESByAccountName(peer()),
         6);
  sealed("8 under the sender", 8, peer(), std::nullopt, HashKey::getGroupAESByAccountName(peer()), 8);
  const QString pqHck = decodetest::contentKey();
  cases.push_back({"10 under the stored secrets", 10, peer(), 7, pqHck,
                   HashKey::encodeStr(textPayload("10 under the stored secrets"), pqMessageKey(pq, pqHck), pqHck, 10)});
  cases.push_back({"1 plain", 1, peer(), std::nullopt, decodetest::contentKey(), textPayload("1 plain")});
  cases.push_back({"7 base64", 7, peer(), std::nullopt, decodetest::contentKey(),
                   QString::fromLatin1(textPayload("7 base64").toUtf8().toBase64())});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server time is the network clock's present, so none of these rows is near the 60-day
    // limit.
    const ChatPtr row = rows.received(c.code, c.cipher, c.keyId, c.hck, c.sender, decodetest::networkNow());
    rows.decode(row);
    const ChatPtr stored = Rows::stored(row);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sendStatus, 2);
    EXPECT_EQ(Rows::storedMessage(row), QString::fromLatin1(c.name));
  }
  // A waiting row was never shown as undecrypted.
  EXPECT_TRUE(notes.notDecoded().empty());
}

TEST_F(DecodeTest, RowsNotWaitingForDecryptionAreLeftAlone) {
  const Sealed s = seal(textPayload("x"), HashKey::getGroupAESByAccountName(accountName), 6);
  std::vector<ChatPtr> untouched;
  // The cipher text could be opened with the account's key, so it is the kind that keeps these
  // rows out of decryption. The server time 1e9 lies in 2001, and still the rows are not deleted
  // for their age.
  for (int kind : {400, 401, 402}) untouched.push_back(rows.received(6, s.cipher, {}, s.hck, peer(), 1e9, kind));
  const ChatPtr decrypted = rows.received(6, s.cipher, {}, s.hck);
  decrypted->sendStatus = 2;
  decrypted->updateSendStatus();
  untouched.push_back(decrypted);
  // An empty envelope text is an old hidden row.
  const ChatPtr empty = rows.received(6, s.cipher, {}, s.hck);
  empty->setText(QStringLiteral(""));
  empty->updateText();
  untouched.push_back(empty);

  for (const ChatPtr& row : untouched) {
    rows.decode(row);
    const ChatPtr stored = Rows::stored(row);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->messageType, row->messageType);
    EXPECT_EQ(stored->sendStatus, row->sendStatus);
    EXPECT_EQ(stored->text(), row->text());
  }
}

TEST_F(DecodeTest, RowWithoutRoomOrContactIsDeletedWithItsRoom) {
  const Sealed s = seal(textPayload("x"), HashKey::getGroupAESByAccountName(accountName), 6);
  const ChatPtr noRoom = rows.received(6, s.cipher, {}, s.hck);
  noRoom->chatroomId = 999;
  rows.inDB([&](Connection& db) { EXPECT_TRUE(noRoom->updateWithDB(db)); });

  auto orphan = std::make_shared<ChatRoom>();
  // No contact has this id, so the room exists but leads nowhere. Decoding its row must remove the
  // row and the room, while the fixture's own room, whose contact exists, has to survive.
  orphan->contactId = 424242;
  ASSERT_TRUE(orphan->create());
  const ChatPtr noContact = rows.received(6, s.cipher, {}, s.hck);
  noContact->chatroomId = static_cast<int>(*orphan->chatRoomId());
  rows.inDB([&](Connection& db) { EXPECT_TRUE(noContact->updateWithDB(db)); });

  rows.decode(noRoom);
  rows.decode(noContact);
  EXPECT_FALSE(Rows::stored(noRoom));
  EXPECT_FALSE(Rows::stored(noContact));
  EXPECT_FALSE(ChatRoom::readByID(orphan->chatRoomId()));
  EXPECT_TRUE(ChatRoom::readByID(rows.room->chatRoomId()));
}

TEST_F(DecodeTest, UnsupportedCodesDeleteTheRow) {
  // Code 9 is accepted for group rows but not here. A key id and a content key are supplied, so it
  // is the code that gets the row deleted, and this happens without a notification.
  for (qint64 code : {0, 3, 4, 9, 11}) {
    SCOPED_TRACE(code);
    const ChatPtr row = rows.received(code, QStringLiteral("c2VhbGVk"), 1, decodetest::contentKey());
    rows.decode(row);
    EXPECT_FALSE(Rows::stored(row));
  }
  EXPECT_TRUE(notes.all().empty());
}

TEST_F(DecodeTest, PlainAndBase64RowsWithoutPayloadWait) {
  // Three ways to end up without a payload: no text at all, text that is not base64, and base64 of
  // the bytes ff fe, which cannot occur in UTF-8. The rows wait instead of being marked as
  // undecodable.
  const ChatPtr plain = rows.received(1, QString(), {}, decodetest::contentKey());
  const ChatPtr notBase64 = rows.received(7, QStringLiteral("%%%"), {}, decodetest::contentKey());
  const ChatPtr notUtf8 =
      rows.received(7, QString::fromLatin1(QByteArray("\xff\xfe", 2).toBase64()), {}, decodetest::contentKey());
  for (const ChatPtr& row : {plain, notBase64, notUtf8}) {
    rows.decode(row);
    EXPECT_TRUE(Rows::waiting(row));
  }
  EXPECT_TRUE(notes.all().empty());
}

// ---- code 2: the room's key ----

TEST_F(DecodeTest, MissingKeyShowsTheRowAndFetchesItUnlessSkipped) {
  const QString sn = newSn();
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  const ChatPtr fromPeer = rows.received(2, s.cipher, 21, s.hck);
  const ChatPtr fromOwnDevice = rows.received(2, s.cipher, 23, s.hck, accountName, decodetest::networkNow());
  const ChatPtr skipped = rows.received(2, s.cipher, 22, s.hck);
  // No key is stored for 21, 22 or 23. The last argument, true for the third row, skips the key
  // fetch and nothing else: that row also waits and is also notified, which is why three
  // notifications are expected below.
  rows.decode(fromPeer, sn, false);
  rows.decode(fromOwnDevice, sn, false);
  rows.decode(skipped, sn, true);
  // The fetches run on the internal queue, so the flags can be judged once it is drained. Checking
  // earlier could miss a flag and make the negative check for key 22 pass too soon.
  rows.drainInternalQueue();

  for (const ChatPtr& row : {fromPeer, fromOwnDevice, skipped}) EXPECT_TRUE(Rows::waiting(row));
  // The key owner is the room's contact, whoever sent the row.
  EXPECT_TRUE(servicer->hasGetKeyFlag(noKeyId(peer(), 21, peer(), sn)));
  EXPECT_TRUE(servicer->hasGetKeyFlag(noKeyId(accountName, 23, peer(), sn)));
  EXPECT_FALSE(servicer->hasGetKeyFlag(noKeyId(peer(), 22, peer(), sn)));

  const auto shown = notes.notDecoded();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].roomKey, peer());
  EXPECT_EQ(shown[0].sender, peer());
  EXPECT_EQ(shown[0].msgType, 0);
  EXPECT_FALSE(shown[0].isPrivate);
  EXPECT_FALSE(shown[0].addReplied);
  EXPECT_FALSE(shown[0].skipDistrub);
  EXPECT_EQ(shown[0].globalId, fromPeer->global_id);
  EXPECT_EQ(shown[0].serverTime, fromPeer->server_time);
  EXPECT_EQ(shown[0].checkAccount, accountName);
  EXPECT_EQ(shown[1].roomKey, accountName);
}

TEST_F(DecodeTest, MissingKeyWithIdZeroIsUndecodableAtOnce) {
  const QString sn = newSn();
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  // An absent key id is treated like zero: there is no key to ask for, so the row is marked at
  // once instead of waiting. It also becomes the room's last received message.
  for (std::optional<qint64> keyId : {std::optional<qint64>(0), std::optional<qint64>()}) {
    const ChatPtr row = rows.received(2, s.cipher, keyId, s.hck);
    rows.decode(row, sn, false);
    EXPECT_TRUE(Rows::undecodable(row));
    EXPECT_EQ(ChatRoom::readByID(rows.room->chatRoomId())->lastReceiveMessageId, *row->chatId());
  }
  rows.drainInternalQueue();
  EXPECT_FALSE(servicer->hasGetKeyFlag(noKeyId(peer(), 0, peer(), sn)));
  EXPECT_EQ(notes.notDecoded().size(), 2u);
}

TEST_F(DecodeTest, WaitingRowGoesAfterSixtyCalendarDays) {
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  const ChatPtr sixty = rows.received(2, s.cipher, 31, s.hck, peer(), daysAgo(60));
  const ChatPtr sixtyOne = rows.received(2, s.cipher, 31, s.hck, peer(), daysAgo(61));
  // Without a server time the age cannot be told, so this row waits and is not taken for an old
  // one. The row at 61 days is deleted before any notification, which is why the count stays at 1
  // there.
  const ChatPtr noServerTime = rows.received(2, s.cipher, 31, s.hck, peer(), std::nullopt);
  rows.decode(sixty);
  EXPECT_TRUE(Rows::waiting(sixty));
  EXPECT_EQ(notes.notDecoded().size(), 1u);
  rows.decode(sixtyOne);
  EXPECT_FALSE(Rows::stored(sixtyOne));
  EXPECT_EQ(notes.notDecoded().size(), 1u);
  rows.decode(noServerTime);
  EXPECT_TRUE(Rows::waiting(noServerTime));
}

TEST_F(DecodeTest, KeyThatOpensNothingIsKeptAndOnlyThatRowIsGivenUp) {
  const QString key = HashKey::createRandomAESKeyString();
  rows.storeKey(HashKey::kRoleDecode, 41, key);
  // Names key 41 on its row but was sealed under another one. The stored key is well formed, so
  // the failure is blamed on the row and not on the key.
  const Sealed foreign = seal(textPayload("sealed elsewhere"), HashKey::createRandomAESKeyString(), 2);
  const ChatPtr broken = rows.received(2, foreign.cipher, 41, foreign.hck);
  rows.decode(broken);
  EXPECT_TRUE(Rows::undecodable(broken));
  EXPECT_EQ(notes.notDecoded().size(), 1u);

  // The key stays and still opens the conversation's other messages.
  const HashKeyPtr kept = rows.storedKey(HashKey::kRoleDecode, 41);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->key, key);
  const Sealed good = seal(textPayload("fine"), key, 2);
  const ChatPtr next = rows.received(2, good.cipher, 41, good.hck);
  rows.decode(next);
  EXPECT_EQ(Rows::storedMessage(next), QStringLiteral("fine"));
}

TEST_F(DecodeTest, MalformedStoredKeyIsDroppedAndTheRowWaitsForAFetchedOne) {
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  // The three values fail in different ways: empty, 63 hex digits and so one too short, and the
  // right length of 64 but no hex. Each gets its own key id, 51 to 53, so their fetches cannot be
  // mistaken for one another.
  const QString sixtyFourNotHex = QString(64, QLatin1Char('z'));
  const QString tooShort = HashKey::createRandomAESKeyString().left(63);
  qint64 keyId = 50;
  for (const QString& malformed : {QStringLiteral(""), tooShort, sixtyFourNotHex}) {
    SCOPED_TRACE(malformed.size());
    ++keyId;
    rows.storeKey(HashKey::kRoleDecode, keyId, malformed);
    // Makes sure the malformed key really was stored. Otherwise its absence after decoding would
    // prove nothing.
    ASSERT_TRUE(rows.storedKey(HashKey::kRoleDecode, keyId));
    const QString sn = newSn();
    const ChatPtr row = rows.received(2, s.cipher, keyId, s.hck);
    rows.decode(row, sn, false);
    rows.drainInternalQueue();
    EXPECT_FALSE(rows.storedKey(HashKey::kRoleDecode, keyId));
    EXPECT_TRUE(Rows::waiting(row));
    EXPECT_TRUE(servicer->hasGetKeyFlag(noKeyId(peer(), keyId, peer(), sn)));
  }
  EXPECT_EQ(notes.notDecoded().size(), 3u);
}

// ---- codes 5, 6, 8 and 10 ----

TEST_F(DecodeTest, ServiceAccountRowsWaitQuietlyOrGo) {
  const QString key = HashKey::createRandomAESKeyString();
  const Sealed s = seal(textPayload("x"), key, 5);
  // No key yet: waits, neither shown nor notified, until it is too old.
  const ChatPtr young = rows.received(5, s.cipher, 61, s.hck, peer(), daysAgo(60));
  const ChatPtr old = rows.received(5, s.cipher, 61, s.hck, peer(), daysAgo(61));
  rows.decode(young);
  rows.decode(old);
  EXPECT_TRUE(Rows::waiting(young));
  EXPECT_FALSE(Rows::stored(old));

  // A key that opens nothing: the row goes.
  rows.storeKey(HashKey::kRoleEncode, 62, HashKey::createRandomAESKeyString());
  // With code 2 a row that its key cannot open is marked and stays; here it is deleted. The stored
  // key survives in both cases.
  const ChatPtr broken = rows.received(5, s.cipher, 62, s.hck);
  rows.decode(broken);
  EXPECT_FALSE(Rows::stored(broken));
  EXPECT_TRUE(rows.storedKey(HashKey::kRoleEncode, 62));
  EXPECT_TRUE(notes.all().empty());
}

TEST_F(DecodeTest, AccountKeyCodesThatOpenNothingAreUndecodable) {
  // These keys are computed from an account name and not looked up by id, so there is nothing to
  // fetch and no reason to wait. A failure is final at once.
  for (qint64 code : {6, 8}) {
    SCOPED_TRACE(code);
    const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), static_cast<int>(code));
    const ChatPtr row = rows.received(code, s.cipher, {}, s.hck);
    rows.decode(row);
    EXPECT_TRUE(Rows::undecodable(row));
  }
  EXPECT_EQ(notes.notDecoded().size(), 2u);
}

TEST_F(DecodeTest, PostQuantumSecretsThatOpenNothingAreKeptAndTheRowWaits) {
  PQEncryptKey pq;
  pq.ecdhSecret = randomSecret();
  pq.kemSecret = randomSecret();
  pq.selfVersion = 2;
  pq.contactVersion = 5;
  pq.insertContactPQKeyWithContact(*rows.contact());
  const Sealed foreign = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 10);
  const ChatPtr row = rows.received(10, foreign.cipher, 7, foreign.hck);
  rows.decode(row);
  // Codes 6 and 8 give up a row they cannot open; with code 10 it stays waiting and unnotified.
  // The versions 2 and 5 add up to the 7 that the row names.
  EXPECT_TRUE(Rows::waiting(row));
  const PQEncryptKey kept = storedPQKey(peer(), 7);
  EXPECT_EQ(kept.ecdhSecret, pq.ecdhSecret);
  EXPECT_EQ(kept.kemSecret, pq.kemSecret);

  // They still open the contact's other messages.
  const QString hck = decodetest::contentKey();
  const ChatPtr next = rows.received(10, HashKey::encodeStr(textPayload("ok"), pqMessageKey(pq, hck), hck, 10), 7, hck);
  rows.decode(next);
  EXPECT_EQ(Rows::storedMessage(next), QStringLiteral("ok"));
  EXPECT_TRUE(notes.notDecoded().empty());
}

TEST_F(DecodeTest, MissingPostQuantumSecretsAreFetchedOnlyForACurrentVersion) {
  // The account's 3 and the contact's 5 make 8 the current combined version. A row naming 7 is
  // older, so its secrets are not fetched, while those for 8 are. For 9 a record with versions 3
  // and 6 is stored below, but it lacks the kemSecret, so it is fetched too.
  ASSERT_TRUE(AccountPreferenceManager::instance().setPQVersion(3, accountName));
  rows.contact()->pqVersion = 5;
  rows.contact()->updatePQVersion();
  const QString sn = newSn();
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 10);
  const ChatPtr older = rows.received(10, s.cipher, 7, s.hck);
  const ChatPtr current = rows.received(10, s.cipher, 8, s.hck);
  // An incomplete pair of secrets counts as missing.
  PQEncryptKey half;
  half.ecdhSecret = randomSecret();
  half.selfVersion = 3;
  half.contactVersion = 6;
  half.insertContactPQKeyWithContact(*rows.contact());
  const ChatPtr incomplete = rows.received(10, s.cipher, 9, s.hck);
  // Skipping key fetches does not apply to post-quantum secrets.
  for (const ChatPtr& row : {older, current, incomplete}) rows.decode(row, sn, true);
  rows.drainInternalQueue();

  for (const ChatPtr& row : {older, current, incomplete}) EXPECT_TRUE(Rows::waiting(row));
  EXPECT_FALSE(servicer->hasGetKeyFlag(noPQKeyId(peer(), 7, peer(), sn)));
  EXPECT_TRUE(servicer->hasGetKeyFlag(noPQKeyId(peer(), 8, peer(), sn)));
  EXPECT_TRUE(servicer->hasGetKeyFlag(noPQKeyId(peer(), 9, peer(), sn)));
  EXPECT_TRUE(notes.all().empty());
}

// ---- marking ----

TEST_F(DecodeTest, MarkingForAnotherAccountNotifiesNothing) {
  // The servicer now works for a name that is not the signed-in account. Rows are still marked or
  // left waiting as usual; just the notifications stay away.
  servicer->setUserName(QStringLiteral("not-signed-in"));
  const Sealed s = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  const ChatPtr zero = rows.received(2, s.cipher, 0, s.hck);
  const ChatPtr missing = rows.received(2, s.cipher, 71, s.hck);
  rows.decode(zero);
  rows.decode(missing);
  EXPECT_TRUE(Rows::undecodable(zero));
  EXPECT_TRUE(Rows::waiting(missing));
  EXPECT_TRUE(notes.all().empty());
}

// ---- the 60-day rule runs on the network clock ----

TEST_F(DecodeTest, SixtyDaysAreCountedOnTheNetworkClock) {
  const Sealed twoSealed = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 2);
  const Sealed botSealed = seal(textPayload("x"), HashKey::createRandomAESKeyString(), 5);
  // 58 days by this computer's clock, 61 by the network's.
  const ChatPtr waiting = rows.received(2, twoSealed.cipher, 81, twoSealed.hck, peer(), daysAgo(58));
  const ChatPtr bot = rows.received(5, botSealed.cipher, 82, botSealed.hck, peer(), daysAgo(58));
  decodetest::ShiftedNetworkClock clock(3 * 86400.0);
  ASSERT_TRUE(clock.shifted());
  // Neither row has its key, so both would wait at 58 days. The three added days take them past
  // the limit for code 2 as well as for code 5.
  rows.decode(waiting);
  rows.decode(bot);
  EXPECT_FALSE(Rows::stored(waiting));
  EXPECT_FALSE(Rows::stored(bot));
}

// ---- group rows ----

class GroupDecodeTest : public DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that method alone. Without this check the
    // group would be made on a fixture that is only half set up.
    if (HasFatalFailure()) return;
    group = decodetest::makeGroup(kGroupId);
  }
  GroupChatPtr receivedGroup(int code, const QString& cipher, const QString& hck, std::optional<qint64> keyVersion = {},
                             qint64 groupId = kGroupId) {
    // Draws its global ids from the same counter as the one-to-one rows, so the two kinds do not
    // share an id within a test.
    return decodetest::receivedGroupRow(groupId, peer(), code, cipher, hck, keyVersion, rows.nextGlobalId++);
  }
  void decode(const GroupChatPtr& row) {
    rows.inDB([&](Connection& db) { servicer->decode_decodeGroupChat(row, true, db); });
  }
  static GroupChatPtr stored(const GroupChatPtr& row) { return GroupChat::readEvenHide(row->chatId()); }
  static QString storedMessage(const GroupChatPtr& row) { return decodetest::storedGroupMessage(row); }
  static bool waiting(const GroupChatPtr& row) { return decodetest::groupRowWaiting(row); }
  void addGroupKey(qint64 version, const QString& key) { decodetest::addGroupKey(group, version, key); }

  static constexpr qint64 kGroupId = 77;
  GroupInfoPtr group;
};

TEST_F(GroupDecodeTest, GroupKeyOfCodeSixIsTheDigestOfTheKeyTableEntryAndTheGroupId) {
  const QStringList table = HashKey::getKeyArray();
  ASSERT_EQ(table.size(), 100);
  // The table entry is chosen by the id modulo 100: 77 and 177 share entry 77, and 100 uses entry
  // 0. Because the id itself is appended before hashing, 77 and 177 still get different keys. The
  // key is the SHA-256 digest written as 64 hex digits.
  for (qint64 id : {77, 177, 5, 100}) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    const QByteArray expected =
        QCryptographicHash::hash((table.at(id % 100) + QString::number(id)).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    EXPECT_EQ(servicer->decode_getGroupAESKey(g), QString::fromLatin1(expected)) << id;
  }
  // Without a group id there is nothing to choose an entry by, and the result is null.
  EXPECT_TRUE(servicer->decode_getGroupAESKey(std::make_shared<GroupInfo>()).isNull());
}

TEST_F(GroupDecodeTest, EveryAcceptedCodeDecryptsWithTheKeyItNames) {
  const QString groupKey = HashKey::createRandomAESKeyString();
  addGroupKey(4, groupKey);
  struct Case {
    const char* name;
    int code;
    QString key;  // null: the payload is not sealed
    std::optional<qint64> version;
  };
  const std::vector<Case> cases = {
      {"6 under the group's table key", 6, servicer->decode_getGroupAESKey(group), {}},
      {"8 under the sender", 8, HashKey::getGroupAESByAccountName(peer()), {}},
      {"9 under the group's own key", 9, groupKey, 4},
      {"1 plain", 1, QString(), {}},
      {"7 base64", 7, QString(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString payload = textPayload(QString::fromLatin1(c.name));
    const QString hck = decodetest::contentKey();
    QString cipher = payload;
    if (c.code == 7) cipher = QString::fromLatin1(payload.toUtf8().toBase64());
    // A payload for code 9 is sealed in the form of code 2; the 9 on the row says where the key
    // comes from. Codes 1 and 7 have a null key and skip this step.
    if (!c.key.isNull()) cipher = HashKey::encodeStr(payload, c.key, hck, c.code == 9 ? 2 : c.code);
    const GroupChatPtr row = receivedGroup(c.code, cipher, hck, c.version);
    decode(row);
    EXPECT_EQ(storedMessage(row), QString::fromLatin1(c.name));
  }
}

TEST_F(GroupDecodeTest, FailuresAreMarkedWaitOrDeleteByCode) {
  const QString hck = decodetest::contentKey();
  const QString foreign = HashKey::encodeStr(textPayload("x"), HashKey::createRandomAESKeyString(), hck, 2);
  const GroupChatPtr six = receivedGroup(6, foreign, hck);
  const GroupChatPtr eight = receivedGroup(8, foreign, hck);
  const GroupChatPtr nineWithoutKey = receivedGroup(9, foreign, hck, 3);
  const GroupChatPtr plainWithoutPayload = receivedGroup(1, QString(), hck);
  std::vector<GroupChatPtr> unsupported;
  // Codes 2, 5 and 10 are accepted in one-to-one rooms but not in groups. These rows are deleted,
  // whereas code 9 without its key and code 1 without a payload are left waiting.
  for (int code : {2, 5, 10, 0}) unsupported.push_back(receivedGroup(code, foreign, hck, 1));
  const GroupChatPtr noGroup = receivedGroup(6, foreign, hck, {}, 4040);

  for (const auto& row : {six, eight, nineWithoutKey, plainWithoutPayload, noGroup}) decode(row);
  for (const auto& row : unsupported) decode(row);

  for (const auto& row : {six, eight}) {
    const GroupChatPtr chat = stored(row);
    ASSERT_TRUE(chat);
    // The form of an undecodable row: kind 402, empty text, visible, status 0. It keeps its place
    // in the conversation, unlike the rows with unsupported codes or without a group, which are
    // deleted.
    EXPECT_EQ(chat->messageType, 402);
    EXPECT_EQ(chat->text(), QStringLiteral(""));
    EXPECT_EQ(chat->show, 1);
    EXPECT_EQ(chat->sendStatus, 0);
  }
  EXPECT_TRUE(waiting(nineWithoutKey));
  EXPECT_TRUE(waiting(plainWithoutPayload));
  for (const auto& row : unsupported) EXPECT_FALSE(stored(row));
  EXPECT_FALSE(stored(noGroup));

  // Notified under the sender's account as room, so the sender's mute applies.
  const auto shown = notes.notDecoded();
  // The two marked rows alone are notified; the waiting and the deleted ones stay silent. Since
  // six was decoded before eight, it comes first here, and eight ends up as the group's last
  // message.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& note : shown) {
    EXPECT_EQ(note.roomKey, peer());
    EXPECT_EQ(note.sender, peer());
  }
  EXPECT_EQ(shown[0].globalId, six->global_id);
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->lastReceiveMessageId, *eight->chatId());
}

TEST_F(GroupDecodeTest, OwnGroupKeyIsCachedPerGroupAndVersion) {
  const QString v4 = HashKey::createRandomAESKeyString();
  const QString v3 = HashKey::createRandomAESKeyString();
  addGroupKey(3, v3);
  addGroupKey(4, v4);
  // A version that the group does not have gives an empty key and not the newest one at hand.
  EXPECT_TRUE(servicer->decode_getGroupEncryptKey(group, 5).isEmpty());
  EXPECT_EQ(servicer->decode_getGroupEncryptKey(group, 4), v4);
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(kGroupId, 4), v4);

  // A row of an older version decodes with that version's key, not the cached newer one.
  const QString hck = decodetest::contentKey();
  const GroupChatPtr older = receivedGroup(9, HashKey::encodeStr(textPayload("old"), v3, hck, 2), hck, 3);
  decode(older);
  EXPECT_EQ(storedMessage(older), QStringLiteral("old"));
  // Decoding the older row has added version 3 to the cache without displacing version 4, so
  // messages under both keys can arrive in turn.
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(kGroupId, 3), v3);
  EXPECT_EQ(servicer->getGroupEncryptKeyCache(kGroupId, 4), v4);

  // Dropping the group's entry (its key changed) forgets every version.
  servicer->removeGroupEncryptKeyCache(kGroupId);
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(kGroupId, 3).isNull());
  EXPECT_TRUE(servicer->getGroupEncryptKeyCache(kGroupId, 4).isNull());
}

// ---- against the service ----

class ServiceKeyTest : public ServiceDecodeTest {};

TEST_F(ServiceKeyTest, RowsOfABatchMissingOneKeyFetchItOnce) {
  // Starts before the first decode, because the test later recognises the skipped request by its
  // log line.
  recordtest::LogCapture log;
  const QString hck = decodetest::contentKey();
  const QString cipher = HashKey::encodeStr(textPayload("x"), HashKey::createRandomAESKeyString(), hck, 2);
  // The three rows share one sn. It is part of the flag that marks a fetch as started, so the
  // second and third row find the flag set and do not fetch again. With separate values each row
  // could start its own fetch.
  const QString sn = newSn();
  std::vector<ChatPtr> batch;
  for (int i = 0; i < 3; ++i) batch.push_back(rows.received(2, cipher, 91, hck));
  for (const ChatPtr& row : batch) rows.decode(row, sn, false);

  // The service holds no key: the fetch is followed by one request to its owner.
  ASSERT_TRUE(emulator->waitForRequests(userPath(QStringLiteral("ask_key")), 1));
  // Waiting for one request is not enough to prove that there was just one. Draining the queue
  // first gives further fetches the chance to run before they are counted.
  rows.drainInternalQueue();
  EXPECT_EQ(chatKeyFetches(91), 1);
  EXPECT_EQ(askKeyRequests(91), 1);
  for (const ChatPtr& row : batch) EXPECT_TRUE(Rows::waiting(row));

  // The accepted request starts the cool-down.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        AskKeyPtr record;
        rows.inDB([&](Connection& db) { record = AskKey::getAskKeyFromAccount("alice", 91, 2, db); });
        return record != nullptr;
      },
      15000));

  // A later batch fetches again; the request waits for its cool-down.
  rows.decode(batch.front(), newSn(), false);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !log.lines(QStringLiteral("#skip ask key hashID91")).isEmpty(); }, 15000));
  EXPECT_EQ(chatKeyFetches(91), 2);
  EXPECT_EQ(askKeyRequests(91), 1);
}

TEST_F(ServiceKeyTest, ServiceAccountRowWithoutKeyRefreshesTheBotOnlyForTheSignedInAccount) {
  emulator->respond({{"method", "GET"},
                     {"prefix", "/user/alice/shop/get_info"},
                     {"times", -1},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}}}});
  const ChatRoomPtr botRoom =
      ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("@shop"), ChatRoom::kTypeBusiness);
  ASSERT_TRUE(botRoom && botRoom->ownContact);
  // A copy with its room exchanged: the helper's methods then work on the service account's room,
  // while the fixture's rows keep theirs.
  Rows bot = rows;
  bot.room = botRoom;
  const QString hck = decodetest::contentKey();
  const QString cipher = HashKey::encodeStr(textPayload("x"), HashKey::createRandomAESKeyString(), hck, 5);

  // The row for the other name is decoded first. If it wrongly caused a refresh, that request
  // would come on top of the one for alice, and the exact count of 1 below could show it.
  servicer->setUserName(QStringLiteral("someone-else"));
  const ChatPtr forOther = bot.received(5, cipher, 3, hck);
  bot.decode(forOther);
  servicer->setUserName(QStringLiteral("alice"));
  const ChatPtr forAlice = bot.received(5, cipher, 3, hck);
  bot.decode(forAlice);

  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/user/alice/shop/get_info"), 1));
  EXPECT_EQ(emulator->requests(QStringLiteral("/user/alice/shop/get_info")).size(), 1);
  EXPECT_TRUE(Rows::waiting(forOther));
  EXPECT_TRUE(Rows::waiting(forAlice));
  EXPECT_TRUE(notes.all().empty());
}

// Puts alice with version 4 and bob with version 6 on the service and lets it hold one finished
// key exchange between them. Tests seal rows with bob's side of that exchange and expect the
// servicer to fetch alice's side, store the secrets and open the rows.
class ServicePQTest : public ServiceDecodeTest {
 protected:
  void SetUp() override {
    ServiceDecodeTest::SetUp();
    if (HasFatalFailure()) return;
    aliceKeys = kextest::AccountKeys::generate();
    bobKeys = kextest::AccountKeys::generate();
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setECPrikey(aliceKeys.ecPrivate, "alice"));
    ASSERT_TRUE(prefs.setAccountKyberKemPrikey(aliceKeys.kemSecret, "alice"));
    ASSERT_TRUE(prefs.setPQVersion(4, "alice"));
    // The service gets the public halves of both accounts, while the private ones above are stored
    // for alice alone. The versions must agree with the preference set above, the contact updated
    // below and the exchange, since 4 and 6 add up to the 10 that the rows name.
    for (const auto& [name, keys, version] : {std::tuple{"alice", aliceKeys, 4}, std::tuple{"bob", bobKeys, 6}}) {
      emulator->control("pqkeys.publish",
                        {{"account", name}, {"pqVersion", version}, {"ecdh", keys.ecPublic}, {"kem", keys.kemPublic}});
    }
    rows.contact()->pqVersion = 6;
    rows.contact()->updatePQVersion();
    // Bob made the exchange for alice; the service hands alice her side of it.
    exchange =
        kextest::buildExchange(aliceKeys.ecPublic, aliceKeys.kemPublic, 4, bobKeys.ecPrivate, bobKeys.kemPublic, 6);
    // Answers as seen by alice: isCreator is 0 because bob made the exchange, and receiver and
    // creator versions are 4 and 6 accordingly.
    emulator->respond({{"method", "GET"},
                       {"path", kEncapedKeyPath},
                       {"times", -1},
                       {"status", 200},
                       {"json", QJsonObject{{"status", 1},
                                            {"targetUserECDHPublicKey", bobKeys.ecPublic},
                                            {"isCreator", 0},
                                            {"cipher", exchange.cipher},
                                            {"creatorCipher", exchange.creatorCipher},
                                            {"encryptedSecret", exchange.encryptedSecret},
                                            {"receiverPQVersion", 4},
                                            {"creatorPQVersion", 6}}}});
  }
  // Seals with the creator's secrets, which alice does not have at this point. The row can be
  // opened only if the secrets she recovers from the exchange are the same. The 10 given as key id
  // is the combined version, the other 10 is the code.
  ChatPtr sealedByBob(const QString& message) {
    const QString hck = decodetest::contentKey();
    return rows.received(10, HashKey::encodeStr(textPayload(message), pqMessageKey(exchange.creatorKey, hck), hck, 10),
                         10, hck);
  }
  int secretFetches() { return emulator->requests(kEncapedKeyPath).size(); }

  const QString kEncapedKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/encaped-key");
  kextest::AccountKeys aliceKeys;
  kextest::AccountKeys bobKeys;
  kextest::Exchange exchange;
};

TEST_F(ServicePQTest, FetchedSecretsAreStoredAndTheWaitingRowsDecodedAtOnce) {
  const ChatPtr first = sealedByBob("first");
  const ChatPtr second = sealedByBob("second");
  const QString sn = newSn();
  // Skipping key fetches, as true asks for, does not hold back post-quantum secrets, so the fetch
  // starts all the same.
  rows.decode(first, sn, true);
  rows.decode(second, sn, true);

  // No retry pass runs: storing the secrets retries the room.
  ASSERT_TRUE(testsupport::spinUntil([&] { return Rows::storedMessage(second) == QStringLiteral("second"); }, 15000));
  // Checked without a wait of its own, so the first row has to be finished by the time the second
  // one is. The single fetch counted next served both rows, which share one sn.
  EXPECT_EQ(Rows::storedMessage(first), QStringLiteral("first"));
  EXPECT_EQ(secretFetches(), 1);

  // The secrets the service holds, under the combined version.
  const PQEncryptKey stored = storedPQKey(QStringLiteral("bob"), 10);
  EXPECT_EQ(stored.ecdhSecret, exchange.creatorKey.ecdhSecret);
  EXPECT_EQ(stored.kemSecret, exchange.creatorKey.kemSecret);
  // The secrets equal those on bob's side, but the versions are stored from alice's point of view:
  // her own 4 as selfVersion and bob's 6 as contactVersion.
  EXPECT_EQ(stored.selfVersion, 4);
  EXPECT_EQ(stored.contactVersion, 6);
  std::optional<qint64> pqKeyVersion;
  // Reads the column directly, so it checks the database and not a contact object in memory. If no
  // row is found the optional stays empty and the comparison with 10 fails.
  rows.inDB([&](Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT pq_key_version FROM Contact WHERE account_name = ?"),
                              {QStringLiteral("bob")});
    if (rs.next()) pqKeyVersion = rs.longLongIntForColumn(QStringLiteral("pq_key_version"));
  });
  EXPECT_EQ(pqKeyVersion, 10);
}

}  // namespace
