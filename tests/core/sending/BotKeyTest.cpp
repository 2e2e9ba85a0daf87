// Chat keys of bots and business accounts: fetched from the emulator wrapped for the account's
// real RSA key, unwrapped, stored as the bot contact's current key; retried with a capped
// back-off on a background queue, one fetch loop per bot, a newer version replacing the target.
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QJsonArray>
#include <chrono>
#include <thread>

#include "EngineTestSupport.h"
#include "HubAnnouncements.h"
#include "LogCapture.h"
#include "MessageRows.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"

namespace {

// Two names for one account: the contact, its room and its fetch loop are looked up by kBot, while
// request paths and the emulator's keys go by kBusinessId. autoAddBotContact in SetUp ties them
// together, so both must be passed as a pair.
const QString kBot = QStringLiteral("@shop");
constexpr qint64 kBusinessId = 77;

// Lets a unique_ptr own an OpenSSL key, which must be released by EVP_PKEY_free and not by delete.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
// Frees the context on every way out of wrap, the early return included.
struct CtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// An RSA key pair as the account keeps it: bare Base64 bodies of the PKCS #1 private key and of
// the SubjectPublicKeyInfo public key.
struct RsaPair {
  // Stays empty when no key could be generated, which is what SetUp checks before it goes on.
  QString privateBody;
  QString publicBody;
  // Owns the key pair that wrap encrypts with, which also makes an RsaPair movable but not
  // copyable.
  std::unique_ptr<EVP_PKEY, PkeyFree> key;

  static RsaPair generate() {
    RsaPair pair;
    pair.key.reset(EVP_RSA_gen(2048));
    EXPECT_TRUE(pair.key);
    if (!pair.key) return pair;
    // A null pointer makes i2d allocate the buffer and return its length. The caller must free it,
    // and der must be null again before the second call, or OpenSSL would write through the freed
    // pointer.
    unsigned char* der = nullptr;
    int length = i2d_PrivateKey(pair.key.get(), &der);
    pair.privateBody = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
    OPENSSL_free(der);
    der = nullptr;
    length = i2d_PUBKEY(pair.key.get(), &der);
    pair.publicBody = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
    OPENSSL_free(der);
    return pair;
  }
  // Base64 of the text wrapped with the public key, PKCS #1 v1.5, as the service sends it.
  QString wrap(const QString& text) const {
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    const QByteArray in = text.toUtf8();
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
    // The encrypt call without an output buffer only reports the size needed and encrypts nothing.
    // PKCS #1 v1.5 takes 11 bytes of the 256 of a 2048-bit key, so the text may be at most 245
    // bytes; a 64-character chat key fits.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &length, data, size_t(in.size())) <= 0) {
      // ASSERT cannot be used in a function that returns a value, so the failure is recorded and a
      // null string goes back.
      ADD_FAILURE() << "RSA wrap failed";
      return {};
    }
    QByteArray out(qsizetype(length), '\0');
    EXPECT_GT(
        EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, data, size_t(in.size())), 0);
    // The second call sets length to the bytes really written, so the buffer is cut to it before
    // encoding. 256 bytes give 344 Base64 characters.
    out.truncate(qsizetype(length));
    return QString::fromLatin1(out.toBase64());
  }
};

class BotKeyTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before its state is used.
    if (HasFatalFailure()) return;
    rsa = RsaPair::generate();
    ASSERT_FALSE(rsa.privateBody.isEmpty());
    // Both halves must belong to the same pair: the public key goes out with the request, and the
    // private key opens the reply.
    DataBaseManager::instance().setDefaultRSAPrikey(rsa.privateBody);
    DataBaseManager::instance().setDefaultRSAPublickey(rsa.publicBody);
    auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    // The contact has to exist before contactId is read below, since keys are stored under that
    // id.
    queue->inDatabase([](database::Connection& db) { Contact::autoAddBotContact(kBot, kBusinessId, db); });
    contactId = botContact()->contactId();
    ASSERT_TRUE(contactId);
    // Shrinks the retry delays a thousandfold, so the first wait of 3 seconds takes 3
    // milliseconds. The setting is static and outlives the test, so TearDown puts it back.
    PersistentIMManager::setBotKeyRetryUnitForTesting(0.001);
  }
  void TearDown() override {
    // A loop still running would go on using the engine while the base class takes it down. The
    // short retry unit stays in force until the loop has ended, which keeps this wait brief.
    EXPECT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning(kBot); }, 20000));
    PersistentIMManager::setBotKeyRetryUnitForTesting(1.0);
    enginetest::EngineTest::TearDown();
  }

  static PersistentIMManager& manager() { return PersistentIMManager::instance(); }
  static ContactPtr botContact() { return Contact::readByAccountName(kBot); }
  // Version 3 gives "/user/alice/77/get_chat_key/3".
  static QString chatKeyPath(qint64 version) {
    return QStringLiteral("/user/alice/%1/get_chat_key/%2").arg(kBusinessId).arg(version);
  }
  // Makes the emulator hold a key for this version and returns it as plain text, for comparison
  // with what gets stored. A test that wants a successful fetch calls it first.
  QString serviceKey(qint64 version) {
    return emulator->control("keys.setBotKey", {{"accountId", kBusinessId}, {"keyVer", version}}).toString();
  }
  // Asks for the version and waits until the bot's fetch loop has ended.
  static void fetchAndWait(qint64 version) {
    // The wait works because a started loop already counts as running when this call returns. If
    // no loop is started, the wait ends at once.
    manager().updateBusinessAccountChatKey(kBusinessId, version, kBot);
    EXPECT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning(kBot); }, 20000));
  }
  QStringList chatKeyRequests() {
    QStringList paths;
    for (const QJsonValue& request : emulator->requests(QStringLiteral("/user/alice/")))
      paths << request.toObject().value("path").toString();
    return paths;
  }
  QString storedKey(qint64 version) const {
    const HashKeyPtr key = HashKey::getHashKeyFromKeyTableByType(1, version, contactId, nullptr);
    // A null string means that no key is stored under this version, so tests compare with
    // QString() to prove absence.
    return key ? key->key : QString();
  }
  int storedKeyCount() const {
    // Stays -1 when the count could not be read, so a failed read is not taken for an empty table.
    int count = -1;
    auto queue = DataBaseManager::instance().getDBQueue();
    if (!queue) return count;
    queue->inDatabase([&](database::Connection& db) {
      // Counts the keys of all versions for this contact, so a key stored under an unexpected
      // version shows up too.
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT COUNT(*) AS n FROM ContactKey WHERE contact_id=? AND hash_type=1"), {*contactId});
      if (rs.next()) count = int(rs.longLongIntForColumn(QStringLiteral("n")));
    });
    return count;
  }

  // The bot's room, with the account's receive servicer running, and two of the bot's messages
  // sealed with the key of version 3, waiting for it.
  QList<ChatPtr> waitingBotRoomRows(const QString& key) {
    auto& system = DNMRIMSystem::defaultIMSystem();
    // The factory is registered before the start, so that the account's servicer can be created
    // from it; the check below confirms that it is there.
    system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
                                   [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
    system.startWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(DNMRIMMessageReceiveServicer::forAccount(QStringLiteral("alice")));
    room = ChatRoom::getOrCreateChatRoomByAccountName(kBot, 3);
    EXPECT_TRUE(room && room->chatRoomId());
    // EXPECT does not stop the function, so this keeps the code below from using a missing room.
    // The empty list then fails the caller's size check.
    if (!room || !room->chatRoomId()) return {};
    // The same content key goes into encodeStr and into the row, because decryption needs it
    // together with the chat key.
    const QString contentKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const double now = QDateTime::currentSecsSinceEpoch();
    QList<ChatPtr> waiting;
    for (const QString& text : {QStringLiteral("first"), QStringLiteral("second")}) {
      const QString payload = QStringLiteral("{\"msg\":\"%1\"}").arg(text);
      // hashId 3 names the key version that opens the row, and hash type 5 matches the last
      // argument of encodeStr. If these differed from the sealing values, the new key could not
      // open the text. Status -2 marks a row that is not decrypted yet.
      const ChatPtr row =
          messagerows::chat(int(*room->chatRoomId()))
              .sender(kBot)
              .status(-2)
              .readCount(0)
              .show(0)
              .fromDevice(0)
              .time(now)
              .serverTime(now)
              .hashType(5)
              .hashId(3)
              .hashContentKey(contentKey)
              .text(QString::fromUtf8(
                  QJsonDocument(QJsonObject{{"hash_content", HashKey::encodeStr(payload, key, contentKey, 5)}})
                      .toJson(QJsonDocument::Compact)))
              .build();
      EXPECT_TRUE(row->create());
      waiting << row;
    }
    // Confirms that both rows really count as waiting; otherwise a later check for an empty list
    // would prove nothing.
    EXPECT_EQ(room->unDecodeFileTypeMessages().size(), 2);
    return waiting;
  }

  RsaPair rsa;
  // Filled by SetUp, which stops if it is missing; storedKeyCount relies on that when it
  // dereferences it.
  std::optional<qint64> contactId;
  // Null until waitingBotRoomRows has created the room, so only tests that call it may use this.
  ChatRoomPtr room;
};

TEST_F(BotKeyTest, RetryDelayDoublesFromThreeSecondsUpToOneMinute) {
  // Each delay is 3 times 2 to the power of failures - 1: the fifth is 3 * 16 = 48, and the sixth
  // would be 96 but is capped at 60. The count starts at 1.
  const QList<double> expected = {3, 6, 12, 24, 48, 60, 60, 60};
  for (int failures = 1; failures <= expected.size(); ++failures)
    EXPECT_EQ(PersistentIMManager::botKeyRetryDelay(failures), expected[failures - 1]) << failures;
  // Doubling this often would overflow any integer, so the cap must hold for huge counts as well.
  EXPECT_EQ(PersistentIMManager::botKeyRetryDelay(1000000), 60);
}

TEST_F(BotKeyTest, CurrentKeyMakesNoRequest) {
  // No request is made when two things hold together: the key of version 3 is stored and the
  // contact names version 3 as current. The next test breaks one or both of them.
  ASSERT_TRUE(HashKey::setHashKeyToKeyTable(QString(64, 'a'), 1, 3, contactId, 1700000000, nullptr));
  ContactPtr contact = botContact();
  contact->encodeHashID = 3;
  contact->updateEncdeHashID();
  // Drops what was recorded so far, so the list below shows only what this fetch asked for.
  emulator->clearRequests();

  fetchAndWait(3);
  EXPECT_TRUE(chatKeyRequests().isEmpty());
  EXPECT_EQ(storedKey(3), QString(64, 'a'));
}

TEST_F(BotKeyTest, KeyIsFetchedUnwrappedAndBecomesCurrent) {
  struct Case {
    const char* name;
    bool keyStored;
    std::optional<qint64> encodeHashID;
  };
  // The second case runs on what the first left behind. It overwrites the stored key with a dummy
  // and sets the contact back to version 2, so a key is there but is not the current one.
  for (const Case& c : {Case{"nothing stored", false, std::nullopt}, Case{"stored but not current", true, 2}}) {
    SCOPED_TRACE(c.name);
    if (c.keyStored) {
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(QString(64, 'b'), 1, 3, contactId, 1700000000, nullptr));
    }
    ContactPtr contact = botContact();
    contact->encodeHashID = c.encodeHashID;
    contact->updateEncdeHashID();
    const QString key = serviceKey(3);
    emulator->clearRequests();
    testlog::LogCapture log;

    fetchAndWait(3);
    ASSERT_EQ(chatKeyRequests(), QStringList{chatKeyPath(3)});
    const QJsonObject request = emulator->lastRequest(chatKeyPath(3));
    // The header carries the public key in its X.509 text form, encoded in Base64 once more as a
    // whole.
    EXPECT_EQ(request.value("headers").toObject().value("public_key").toString(),
              QString::fromLatin1(
                  DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(rsa.publicBody).toUtf8().toBase64()));
    // In the second case this also shows that the fetched key replaced the dummy of 64 b's.
    EXPECT_EQ(storedKey(3), key);
    EXPECT_EQ(botContact()->encodeHashID, std::optional<qint64>(3));
    EXPECT_TRUE(log.contains("get bot chat key Success, new chat key version 3 , bot encode hashID 3"));
    // The key itself must not reach the log. Looking for its first 16 characters also catches a
    // line that prints it shortened.
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(key.left(16))) << line.toStdString();
  }
}

TEST_F(BotKeyTest, ReplyOfAnotherVersionIsStoredUnderThatVersion) {
  const QString key = QStringLiteral("4444444444444444444444444444444444444444444444444444444444444444");
  // The request asks for version 3 but the reply says 4. The key is wrapped with the account's own
  // public key, so it opens normally and only the version differs.
  emulator->respond({{"method", "GET"},
                     {"path", chatKeyPath(3)},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"chatKey", rsa.wrap(key)}, {"keyVer", 4}}}});

  fetchAndWait(3);
  EXPECT_EQ(storedKey(4), key);
  EXPECT_EQ(storedKey(3), QString());
  EXPECT_EQ(botContact()->encodeHashID, std::optional<qint64>(4));
}

TEST_F(BotKeyTest, FailedRepliesAreRetriedOffTheMainThreadUntilOneKeyIsStored) {
  const QString key = serviceKey(3);
  // This answer is used twice. The third request then gets the key that serviceKey set up, which
  // gives the three requests expected below.
  emulator->respond({{"method", "GET"},
                     {"path", chatKeyPath(3)},
                     {"status", 500},
                     {"times", 2},
                     {"json", QJsonObject{{"status", 0}, {"message", "down"}}}});

  manager().updateBusinessAccountChatKey(kBusinessId, 3, kBot);
  // The main thread's event loop does not run while the fetch goes on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Sleeping instead of spinning keeps the event loop still, so a retry that depended on the main
  // thread would never come and the deadline would end the wait.
  while (botContact()->encodeHashID != std::optional<qint64>(3) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(botContact()->encodeHashID, std::optional<qint64>(3));
  // The contact can already be current shortly before the loop is marked as ended, so the end is
  // awaited separately.
  ASSERT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning(kBot); }, 20000));
  EXPECT_EQ(chatKeyRequests(), (QStringList{chatKeyPath(3), chatKeyPath(3), chatKeyPath(3)}));
  EXPECT_EQ(storedKey(3), key);
  EXPECT_EQ(storedKeyCount(), 1);
}

TEST_F(BotKeyTest, CallsWhileALoopRunsJoinIt) {
  serviceKey(3);
  // One refusal keeps the loop alive into a retry, so the later calls meet a loop that is still at
  // work.
  emulator->respond({{"method", "GET"},
                     {"path", chatKeyPath(3)},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 0}, {"message", "busy"}}}});
  emulator->clearRequests();

  for (int i = 0; i < 3; ++i) manager().updateBusinessAccountChatKey(kBusinessId, 3, kBot);
  EXPECT_TRUE(manager().isBotKeyLoopRunning(kBot));
  ASSERT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning(kBot); }, 20000));

  // One refusal, one success: the later calls started no requests of their own.
  EXPECT_EQ(chatKeyRequests(), (QStringList{chatKeyPath(3), chatKeyPath(3)}));
  EXPECT_EQ(botContact()->encodeHashID, std::optional<qint64>(3));
  EXPECT_EQ(storedKeyCount(), 1);
}

TEST_F(BotKeyTest, NewerVersionReplacesTheTargetOfTheRunningLoop) {
  serviceKey(4);  // version 3 is unknown to the service: every ask for it is refused
  emulator->clearRequests();

  manager().updateBusinessAccountChatKey(kBusinessId, 3, kBot);
  // Two requests for version 3 show that the loop is already retrying, so the calls below meet a
  // running loop and not a fresh start.
  ASSERT_TRUE(emulator->waitForRequests(chatKeyPath(3), 2));
  manager().updateBusinessAccountChatKey(kBusinessId, 2, kBot);  // older: ignored
  manager().updateBusinessAccountChatKey(kBusinessId, 4, kBot);
  ASSERT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning(kBot); }, 20000));

  const QStringList requests = chatKeyRequests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.last(), chatKeyPath(4));
  EXPECT_EQ(requests.count(chatKeyPath(4)), 1);
  // How many times version 3 is asked for depends on timing, so only the split is checked: one
  // request for 4, and the rest for 3. That leaves no room for a request for version 2.
  EXPECT_EQ(requests.count(chatKeyPath(3)), requests.size() - 1);
  EXPECT_EQ(botContact()->encodeHashID, std::optional<qint64>(4));
  EXPECT_EQ(storedKeyCount(), 1);
}

TEST_F(BotKeyTest, NothingHappensWithoutArgumentsContactOrPrivateKey) {
  serviceKey(3);
  testlog::LogCapture log;
  manager().updateBusinessAccountChatKey(std::nullopt, 3, kBot);
  manager().updateBusinessAccountChatKey(kBusinessId, std::nullopt, kBot);
  // One line for each of the two calls above, the one without an account id and the one without a
  // version.
  EXPECT_EQ(log.count("updateBusinessAccountChatKey fail, some is null"), 2);
  emulator->clearRequests();
  manager().updateBusinessAccountChatKey(kBusinessId, 3, QStringLiteral("@nobody"));
  EXPECT_TRUE(testsupport::spinUntil([] { return !manager().isBotKeyLoopRunning("@nobody"); }, 20000));
  EXPECT_TRUE(chatKeyRequests().isEmpty());

  // Without the account's private key the reply cannot be opened: logged, nothing stored, no retry.
  DataBaseManager::instance().setDefaultRSAPrikey(QString());
  ContactPtr contact = botContact();
  // With no current version on the contact the key counts as missing, so the fetch really goes out
  // and gets as far as the reply.
  contact->encodeHashID = std::nullopt;
  contact->updateEncdeHashID();
  fetchAndWait(3);
  EXPECT_TRUE(log.contains("some user save key for you, but defaultRSAPrikey is nil"));
  // Exactly one request: asking again could not help while the private key is missing, so this
  // failure ends the loop, unlike a refused request.
  EXPECT_EQ(chatKeyRequests(), QStringList{chatKeyPath(3)});
  EXPECT_EQ(storedKeyCount(), 0);
}

TEST_F(BotKeyTest, UnreadableReplyIsLoggedAndNotRetried) {
  // The key is wrapped for a freshly made pair, so the account's private key does not fit it,
  // although the reply itself reports success.
  emulator->respond({{"method", "GET"},
                     {"path", chatKeyPath(3)},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"chatKey", RsaPair::generate().wrap("x")}, {"keyVer", 3}}}});
  testlog::LogCapture log;
  fetchAndWait(3);
  EXPECT_TRUE(log.contains("get bot chat key fail, rsa decode fail"));
  EXPECT_EQ(chatKeyRequests(), QStringList{chatKeyPath(3)});
  EXPECT_EQ(storedKeyCount(), 0);
}

TEST_F(BotKeyTest, MessagesWaitingInTheBotRoomAreDecryptedWithTheNewKey) {
  // The rows must be sealed with the very key that the service will hand out, so it is set up
  // before they are written.
  const QString key = serviceKey(3);
  const QList<ChatPtr> waiting = waitingBotRoomRows(key);
  ASSERT_EQ(waiting.size(), 2);

  fetchAndWait(3);
  EXPECT_EQ(storedKey(3), key);
  EXPECT_TRUE(room->unDecodeFileTypeMessages().isEmpty());
  for (const ChatPtr& row : waiting) {
    // Read again by id, because the copies in waiting still hold the sealed text.
    const ChatPtr stored = Chat::read(row->chatId().value_or(0));
    ASSERT_TRUE(stored) << "the row is shown";
    EXPECT_NE(stored->sendStatus, -2);
    EXPECT_TRUE(stored->text().contains(row == waiting.first() ? "first" : "second"));
  }
}

// The decoded rows reach the message hub once their unit of work committed: a flush of the hub
// while it is open (its timer fires whenever it likes; here each decoded unread row's desktop
// notification forces one) would announce the room to the chat list, whose read-only reads
// cannot see the unit yet, and no later notice would mend its last message.
TEST_F(BotKeyTest, DecodedBotRoomRowsAreAnnouncedOnceTheirUnitCommitted) {
  const QString key = QString(64, 'c');
  const QList<ChatPtr> waiting = waitingBotRoomRows(key);
  ASSERT_EQ(waiting.size(), 2);
  // The key is stored directly, with no fetch, so that the decode step can be called by itself
  // below.
  ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key, 1, 3, contactId, 1700000000, nullptr));
  // Rows an earlier step left with the hub go before the test watches it.
  hubtest::flushHubNow();
  // The scheduler is static, so the destructor clears it even when an ASSERT leaves the test
  // early; otherwise later tests would flush the hub on each notification.
  struct FlushPerNotification {
    FlushPerNotification() {
      receiving::ReceiveNotifications::setScheduler(
          [](const receiving::ReceivedMessageNotification&, database::Connection&) { hubtest::flushHubNow(); });
    }
    ~FlushPerNotification() { receiving::ReceiveNotifications::setScheduler({}); }
  } flushes;
  // Created after the flush above, so it records only what is announced from here on.
  const hubtest::Announced announced;

  manager().decodeAndPublishChatFromBotContact(botContact());
  ASSERT_TRUE(room->unDecodeFileTypeMessages().isEmpty());
  // Checked before the next flush. Each notification has already forced a flush during the
  // decoding, so an id here would mean that a row reached the hub too early.
  EXPECT_TRUE(announced.lastIds().isEmpty()) << "announced while the unit was open";
  hubtest::flushHubNow();
  // Two rows were decoded, but the room is announced once, with the later row as its last message.
  EXPECT_EQ(announced.lastIds(), QList<qint64>{waiting.last()->chatId().value_or(0)});
}

TEST_F(BotKeyTest, WithoutABotRoomTheKeyIsStoredAndNothingIsDecoded) {
  const QString key = serviceKey(3);
  fetchAndWait(3);
  EXPECT_EQ(storedKey(3), key);
  // Storing the key must not create a room as a side effect.
  EXPECT_FALSE(ChatRoom::readByContactID(contactId, 3));
}

}  // namespace
