// Peer keys between two accounts through the emulator's key routes: requests and their cool-down,
// answers wrapped with the asker's real RSA key, fetches unwrapped with the account's own, and
// which requests are answered at all.
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "DecodeTestSupport.h"
#include "LogCapture.h"
#include "ReceiverTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/records/AskKey.h"
#include "core/database/records/Chat.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"

namespace {

using testlog::LogCapture;

struct RsaPair {
  QString publicKey;   // bare Base64 of the SubjectPublicKeyInfo
  QString privateKey;  // bare Base64 of the PKCS #1 key
};

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

RsaPair makePair() {
  Pkey key(EVP_RSA_gen(2048));
  RsaPair pair;
  unsigned char* der = nullptr;
  int length = i2d_PrivateKey(key.get(), &der);
  pair.privateKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  der = nullptr;
  length = i2d_PUBKEY(key.get(), &der);
  pair.publicKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  return pair;
}

// Key generation is slow: one pair per role for the whole run.
const RsaPair& alicePair() {
  static const RsaPair pair = makePair();
  return pair;
}
const RsaPair& bobPair() {
  static const RsaPair pair = makePair();
  return pair;
}
const RsaPair& strangerPair() {
  static const RsaPair pair = makePair();
  return pair;
}

// The other side of the wrapping, written independently of the client's code.
QByteArray rsa(const QString& base64Key, bool isPrivate, const QByteArray& in) {
  const QByteArray der = QByteArray::fromBase64(base64Key.toLatin1());
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  Pkey key(isPrivate ? d2i_AutoPrivateKey(nullptr, &cursor, long(der.size()))
                     : d2i_PUBKEY(nullptr, &cursor, long(der.size())));
  if (!key) return {};
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  const int init = isPrivate ? EVP_PKEY_decrypt_init(ctx.get()) : EVP_PKEY_encrypt_init(ctx.get());
  if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) return {};
  const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
  size_t length = 0;
  auto run = [&](unsigned char* out) {
    return isPrivate ? EVP_PKEY_decrypt(ctx.get(), out, &length, data, size_t(in.size()))
                     : EVP_PKEY_encrypt(ctx.get(), out, &length, data, size_t(in.size()));
  };
  if (run(nullptr) <= 0) return {};
  QByteArray out(qsizetype(length), Qt::Uninitialized);
  if (run(reinterpret_cast<unsigned char*>(out.data())) <= 0) return {};
  out.truncate(qsizetype(length));
  return out;
}
QString wrapFor(const RsaPair& pair, const QString& text) {
  return QString::fromLatin1(rsa(pair.publicKey, false, text.toUtf8()).toBase64());
}
QString unwrapWith(const RsaPair& pair, const QString& wrapped) {
  return QString::fromUtf8(rsa(pair.privateKey, true, QByteArray::fromBase64(wrapped.toLatin1())));
}

// What a fetch reported.
class FetchResult {
 public:
  DNMRIMMessageReceiveServicer::GetChatKeyCompletion completion() {
    auto state = state_;
    return [state](bool saved, bool refused) {
      std::lock_guard lock(state->mutex);
      state->calls.append({saved, refused});
    };
  }
  // The first report, waited for.
  std::optional<std::pair<bool, bool>> wait() const {
    auto state = state_;
    testsupport::spinUntil([state] {
      std::lock_guard lock(state->mutex);
      return !state->calls.isEmpty();
    });
    std::lock_guard lock(state->mutex);
    if (state->calls.isEmpty()) return std::nullopt;
    return state->calls.first();
  }
  int count() const {
    std::lock_guard lock(state_->mutex);
    return int(state_->calls.size());
  }

 private:
  struct State {
    std::mutex mutex;
    QList<std::pair<bool, bool>> calls;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class PeerKeyTest : public enginetest::ReceiverTest {
 protected:
  void SetUp() override {
    // Made first: answers look public keys up through it, and it registers itself when made.
    IMManager::instance();
    enginetest::ReceiverTest::SetUp();
    if (HasFatalFailure()) return;
    auto& prefs = AccountPreferenceManager::instance();
    for (const auto& [account, pair] :
         {std::pair{QStringLiteral("alice"), alicePair()}, std::pair{QStringLiteral("bob"), bobPair()}}) {
      ASSERT_TRUE(prefs.setDefaultPrikey(pair.privateKey, account));
      ASSERT_TRUE(prefs.setDefaultPubkey(pair.publicKey, account));
      emulator->control(QStringLiteral("keys.setDefaultKey"),
                        {{"account", account}, {"defaultKey", pair.publicKey}, {"createDate", 1700000000000LL}});
    }
    alice = servicerOf(QStringLiteral("alice"));
    bob = servicerOf(QStringLiteral("bob"));
    aliceRoomOfBob = seedRoom(QStringLiteral("alice"), QStringLiteral("bob"));
    bobRoomOfAlice = seedRoom(QStringLiteral("bob"), QStringLiteral("alice"));
  }
  void TearDown() override {
    for (auto* servicer : {&alice, &bob}) {
      if (*servicer) (*servicer)->terminateSchedule();
      servicer->reset();
    }
    enginetest::ReceiverTest::TearDown();
  }

  // The account's person room with the peer (contact and room made when missing); its id.
  static qint64 seedRoom(const QString& account, const QString& peer) {
    qint64 roomId = -1;
    inDBOf(account, [&](database::Connection& db) {
      Contact::autoAddContact(peer, std::nullopt, db);
      const auto room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson, db);
      if (room && room->chatRoomId()) roomId = *room->chatRoomId();
    });
    EXPECT_GT(roomId, 0);
    return roomId;
  }
  static std::optional<qint64> contactIdOf(const QString& account, const QString& peer) {
    std::optional<qint64> id;
    inDBOf(account, [&](database::Connection& db) {
      if (const auto contact = Contact::readByAccountName(peer, db)) id = contact->contactId();
    });
    return id;
  }
  static void storeKey(const QString& account, const QString& peer, int kind, qint64 keyId, const QString& key) {
    const auto contactId = contactIdOf(account, peer);
    ASSERT_TRUE(contactId);
    inDBOf(account, [&](database::Connection& db) {
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key, kind, keyId, contactId, 1700000000.0, &db));
    });
  }
  // The key text of the ContactKey row, or a null text.
  static QString storedKey(const QString& account, const QString& peer, int kind, qint64 keyId) {
    const auto contactId = contactIdOf(account, peer);
    QString key;
    inDBOf(account, [&](database::Connection& db) {
      if (const auto row = HashKey::getHashKeyFromKeyTableByType(kind, keyId, contactId, &db)) key = row->key;
    });
    return key;
  }
  static int keyRowCount(const QString& account) {
    int rows = 0;
    inDBOf(account, [&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ContactKey"), {});
      if (rs.next()) rows = rs.intForColumn(QStringLiteral("n"));
    });
    return rows;
  }
  static AskKeyPtr askKeyOf(const QString& account, qint64 keyId) {
    AskKeyPtr record;
    inDBOf(account, [&](database::Connection& db) { record = AskKey::getAskKeyFromAccount(account, keyId, 2, db); });
    return record;
  }

  // Deposits that reached the service: {key, keyVer, keyId, owner, addressee}.
  QJsonArray deposits() {
    return emulator->control(QStringLiteral("keys.state")).toObject().value("chatKeys").toArray();
  }
  QJsonArray asks() { return emulator->control(QStringLiteral("keys.state")).toObject().value("asks").toArray(); }
  // Uploads of wrapped keys sent so far (replaced deposits included).
  int uploads() {
    int count = 0;
    for (const auto& request : emulator->requests(QStringLiteral("/brisvane/user/")))
      if (request.toObject().value("method").toString() == "POST" &&
          request.toObject().value("path").toString().endsWith("/chatkey"))
        ++count;
    return count;
  }
  // The deposit of (owner, addressee, key id), or an empty object.
  QJsonObject depositOf(const QString& owner, const QString& addressee, qint64 keyId) {
    for (const auto& entry : deposits()) {
      const QJsonObject deposit = entry.toObject();
      if (deposit.value("owner").toString() == owner && deposit.value("addressee").toString() == addressee &&
          deposit.value("keyId").toInteger() == keyId)
        return deposit;
    }
    return {};
  }
  QJsonObject waitForDeposit(const QString& owner, const QString& addressee, qint64 keyId) {
    QJsonObject found;
    testsupport::spinUntil([&] {
      found = depositOf(owner, addressee, keyId);
      return !found.isEmpty();
    });
    return found;
  }
  // The next chat-key fetch of the account answers this reply.
  void scriptFetchReply(const QString& account, const QJsonObject& reply, int status = 200) {
    const qint64 userId = AccountPreferenceManager::instance().getAccountID(account);
    emulator->respond({{"method", "GET"},
                       {"path", QStringLiteral("/brisvane/user/%1/chatkey").arg(userId)},
                       {"status", status},
                       {"json", reply}});
  }
  // A message of the peer waiting for key `keyId` in the account's room.
  static ChatPtr waitingRow(const QString& sender, qint64 roomId, qint64 keyId) {
    auto row = std::make_shared<Chat>();
    row->sender = sender;
    row->chatroomId = int(roomId);
    row->hashID = keyId;
    row->hash_type = 2;
    row->sendStatus = -2;
    return row;
  }

  std::shared_ptr<DNMRIMMessageReceiveServicer> alice;
  std::shared_ptr<DNMRIMMessageReceiveServicer> bob;
  qint64 aliceRoomOfBob = -1;
  qint64 bobRoomOfAlice = -1;
  const qint64 keyId = 1700000000123LL;
  const double sendTime = 1700000100.25;
  const double serverTime = 1700000100.75;
};

// The whole way of a missing key, every step started from the main thread: bob asks, alice
// answers with bob's public key from the service, bob fetches the key named by a text id and
// keeps it as the peer's key. No key, wrapped key or private key reaches a log line.
TEST_F(PeerKeyTest, RequestedKeyIsAnsweredFetchedAndStoredWithoutLoggingKeys) {
  LogCapture log;
  const QString key = HashKey::createRandomAESKeyString();
  storeKey("alice", "bob", 1, keyId, key);

  bob->key_sendAskKeyWithDbChatSender("alice", keyId, "alice");
  ASSERT_TRUE(log.waitFor(QStringLiteral("key_doAskKey accepted hashID:%1 coldDown:0").arg(keyId)));
  ASSERT_EQ(asks().size(), 1);
  const QJsonObject ask = asks().at(0).toObject();
  EXPECT_EQ(ask.value("from").toString(), "bob");
  EXPECT_EQ(ask.value("targetName").toString(), "alice");
  EXPECT_EQ(ask.value("keyId").toInteger(), keyId);
  EXPECT_EQ(ask.value("keyOwner").toString(), "alice");
  const AskKeyPtr record = askKeyOf("bob", keyId);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->coldDown(), 0);

  alice->key_someUserAskKey("bob", keyId, "alice", sendTime, serverTime);
  const QJsonObject deposit = waitForDeposit("alice", "bob", keyId);
  ASSERT_FALSE(deposit.isEmpty());
  EXPECT_EQ(deposit.value("keyVer").toInt(), 1);
  const QString wrapped = deposit.value("key").toString();
  EXPECT_EQ(unwrapWith(bobPair(), wrapped), key);

  const QString batchFlag = QStringLiteral("target_alice_keyID_%1_keyOwner_alice_echo_sn-1").arg(keyId);
  const QString otherOwnerFlag = QStringLiteral("target_alice_keyID_%1_keyOwner_alice2_echo_sn-1").arg(keyId);
  bob->addAskKeyFlag(batchFlag);
  bob->addAskKeyFlag(otherOwnerFlag);
  bob->key_someUserSaveKey("alice", QJsonValue(QString::number(keyId)), "alice");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !storedKey("bob", "alice", 2, keyId).isNull(); }));
  EXPECT_EQ(storedKey("bob", "alice", 2, keyId), key);
  EXPECT_TRUE(storedKey("bob", "alice", 1, keyId).isNull());
  EXPECT_FALSE(bob->hasAskKeyFlag(batchFlag));
  EXPECT_TRUE(bob->hasAskKeyFlag(otherOwnerFlag));

  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(key)) << line.toStdString();
    EXPECT_FALSE(line.contains(wrapped.left(24))) << line.toStdString();
    EXPECT_FALSE(line.contains(bobPair().privateKey.mid(40, 24))) << line.toStdString();
    EXPECT_FALSE(line.contains(alicePair().privateKey.mid(40, 24))) << line.toStdString();
  }
}

// A row waiting for its key fetches the deposit and reports saved; without a deposit the caller
// is told to go on and request; an error or an unknown sender is a refusal.
TEST_F(PeerKeyTest, FetchForWaitingRowReportsSavedMissingOrRefused) {
  const QString key = HashKey::createRandomAESKeyString();
  alice->key_doSaveKeyApi(wrapFor(bobPair(), key), "bob", keyId, "alice", serverTime);
  ASSERT_FALSE(waitForDeposit("alice", "bob", keyId).isEmpty());

  FetchResult saved;
  bob->key_getChatKey(waitingRow("alice", bobRoomOfAlice, keyId), saved.completion());
  EXPECT_EQ(saved.wait(), std::make_pair(true, false));
  EXPECT_EQ(storedKey("bob", "alice", 2, keyId), key);

  FetchResult missing;
  bob->key_getChatKey(waitingRow("alice", bobRoomOfAlice, keyId + 1), missing.completion());
  EXPECT_EQ(missing.wait(), std::make_pair(false, false));

  FetchResult failed;
  scriptFetchReply("bob", {{"status", 0}, {"message", "down"}}, 500);
  bob->key_getChatKey(waitingRow("alice", bobRoomOfAlice, keyId + 2), failed.completion());
  EXPECT_EQ(failed.wait(), std::make_pair(false, true));

  LogCapture log;
  FetchResult stranger;
  bob->key_getChatKey(waitingRow("carol", bobRoomOfAlice, keyId + 3), stranger.completion());
  EXPECT_EQ(stranger.wait(), std::make_pair(false, true));
  EXPECT_TRUE(log.contains("some user save key user ise nil sender carol keyowner alice"));
  EXPECT_EQ(saved.count() + missing.count() + failed.count() + stranger.count(), 4);
}

// A stranger's first message: its room and sender are made by the receiving transaction, which
// may still be open when the fetch starts. The fetch waits for it instead of missing the sender.
TEST_F(PeerKeyTest, FetchForAStrangersFirstMessageWaitsForTheTransactionThatMadeItsRoom) {
  const QString key = HashKey::createRandomAESKeyString();
  scriptFetchReply("bob", {{"status", 1}, {"data", QJsonObject{{"key_ver", 1}, {"key", wrapFor(bobPair(), key)}}}});
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("bob"));
  ASSERT_TRUE(queue);
  std::promise<qint64> made;
  std::future<qint64> roomMade = made.get_future();
  std::promise<void> fetchStarted;
  std::future<void> started = fetchStarted.get_future();
  std::thread receiving([&] {
    queue->inTransaction([&](database::Connection& db, bool&) {
      Contact::autoAddContact(QStringLiteral("dave"), std::nullopt, db);
      const auto room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("dave"), ChatRoom::kTypePerson, db);
      made.set_value(room && room->chatRoomId() ? *room->chatRoomId() : -1);
      // Still open while the fetch looks the sender up.
      started.wait_for(std::chrono::seconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
  });
  const qint64 roomId = roomMade.get();
  ASSERT_GT(roomId, 0);
  FetchResult result;
  bob->key_getChatKey(waitingRow("dave", roomId, keyId), result.completion());
  fetchStarted.set_value();
  const auto report = result.wait();
  receiving.join();
  EXPECT_EQ(report, std::make_pair(true, false));
  EXPECT_EQ(storedKey("bob", "dave", 2, keyId), key);
}

// What a deposit unwraps to decides whether it is kept: only a key text of 64 hexadecimal
// digits is; another key version stores nothing and lets the caller go on to request.
TEST_F(PeerKeyTest, FetchedKeyIsStoredOnlyWhenItIsAKeyText) {
  const QString good = HashKey::createRandomAESKeyString();
  struct Case {
    const char* name;
    QJsonObject data;
    std::pair<bool, bool> report;
  };
  const std::vector<Case> cases = {
      {"key version 2", {{"key_ver", 2}, {"key", wrapFor(bobPair(), good)}}, {false, false}},
      {"empty key", {{"key_ver", 1}, {"key", wrapFor(bobPair(), QString())}}, {false, false}},
      {"not a key text", {{"key_ver", 1}, {"key", wrapFor(bobPair(), "not-a-key")}}, {false, false}},
      {"63 digits", {{"key_ver", 1}, {"key", wrapFor(bobPair(), good.left(63))}}, {false, false}},
      {"64 non-hex", {{"key_ver", 1}, {"key", wrapFor(bobPair(), QString(64, QLatin1Char('g')))}}, {false, false}},
      {"wrapped for another key", {{"key_ver", 1}, {"key", wrapFor(strangerPair(), good)}}, {false, false}},
      {"a key text", {{"key_ver", 1}, {"key", wrapFor(bobPair(), good)}}, {true, false}},
  };
  qint64 id = keyId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    scriptFetchReply("bob", {{"status", 1}, {"data", c.data}});
    FetchResult result;
    bob->key_getChatKey(waitingRow("alice", bobRoomOfAlice, id), result.completion());
    EXPECT_EQ(result.wait(), c.report);
    EXPECT_EQ(storedKey("bob", "alice", 2, id), c.report.first ? good : QString());
  }
  EXPECT_EQ(keyRowCount("bob"), 1);
}

// Another device of the account asks: the key goes out wrapped with the account's own public key
// (here the service holds none for it), and the device that lacked it keeps it as its own key
// for the room's contact.
TEST_F(PeerKeyTest, SelfRequestIsAnsweredWithOwnPublicKey) {
  emulator->control(QStringLiteral("keys.setDefaultKey"),
                    {{"account", "alice"}, {"defaultKey", strangerPair().publicKey}});
  const QString key = HashKey::createRandomAESKeyString();
  storeKey("alice", "bob", 1, keyId, key);

  alice->key_someUserAskKey("alice", keyId, "bob", sendTime, serverTime);
  const QJsonObject deposit = waitForDeposit("alice", "alice", keyId);
  ASSERT_FALSE(deposit.isEmpty());
  EXPECT_EQ(unwrapWith(alicePair(), deposit.value("key").toString()), key);

  // The asking device has no key of that id yet.
  inDBOf("alice", [&](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM ContactKey"), {}); });
  alice->key_someUserSaveKey("alice", QJsonValue(double(keyId)), "bob");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !storedKey("alice", "bob", 1, keyId).isNull(); }));
  EXPECT_EQ(storedKey("alice", "bob", 1, keyId), key);
  EXPECT_EQ(keyRowCount("alice"), 1);
}

// A device that does not hold the asked key says so and uploads nothing; another device may.
TEST_F(PeerKeyTest, DeviceWithoutTheKeyUploadsNothing) {
  LogCapture log;
  alice->key_someUserAskKey("bob", keyId, "alice", sendTime, serverTime);
  ASSERT_TRUE(log.waitFor(QStringLiteral("some people ask key key not found %1").arg(keyId)));
  EXPECT_EQ(uploads(), 0);
}

// A request the service does not accept leaves the AskKey record as it was, so the next batch
// may ask again at once; accepted ones raise the wait by two days up to fourteen.
TEST_F(PeerKeyTest, OnlyAcceptedRequestsLengthenTheCoolDown) {
  const qint64 userId = AccountPreferenceManager::instance().getAccountID("bob");
  const QString path = QStringLiteral("/brisvane/user/%1/ask_key").arg(userId);
  LogCapture log;
  const QString refused = QStringLiteral("key_doAskKey not accepted hashID:%1").arg(keyId);

  emulator->respond({{"method", "PUT"}, {"path", path}, {"status", 200}, {"json", QJsonObject{{"status", 0}}}});
  bob->key_sendAskKeyWithDbChatSender("alice", keyId, "alice");
  ASSERT_TRUE(log.waitFor(refused));
  EXPECT_FALSE(askKeyOf("bob", keyId));

  const QList<int> expected = {0, 2, 4, 6, 8, 10, 12, 14, 14};
  for (int i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const QString accepted = QStringLiteral("key_doAskKey accepted hashID:%1 coldDown:%2").arg(keyId).arg(expected[i]);
    // Counted before the request: its line may be logged before this thread looks.
    const qsizetype before = log.count(accepted);
    bob->key_sendAskKeyWithDbChatSender("alice", keyId, "alice");
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.count(accepted) > before; }));
    const AskKeyPtr record = askKeyOf("bob", keyId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->coldDown(), expected[i]);
  }

  // Rejected by status, by an HTTP error: the record stays as the last accepted request left it.
  AskKeyPtr before = askKeyOf("bob", keyId);
  inDBOf("bob", [&](database::Connection& db) {
    before->sendTime = 1600000000.0;
    before->udpateSendTimeWithDB(db);
  });
  emulator->respond({{"method", "PUT"}, {"path", path}, {"status", 200}, {"json", QJsonObject{{"status", 0}}}});
  emulator->respond({{"method", "PUT"}, {"path", path}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  for (int i = 0; i < 2; ++i) {
    const qsizetype seen = log.count(refused);
    bob->key_sendAskKeyWithDbChatSender("alice", keyId, "alice");
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.count(refused) > seen; }));
  }
  const AskKeyPtr after = askKeyOf("bob", keyId);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->coldDown(), 14);
  EXPECT_EQ(after->sendTime, 1600000000.0);
}

// Only keys of the conversation between this account and the asker are answered.
TEST_F(PeerKeyTest, RequestsOutsideTheConversationAreNotAnswered) {
  seedRoom("alice", "carol");
  const QString key = HashKey::createRandomAESKeyString();
  storeKey("alice", "bob", 1, keyId, key);
  storeKey("alice", "carol", 1, keyId + 1, HashKey::createRandomAESKeyString());
  storeKey("alice", "bob", 2, keyId + 2, HashKey::createRandomAESKeyString());

  struct Case {
    const char* name;
    QString asker;
    qint64 keyId;
    QString keyOwner;
    QString line;  // the line that ends an unanswered request
  };
  const std::vector<Case> unanswered = {
      {"key owner a third account", "bob", keyId, "carol",
       QStringLiteral("some people ask key refused, key owner carol")},
      {"key of another conversation", "bob", keyId + 1, "alice",
       QStringLiteral("some people ask key key not found %1").arg(keyId + 1)},
      {"key the asker made", "bob", keyId + 2, "alice",
       QStringLiteral("some people ask key key not found %1").arg(keyId + 2)},
      {"asker not a contact", "dave", keyId, "alice", QStringLiteral("some people ask key but not my contact??")},
      {"self asking for a key of nobody", "alice", keyId, "dave",
       QStringLiteral("some people ask key but not my contact??")},
  };
  for (const Case& c : unanswered) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    alice->key_someUserAskKey(c.asker, c.keyId, c.keyOwner, sendTime, serverTime);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !log.lines(c.line).isEmpty(); })) << c.line.toStdString();
  }
  EXPECT_EQ(uploads(), 0);

  // The key owner may be named as either side of the conversation.
  alice->key_someUserAskKey("bob", keyId, "bob", sendTime, serverTime);
  const QJsonObject deposit = waitForDeposit("alice", "bob", keyId);
  ASSERT_FALSE(deposit.isEmpty());
  EXPECT_EQ(unwrapWith(bobPair(), deposit.value("key").toString()), key);
  EXPECT_EQ(uploads(), 1);
}

// One answer per asker and key within ten minutes; repeated requests are dropped meanwhile.
TEST_F(PeerKeyTest, RepeatedRequestIsAnsweredOncePerTenMinutes) {
  LogCapture log;
  storeKey("alice", "bob", 1, keyId, HashKey::createRandomAESKeyString());
  alice->key_someUserAskKey("bob", keyId, "alice", sendTime, serverTime);
  ASSERT_FALSE(waitForDeposit("alice", "bob", keyId).isEmpty());
  alice->key_someUserAskKey("bob", keyId, "alice", sendTime, serverTime);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !log.lines(QStringLiteral("some people ask key dropped, answered lately")).isEmpty(); }));
  EXPECT_EQ(uploads(), 1);

  // Once the last answer is ten minutes old, the same request is answered again.
  alice->setSaveKeyTime("bob", QString::number(keyId), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 601);
  alice->key_someUserAskKey("bob", keyId, "alice", sendTime, serverTime);
  EXPECT_TRUE(testsupport::spinUntil([&] { return uploads() == 2; }));
}

// However many keys are asked for, at most twenty answers go out in a minute.
TEST_F(PeerKeyTest, AnswersPerMinuteAreCapped) {
  LogCapture log;
  for (int i = 0; i <= 20; ++i) storeKey("alice", "bob", 1, keyId + i, HashKey::createRandomAESKeyString());
  for (int i = 0; i <= 20; ++i) alice->key_someUserAskKey("bob", keyId + i, "alice", sendTime, serverTime);
  const QString dropped = QStringLiteral("some people ask key dropped, too many answers");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !log.lines(dropped).isEmpty(); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return uploads() == 20; }));
  EXPECT_EQ(log.lines(dropped).size(), 1);
  EXPECT_TRUE(depositOf("alice", "bob", keyId + 20).isEmpty());
}

// A stored key is put to use at once: the message that waited for it is decrypted.
TEST_F(PeerKeyTest, StoredKeyDecryptsTheMessageThatWaitedForIt) {
  const QString key = HashKey::createRandomAESKeyString();
  storeKey("bob", "alice", 1, keyId, key);
  decodetest::Rows rows;
  rows.account = "alice";
  rows.servicer = alice;
  rows.room = ChatRoom::getOrCreateChatRoomByAccountName("bob", ChatRoom::kTypePerson);
  ASSERT_TRUE(rows.room && rows.room->chatRoomId() && rows.room->ownContact);
  const QString hck = decodetest::contentKey();
  const ChatPtr row =
      rows.received(2, HashKey::encodeStr(decodetest::textPayload("hello alice"), key, hck, 2), keyId, hck);
  ASSERT_TRUE(decodetest::Rows::waiting(row));

  bob->key_someUserAskKey("alice", keyId, "bob", sendTime, serverTime);
  ASSERT_FALSE(waitForDeposit("bob", "alice", keyId).isEmpty());
  alice->key_someUserSaveKey("bob", double(keyId), "bob");
  EXPECT_TRUE(testsupport::spinUntil([&] { return decodetest::Rows::storedMessage(row) == "hello alice"; }));
  EXPECT_EQ(storedKey("alice", "bob", 2, keyId), key);
}

// Bob logs out and his data is deleted while his key request is on its way: the answer reaches a
// stopped servicer and is dropped, so no database of his comes back to hold the request's record.
TEST_F(PeerKeyTest, AnAnswerAfterALogoutThatDeletedTheDataIsDropped) {
  const qint64 userId = AccountPreferenceManager::instance().getAccountID("bob");
  const QString path = QStringLiteral("/brisvane/user/%1/ask_key").arg(userId);
  const QString file = DataBaseManager::databasePathForAccount(QStringLiteral("bob"));
  ASSERT_TRUE(QFileInfo::exists(file));
  emulator->respond({{"method", "PUT"}, {"path", path}, {"hold", "ask"}});
  LogCapture log;
  bob->key_sendAskKeyWithDbChatSender("alice", keyId, "alice");
  ASSERT_TRUE(emulator->waitForRequests(path, 1));

  bob->terminateSchedule();
  DataBaseManager::instance().deleteDBByAccountName(QStringLiteral("bob"));
  emulator->control("release", {{"name", "ask"}});
  const QString dropped = QStringLiteral("receive servicer of bob terminated, reply dropped");
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains(dropped) || QFileInfo::exists(file); }));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(log.contains(QStringLiteral("key_doAskKey accepted hashID:%1 coldDown:0").arg(keyId)));
  bob.reset();
}

// An id that is neither a number nor a text names no key: nothing is fetched.
TEST_F(PeerKeyTest, KeyIdOfAnotherTypeFetchesNothing) {
  LogCapture log;
  bob->key_someUserSaveKey("alice", QJsonValue(true), "alice");
  ASSERT_TRUE(log.waitFor("some user save key without a key id sender alice"));
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/user/")).isEmpty());
}

}  // namespace
