// The key exchange manager against the emulator's key directory: the connect-time check of the
// account's own keys with each of its outcomes, the contact-key, deposit and fetch operations
// with the replies they accept or refuse, and opening an exchange from either side.
#include <QJsonDocument>
#include <atomic>

#include "KeyExchangeTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

using kextest::AccountKeys;

// The public-key path serves the account's own check and the contact lookup. The encaped-key path
// serves both the POST that deposits an exchange and the GET that fetches one, so scripted replies
// for it can name a method.
const QString kPublicKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/public-key");
const QString kEncapedKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/encaped-key");

// Every call of one completion, with the queue it ran on.
template <typename... Args>
class Calls {
 public:
  using Entry = std::tuple<std::decay_t<Args>...>;
  // The returned callback holds its own reference to the state, so it may still run after this
  // Calls object has left scope, for example when a test ends early on a failed assertion.
  std::function<void(Args...)> completion() {
    auto state = state_;
    return [state](Args... args) {
      std::lock_guard lock(state->mutex);
      // Arguments are stored as decayed copies, so an entry stays readable after a referenced
      // argument is gone. Entry and label are added under one lock, which keeps index i of both
      // containers on the same call.
      state->entries.push_back(Entry(args...));
      state->labels.append(platform::DispatchQueue::currentLabel());
    };
  }
  // Returns true as soon as one call is recorded and false on timeout. It does not show that no
  // second call follows; tests that need an exact count let the reply settle and then look at the
  // size of entries().
  bool wait(int timeoutMs = 15000) const {
    auto state = state_;
    return testsupport::spinUntil(
        [state] {
          std::lock_guard lock(state->mutex);
          return !state->entries.empty();
        },
        timeoutMs);
  }
  // Returns a copy taken under the lock, because completions may still be adding entries from
  // another queue.
  std::vector<Entry> entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
  }
  QStringList labels() const {
    std::lock_guard lock(state_->mutex);
    return state_->labels;
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<Entry> entries;
    QStringList labels;
  };
  // Shared with each callback handed out by completion(), so several operations can report into
  // one Calls object.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

using SecretCalls = Calls<qint64, const std::optional<PQEncryptKey>&>;

class KeyExchangeManagerTest : public kextest::KeyExchangeTest {
 protected:
  // Lets a reply that should call nothing arrive and be handled.
  void settle(const QString& path, int count) {
    // The count is the total of requests on this path since the test began, not the number of new
    // ones. A fatal assertion here returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(emulator->waitForRequests(path, count));
    ASSERT_TRUE(testsupport::drainWithNetwork());
  }
  // Grows over the whole test, so callers either compare it before and after a step or add one for
  // the request they are about to send.
  int requestCount(const QString& path) { return emulator->requests(path).size(); }
};

// --- The connect-time check ---

struct CheckCase {
  // Shown in the failure trace, since all rows run in one test. The defaults below describe an
  // account whose stored keys and version 4 match the directory, so a row names only what differs.
  // Designated initializers must follow the order of these fields.
  const char* name;
  // What is stored and published.
  bool storeEc = true;
  bool storeKem = true;
  qint64 storedVersion = 4;
  // Zero stands for an account with nothing published; the rows that use it expect neither a
  // logout nor a change to the keys.
  qint64 publishedVersion = 4;
  bool foreignEc = false;   // published X25519 key of another pair
  bool foreignKem = false;  // published ML-KEM key of another pair
  // The outcome.
  QString line;
  // Separate from logout because an account with one private key missing is logged out while the
  // key it still has is kept. Cleared means that both private and both public keys read back
  // empty.
  bool cleared = false;
  bool logout = false;
  bool publicKeysStored = false;
};

TEST_F(KeyExchangeManagerTest, CheckOutcomes) {
  // The rows also fix which condition wins. With published version 0 a foreign X25519 key is
  // ignored, so nothing is cleared. A missing private key logs out without clearing. Stored
  // version 3 against published version 4 clears and logs out although the keys themselves match.
  const QList<CheckCase> cases = {
      {.name = "keys match", .line = KeyExchangeManager::kLogKeyOk, .publicKeysStored = true},
      {.name = "nothing published, nothing stored",
       .storeEc = false,
       .storeKem = false,
       .storedVersion = 0,
       .publishedVersion = 0,
       .line = KeyExchangeManager::kLogPQVersionZero},
      {.name = "nothing published",
       .publishedVersion = 0,
       .foreignEc = true,
       .line = KeyExchangeManager::kLogPQVersionZero},
      {.name = "only the ML-KEM key stored",
       .storeEc = false,
       .line = KeyExchangeManager::kLogNoPrivateKey,
       .logout = true},
      {.name = "only the X25519 key stored",
       .storeKem = false,
       .line = KeyExchangeManager::kLogNoPrivateKey,
       .logout = true},
      {.name = "X25519 key of another pair",
       .foreignEc = true,
       .line = KeyExchangeManager::kLogClearAndLogout,
       .cleared = true,
       .logout = true},
      {.name = "ML-KEM key of another pair",
       .foreignKem = true,
       .line = KeyExchangeManager::kLogClearAndLogout,
       .cleared = true,
       .logout = true},
      {.name = "another version of the same keys",
       .storedVersion = 3,
       .line = KeyExchangeManager::kLogClearAndLogout,
       .cleared = true,
       .logout = true},
  };
  const AccountKeys own = AccountKeys::generate();
  const AccountKeys other = AccountKeys::generate();
  int n = 0;
  // Each row gets its own account, check1 to check8, so keys left by one row cannot influence the
  // next.
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString account = QStringLiteral("check%1").arg(++n);
    addAccount(account);
    LoginManager::instance().setLoginAccountName(account);  // the check needs no database
    if (c.storeEc) {
      ASSERT_TRUE(AccountPreferenceManager::instance().setECPrikey(own.ecPrivate, account));
    }
    if (c.storeKem) {
      ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKyberKemPrikey(own.kemSecret, account));
    }
    ASSERT_TRUE(AccountPreferenceManager::instance().setPQVersion(c.storedVersion, account));
    // Just the public halves are swapped. The stored private key then no longer belongs to the
    // published public key, which is the mismatch the self-tests have to notice.
    AccountKeys published = own;
    if (c.foreignEc) published.ecPublic = other.ecPublic;
    if (c.foreignKem) published.kemPublic = other.kemPublic;
    publish(account, published, c.publishedVersion);
    // Read back before the check runs, so the later comparison also covers rows where one key was
    // never stored: whatever the store reports for a missing key must be unchanged.
    const QString storedEc = AccountPreferenceManager::instance().getECPrikeyByAccountName(account);
    const QString storedKem = AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName(account);

    // Both recorders are created anew for each row and before the check starts. An earlier row's
    // line or logout therefore cannot satisfy this row's waits, and an early line cannot be
    // missed.
    recordtest::LogCapture log;
    kextest::LogoutRecorder logouts;
    // Held in a local until the row ends, because a check whose manager has been released ignores
    // its reply and the awaited line would never come.
    auto manager = KeyExchangeManager::create();
    manager->checkPQKeyStatusWithCheckAccountName(account);
    ASSERT_TRUE(log.waitFor(c.line));
    // The line comes first; the effects follow it on the same queue.
    if (c.logout) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return !logouts.accounts().isEmpty(); }));
    }
    if (c.publicKeysStored) {
      // Copying the keys follows the log line, so reading them straight after the line could still
      // find them empty.
      ASSERT_TRUE(testsupport::spinUntil([&] {
        return !AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName(account).isEmpty();
      }));
    }

    // What the directory was asked: the account's own keys, every flag on, with its token.
    const QJsonObject seen = emulator->lastRequest(kPublicKeyPath);
    // An exact comparison, so an extra or missing parameter fails too. The rsa flag is on here,
    // while a lookup of a contact's keys sends it as 0.
    EXPECT_EQ(seen.value("query").toObject(),
              (QJsonObject{{"targetUsername", account}, {"rsa", "1"}, {"ecdh", "1"}, {"kem", "1"}}));
    EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(),
              QStringLiteral("Bearer ") + QString::fromLatin1(tokenOf(account).toUtf8().toBase64()));

    // Compares the whole list, so a second logout or one for another account fails as well.
    EXPECT_EQ(logouts.accounts(), c.logout ? QStringList{account} : QStringList{});
    if (c.cleared) {
      EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName(account), "");
      EXPECT_EQ(AccountPreferenceManager::instance().getECPubkeyByAccountName(account), "");
      EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName(account), "");
      EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName(account), "");
    } else {
      // Covers the rows that log out without clearing: the one private key that was stored must
      // survive the logout.
      EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName(account), storedEc);
      EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName(account), storedKem);
    }
    // The public keys are copied only after both self-tests passed.
    EXPECT_EQ(AccountPreferenceManager::instance().getECPubkeyByAccountName(account),
              c.publicKeysStored ? own.ecPublic : "");
    EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPubkeyByAccountName(account),
              c.publicKeysStored ? own.kemPublic : "");
    // The check never changes the stored version.
    EXPECT_EQ(AccountPreferenceManager::instance().getPQVersionByAccountName(account), c.storedVersion);
    if (c.publicKeysStored) {
      EXPECT_TRUE(log.contains("testECDecryption success"));
      EXPECT_TRUE(log.contains("testKemDecryption success"));
    }
    // The row with published version 0 also has a foreign X25519 key, but its check ends at the
    // version, so no self-test failure is expected in its log.
    if (c.foreignEc && c.publishedVersion != 0) {
      EXPECT_TRUE(log.contains("testECDecryption fail"));
    }
    if (c.foreignKem) {
      EXPECT_TRUE(log.contains("testKemDecryption fail"));
    }
  }
}

TEST_F(KeyExchangeManagerTest, CheckIgnoresUnusableRepliesAndUnknownAccounts) {
  const AccountKeys own = AccountKeys::generate();
  storeOwnKeys("alice", own, 4);
  // The directory holds a matching set, so an unscripted reply would pass the check. Seeing the
  // failure line therefore shows that the scripted reply was the one handled.
  publish("alice", own, 4);
  kextest::LogoutRecorder logouts;
  auto manager = KeyExchangeManager::create();

  // Replies the check cannot use change nothing.
  const QList<QJsonObject> scripts = {
      {{"status", 500}, {"body", "not json"}},
      {{"status", 200}, {"json", QJsonObject{{"status", 1}, {"ecdh", own.ecPublic}, {"kem", own.kemPublic}}}},
      {{"status", 200},
       {"json", QJsonObject{{"status", 1}, {"pqVersion", "4"}, {"ecdh", own.ecPublic}, {"kem", own.kemPublic}}}},
      {{"status", 200}, {"json", QJsonObject{{"status", 1}, {"pqVersion", 4}, {"ecdh", own.ecPublic}}}},
      {{"status", 200}, {"json", QJsonArray{1, 2}}},
  };
  // In order: a server error without JSON, no version, a version sent as text, no ML-KEM key, and
  // a list where an object is expected. None may be taken for a mismatch, since that would wipe
  // the keys and log the account out.
  for (const QJsonObject& script : scripts) {
    SCOPED_TRACE(QJsonDocument(script).toJson(QJsonDocument::Compact).toStdString());
    // A new capture per reply, because each round waits for the same line and the previous round's
    // copy would end the wait at once.
    recordtest::LogCapture log;
    QJsonObject reply = script;
    reply.insert("path", kPublicKeyPath);
    emulator->respond(reply);
    manager->checkPQKeyStatusWithCheckAccountName("alice");
    ASSERT_TRUE(log.waitFor(KeyExchangeManager::kLogGetPublicKeyFail));
  }
  EXPECT_TRUE(logouts.accounts().isEmpty());
  EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName("alice"), own.ecPrivate);
  EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName("alice"), own.kemSecret);
  // Still empty although the directory's keys match, which shows that no reply got as far as
  // copying the public keys.
  EXPECT_EQ(AccountPreferenceManager::instance().getECPubkeyByAccountName("alice"), "");

  // No account name, or an account without a user id: no request at all.
  const int before = requestCount(kPublicKeyPath);
  manager->checkPQKeyStatusWithCheckAccountName(QString());
  manager->checkPQKeyStatusWithCheckAccountName("stranger");
  // There is no request to wait for, so the queues and the network are drained before the count is
  // compared.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount(kPublicKeyPath), before);
}

TEST_F(KeyExchangeManagerTest, AReplyAfterTheManagerIsGoneDoesNothing) {
  const AccountKeys own = AccountKeys::generate();
  const AccountKeys other = AccountKeys::generate();
  storeOwnKeys("alice", own, 4);
  publish("alice", other, 4);  // a mismatch, had anyone been left to see it
  // The delay leaves time to release the manager between sending the request and receiving the
  // reply. The scripted keys are the same mismatching ones as published, so a live manager would
  // have cleared the keys and logged out.
  emulator->respond(
      {{"path", kPublicKeyPath},
       {"status", 200},
       {"delayMs", 500},
       {"json", QJsonObject{{"status", 1}, {"pqVersion", 4}, {"ecdh", other.ecPublic}, {"kem", other.kemPublic}}}});
  recordtest::LogCapture log;
  kextest::LogoutRecorder logouts;
  auto manager = KeyExchangeManager::create();
  manager->checkPQKeyStatusWithCheckAccountName("alice");
  manager.reset();
  // Waits for the request and its late reply first; without this the checks below would hold just
  // because nothing had arrived yet.
  settle(kPublicKeyPath, 1);
  EXPECT_TRUE(logouts.accounts().isEmpty());
  EXPECT_FALSE(log.contains(KeyExchangeManager::kLogClearAndLogout));
  EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName("alice"), own.ecPrivate);
}

TEST_F(KeyExchangeManagerTest, AMissingKemLibraryIsAnErrorThatKeepsTheKeys) {
  const AccountKeys own = AccountKeys::generate();
  storeOwnKeys("alice", own, 4);
  publish("alice", own, 4);
  // The factory is static and yields a null manager, so it affects the static self-tests further
  // down as well as the instance created next.
  KeyExchangeManager::setPQManagerFactoryForTesting([] { return std::unique_ptr<BVPQManager>(); });
  recordtest::LogCapture log;
  kextest::LogoutRecorder logouts;
  auto manager = KeyExchangeManager::create();
  manager->checkPQKeyStatusWithCheckAccountName("alice");
  ASSERT_TRUE(log.waitFor(KeyExchangeManager::kLogKemUnavailable));
  // Being unable to test the keys must not count as a mismatch: the keys here are valid, and
  // clearing them would lose them over a local fault.
  EXPECT_TRUE(logouts.accounts().isEmpty());
  EXPECT_EQ(AccountPreferenceManager::instance().getECPrikeyByAccountName("alice"), own.ecPrivate);
  EXPECT_EQ(AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName("alice"), own.kemSecret);
  // The self-tests on their own fail instead of crashing.
  EXPECT_FALSE(KeyExchangeManager::testECDecryption(own.ecPublic, own.ecPrivate));
  // The pair is genuine and matches, so the false result comes from the missing library and not
  // from the keys.
  EXPECT_FALSE(KeyExchangeManager::testKemDecryption(own.kemPublic, own.kemSecret));

  // Opening an exchange without the library calls nothing.
  emulator->respond({{"path", kEncapedKeyPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1},
                                          {"targetUserECDHPublicKey", own.ecPublic},
                                          {"isCreator", 0},
                                          {"cipher", "Y2lwaGVy"},
                                          {"receiverPQVersion", 4},
                                          {"creatorPQVersion", 2}}}});
  SecretCalls calls;
  manager->getEncryptedSecretWithReceiver("bob", calls.completion());
  settle(kEncapedKeyPath, 1);
  // The reply had status 1, yet the completion is not called even with an error status. A caller
  // that waits for it needs a timeout of its own.
  EXPECT_TRUE(calls.entries().empty());
}

TEST_F(KeyExchangeManagerTest, SelfTestsRefuseKeysThatAreNotBase64OrOfAnotherPair) {
  const AccountKeys own = AccountKeys::generate();
  const AccountKeys other = AccountKeys::generate();
  EXPECT_TRUE(KeyExchangeManager::testECDecryption(own.ecPublic, own.ecPrivate));
  EXPECT_TRUE(KeyExchangeManager::testKemDecryption(own.kemPublic, own.kemSecret));
  EXPECT_FALSE(KeyExchangeManager::testECDecryption(other.ecPublic, own.ecPrivate));
  EXPECT_FALSE(KeyExchangeManager::testKemDecryption(other.kemPublic, own.kemSecret));
  // An empty string, text that is not Base64, and valid Base64 of the wrong length: four
  // characters give 3 bytes, where an X25519 key has 32 and ML-KEM-1024 keys have more than a
  // thousand. Each is tried in every key position beside a genuine other half.
  for (const QString& bad : {QString(), QStringLiteral("not base64!"), QStringLiteral("YWJj")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(KeyExchangeManager::testECDecryption(bad, own.ecPrivate));
    EXPECT_FALSE(KeyExchangeManager::testECDecryption(own.ecPublic, bad));
    EXPECT_FALSE(KeyExchangeManager::testKemDecryption(bad, own.kemSecret));
    EXPECT_FALSE(KeyExchangeManager::testKemDecryption(own.kemPublic, bad));
  }
}

// --- Contact keys and deposits ---

TEST_F(KeyExchangeManagerTest, ContactKeysAreTheWholeReplyOrNothing) {
  const AccountKeys bob = AccountKeys::generate();
  publish("bob", bob, 6);
  auto manager = KeyExchangeManager::create();

  Calls<const QJsonObject&> ok;
  manager->getContactPublicKeyWithTargetAccountName("bob", ok.completion());
  ASSERT_TRUE(ok.wait());
  // The completion receives the reply object unchanged, including its status field, so a caller
  // can read the version and both keys from it.
  EXPECT_EQ(std::get<0>(ok.entries().at(0)),
            (QJsonObject{{"status", 1}, {"pqVersion", 6}, {"ecdh", bob.ecPublic}, {"kem", bob.kemPublic}}));
  EXPECT_NE(ok.labels().value(0), "main");
  const QJsonObject seen = emulator->lastRequest(kPublicKeyPath);
  EXPECT_EQ(seen.value("query").toObject(),
            (QJsonObject{{"targetUsername", "bob"}, {"rsa", "0"}, {"ecdh", "1"}, {"kem", "1"}}));
  EXPECT_EQ(seen.value("headers").toObject().value("x-username").toString(), "alice");

  // One reply lacks the ML-KEM key, one has a fractional version, 6.5, and one is a server error.
  // A version must be a whole number to be accepted.
  const QList<QJsonObject> unusable = {
      {{"status", 200}, {"json", QJsonObject{{"status", 1}, {"pqVersion", 6}, {"ecdh", bob.ecPublic}}}},
      {{"status", 200}, {"json", QJsonObject{{"status", 1}, {"pqVersion", 6.5}, {"ecdh", "e"}, {"kem", "k"}}}},
      {{"status", 503}, {"body", "busy"}},
  };
  for (const QJsonObject& script : unusable) {
    SCOPED_TRACE(QJsonDocument(script).toJson(QJsonDocument::Compact).toStdString());
    QJsonObject reply = script;
    reply.insert("path", kPublicKeyPath);
    emulator->respond(reply);
    Calls<const QJsonObject&> empty;
    manager->getContactPublicKeyWithTargetAccountName("bob", empty.completion());
    ASSERT_TRUE(empty.wait());
    // Unlike the silent cases of deposit and fetch, an unusable reply here still calls the
    // completion, with an empty object that callers must test for.
    EXPECT_TRUE(std::get<0>(empty.entries().at(0)).isEmpty());
  }
}

TEST_F(KeyExchangeManagerTest, DepositReportsTheStatusOrZero) {
  auto manager = KeyExchangeManager::create();
  auto deposit = [&](Calls<qint64>& calls) {
    // The receiver's version, 6, comes before the creator's, 4. The two ciphertexts and the two
    // versions differ so that swapped arguments show up in the request body checked below.
    manager->uploadEncapedKeyWithReceiver("bob", "Y2lwaGVy", "c2VsZg==", 6, 4, "c2VjcmV0", calls.completion());
  };
  // No reply is scripted for this first deposit, so the emulator's own directory answers it.
  Calls<qint64> accepted;
  deposit(accepted);
  ASSERT_TRUE(accepted.wait());
  EXPECT_EQ(std::get<0>(accepted.entries().at(0)), 1);
  const QJsonObject body = emulator->lastRequest(kEncapedKeyPath).value("json").toObject();
  EXPECT_EQ(body, (QJsonObject{{"receiver", "bob"},
                               {"cipher", "Y2lwaGVy"},
                               {"creatorCipher", "c2VsZg=="},
                               {"encryptedSecret", "c2VjcmV0"},
                               {"receiverPQVersion", 6},
                               {"creatorPQVersion", 4}}));

  struct Case {
    const char* name;
    QJsonObject script;
    std::optional<qint64> status;  // none: no completion
  };
  // An object with an integer status is passed on as it is, even with HTTP code 401. A body that
  // is not a JSON object reports 0. An object whose status is missing or is text calls nothing, so
  // 0 and silence are different outcomes.
  const QList<Case> cases = {
      {"service error", {{"status", 200}, {"json", QJsonObject{{"status", 7}}}}, 7},
      {"refusal with a body", {{"status", 401}, {"json", QJsonObject{{"status", 0}}}}, 0},
      {"not JSON", {{"status", 200}, {"body", "accepted"}}, 0},
      {"a list", {{"status", 200}, {"json", QJsonArray{1}}}, 0},
      {"no status", {{"status", 200}, {"json", QJsonObject{}}}, std::nullopt},
      {"status as text", {{"status", 200}, {"json", QJsonObject{{"status", "1"}}}}, std::nullopt},
  };
  // Starts at 1 for the accepted deposit above, as settle() counts all requests on the path. The
  // "no status" case, fifth in the list, therefore waits for request 6.
  int sent = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject reply = c.script;
    // Limits the script to deposits, since fetches use the same path with GET.
    reply.insert("method", "POST");
    reply.insert("path", kEncapedKeyPath);
    emulator->respond(reply);
    Calls<qint64> calls;
    deposit(calls);
    ++sent;
    if (c.status) {
      ASSERT_TRUE(calls.wait());
      EXPECT_EQ(std::get<0>(calls.entries().at(0)), *c.status);
    } else {
      settle(kEncapedKeyPath, sent);
      EXPECT_TRUE(calls.entries().empty());
    }
  }
}

TEST_F(KeyExchangeManagerTest, WithoutASignedInAccountNothingIsAskedOrCalled) {
  // An empty account name stands for nobody being signed in.
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  auto manager = KeyExchangeManager::create();
  Calls<const QJsonObject&> keys;
  Calls<qint64> deposit;
  SecretCalls fetch;
  manager->getContactPublicKeyWithTargetAccountName("bob", keys.completion());
  manager->uploadEncapedKeyWithReceiver("bob", "Yw==", "Yw==", 1, 1, "cw==", deposit.completion());
  manager->getEncryptedSecretWithReceiver("bob", fetch.completion());
  // Signed in but without a login token: the same.
  LoginManager::instance().setLoginAccountName("carol");
  // Reports into the same Calls object as the earlier fetch, so one check at the end covers both
  // situations.
  manager->getEncryptedSecretWithReceiver("bob", fetch.completion());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests("/api/v4/post-quantum-encryption").isEmpty());
  // Not even an empty object or a zero status is delivered, so callers cannot rely on the
  // completion to learn that no account was signed in.
  EXPECT_TRUE(keys.entries().empty());
  EXPECT_TRUE(deposit.entries().empty());
  EXPECT_TRUE(fetch.entries().empty());
}

// --- Fetching and opening ---

class KeyExchangeFetchTest : public KeyExchangeManagerTest {
 protected:
  void SetUp() override {
    KeyExchangeManagerTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one has to
    // stop by itself before using a fixture that is not ready.
    if (HasFatalFailure()) return;
    aliceKeys = AccountKeys::generate();
    bobKeys = AccountKeys::generate();
    storeOwnKeys("alice", aliceKeys, 4);
    storeOwnKeys("bob", bobKeys, 6);
    publish("alice", aliceKeys, 4);
    publish("bob", bobKeys, 6);
    // Alice created the exchange for bob.
    exchange =
        kextest::buildExchange(bobKeys.ecPublic, bobKeys.kemPublic, 6, aliceKeys.ecPrivate, aliceKeys.kemPublic, 4);
  }
  // The directory's reply of the deposit as `asking` sees it.
  QJsonObject reply(bool creator) const {
    // The peer key is the other side's: bob's for the creator, alice's for the receiver, because
    // each side combines its own private key with the peer's public one. Both ciphertexts are
    // present either way, and the versions stay tied to the roles: receiver 6, creator 4.
    return {{"status", 1},
            {"targetUserECDHPublicKey", creator ? bobKeys.ecPublic : aliceKeys.ecPublic},
            {"isCreator", creator ? 1 : 0},
            {"cipher", exchange.cipher},
            {"creatorCipher", exchange.creatorCipher},
            {"encryptedSecret", exchange.encryptedSecret},
            {"receiverPQVersion", 6},
            {"creatorPQVersion", 4}};
  }
  // Fetches with the reply scripted; the completion's calls after the reply was handled.
  std::vector<SecretCalls::Entry> fetchWith(const QJsonObject& json, const QString& peer = "bob") {
    // Scripted before the request is sent, so that this reply and not the directory's own is the
    // one the fetch receives.
    emulator->respond({{"method", "GET"}, {"path", kEncapedKeyPath}, {"status", 200}, {"json", json}});
    return fetch(peer);
  }
  std::vector<SecretCalls::Entry> fetch(const QString& peer) {
    // Taken before the call, since a test may fetch several times and settle() needs the running
    // total.
    const int before = requestCount(kEncapedKeyPath);
    SecretCalls calls;
    // The manager is a temporary that this code does not keep, and the completion is still
    // expected, unlike the connect-time check, which stops when its manager goes.
    KeyExchangeManager::create()->getEncryptedSecretWithReceiver(peer, calls.completion());
    settle(kEncapedKeyPath, before + 1);
    // May be empty or hold more than one call, so tests check the size before they read the first
    // entry.
    return calls.entries();
  }

  AccountKeys aliceKeys;
  AccountKeys bobKeys;
  // Its creatorKey holds the secrets that both sides are expected to arrive at.
  kextest::Exchange exchange;
};

TEST_F(KeyExchangeFetchTest, BothSidesOpenTheSameSecrets) {
  // Alice, the creator.
  auto calls = fetchWith(reply(true));
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(std::get<0>(calls[0]), 1);
  // Dereferenced after the count and the status are asserted, because a failing status comes with
  // an empty optional.
  const PQEncryptKey creator = *std::get<1>(calls[0]);
  EXPECT_EQ(creator.kemSecret, exchange.creatorKey.kemSecret);
  EXPECT_EQ(creator.ecdhSecret, exchange.creatorKey.ecdhSecret);
  EXPECT_EQ(creator.selfVersion, 4);
  EXPECT_EQ(creator.contactVersion, 6);
  EXPECT_EQ(emulator->lastRequest(kEncapedKeyPath).value("query").toObject(), (QJsonObject{{"targetUsername", "bob"}}));

  // Bob, the receiver: the same texts, his own version as self, the same sum.
  signIn("bob");
  calls = fetchWith(reply(false), "alice");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(std::get<0>(calls[0]), 1);
  const PQEncryptKey receiver = *std::get<1>(calls[0]);
  EXPECT_EQ(receiver.kemSecret, creator.kemSecret);
  EXPECT_EQ(receiver.ecdhSecret, creator.ecdhSecret);
  EXPECT_EQ(receiver.selfVersion, 6);
  EXPECT_EQ(receiver.contactVersion, 4);
  // 4 + 6 for alice and 6 + 4 for bob: both get 10, the combined version under which secrets are
  // looked up, although each side calls a different number its own.
  EXPECT_EQ(receiver.selfVersion + receiver.contactVersion, creator.selfVersion + creator.contactVersion);
}

TEST_F(KeyExchangeFetchTest, RepliesThatCannotBeOpenedGiveZeroOrTheirStatusOrNothing) {
  QJsonObject noPeerKey = reply(true);
  noPeerKey.remove("targetUserECDHPublicKey");
  QJsonObject creatorWithoutSecret = reply(true);
  creatorWithoutSecret.remove("encryptedSecret");
  QJsonObject receiverWithoutCipher = reply(false);
  receiverWithoutCipher.remove("cipher");
  // This reply and the others built with reply(false) are opened by alice, for whom the intact
  // form still yields one completion, with a wrong secret. The silence expected below is therefore
  // due to the altered field and not to the wrong role.
  QJsonObject versionAsText = reply(false);
  versionAsText.insert("creatorPQVersion", "4");
  QJsonObject foreignSeal = reply(true);  // sealed under another creator secret
  // The second exchange encapsulates the creator's secret for bob's ML-KEM key and so seals under
  // a different one. Just its encryptedSecret is moved over; creatorCipher still leads alice to
  // the first secret, which does not fit this seal.
  foreignSeal.insert("encryptedSecret", kextest::buildExchange(bobKeys.ecPublic, bobKeys.kemPublic, 6,
                                                               aliceKeys.ecPrivate, bobKeys.kemPublic, 4)
                                            .encryptedSecret);
  QJsonObject notBase64 = reply(false);
  notBase64.insert("cipher", "%%%");
  QJsonObject shortPeerKey = reply(false);
  shortPeerKey.insert("targetUserECDHPublicKey", "YWJj");

  struct Case {
    const char* name;
    QJsonValue json;               // undefined: a body that is not JSON
    std::optional<qint64> status;  // none: no completion
  };
  // Three outcomes: a status other than 1 is passed on, so 2 stays 2; a reply that is not an
  // object or has no peer key gives 0; anything that fails later, in the fields for the role or in
  // the cryptography, calls nothing.
  const QList<Case> cases = {
      {"no exchange yet", QJsonObject{{"status", 2}}, 2},
      {"not JSON", QJsonValue(QJsonValue::Undefined), 0},
      {"a list", QJsonArray{1}, 0},
      {"no X25519 key of the peer", noPeerKey, 0},
      {"creator side without its sealed secret", creatorWithoutSecret, std::nullopt},
      {"receiver side without its ciphertext", receiverWithoutCipher, std::nullopt},
      {"a version as text", versionAsText, std::nullopt},
      {"sealed under another secret", foreignSeal, std::nullopt},
      {"ciphertext not Base64", notBase64, std::nullopt},
      {"peer key of the wrong length", shortPeerKey, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.json.isUndefined()) {
      emulator->respond({{"method", "GET"}, {"path", kEncapedKeyPath}, {"status", 200}, {"body", "<html>"}});
    } else {
      emulator->respond({{"method", "GET"}, {"path", kEncapedKeyPath}, {"status", 200}, {"json", c.json}});
    }
    // fetch() lets the reply settle first, so an empty result means that the completion was not
    // called and not that it was late.
    const auto calls = fetch("bob");
    if (!c.status) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);  // exactly one completion
    EXPECT_EQ(std::get<0>(calls[0]), *c.status);
    // A completion without success must carry no key, so a caller cannot store a half-opened one.
    EXPECT_FALSE(std::get<1>(calls[0]).has_value());
  }
}

TEST_F(KeyExchangeFetchTest, OnlyIsCreatorOneOpensAsTheCreator) {
  // isCreator 0, absent or another value: opened as the receiver even with "creatorCipher" there.
  for (const QJsonValue& flag : {QJsonValue(0), QJsonValue(QJsonValue::Undefined), QJsonValue(2), QJsonValue("1")}) {
    // The text "1" and the number 2 count as receiver too: the creator's role needs the number 1.
    SCOPED_TRACE(QJsonDocument(QJsonArray{flag}).toJson(QJsonDocument::Compact).toStdString());
    signIn("bob");
    QJsonObject json = reply(false);
    if (flag.isUndefined()) {
      json.remove("isCreator");
    } else {
      json.insert("isCreator", flag);
    }
    const auto calls = fetchWith(json, "alice");
    ASSERT_EQ(calls.size(), 1u);
    // The role decides which version is reported as self. Opened as the creator, this reply would
    // give 4.
    EXPECT_EQ(std::get<1>(calls[0])->selfVersion, 6);  // the receiver's version
    EXPECT_EQ(std::get<1>(calls[0])->kemSecret, exchange.creatorKey.kemSecret);
  }
  // Alice opening her own deposit as if she were the receiver fails: bob's ciphertext is not hers.
  signIn("alice");
  const auto calls = fetchWith(reply(false));
  ASSERT_EQ(calls.size(), 1u);
  // ML-KEM decapsulation with the wrong secret key reports no error and returns an unrelated
  // secret, so the completion is still called once. The mismatch shows in the value, which is why
  // the secrets are compared here and not the number of calls.
  EXPECT_NE(std::get<1>(calls[0])->kemSecret, exchange.creatorKey.kemSecret);
}

TEST_F(KeyExchangeFetchTest, AnExchangeThatFailsToOpenLeavesStoredSecretsAlone) {
  // Alice already holds a pair of secrets for bob.
  auto contact = std::make_shared<Contact>();
  contact->accountName = "bob";
  PQEncryptKey stored = exchange.creatorKey;
  // Stored while alice is signed in, so the secrets are in place before the broken reply arrives.
  stored.insertContactPQKeyWithContact(*contact);
  QJsonObject broken = reply(true);
  // Replaces the first four Base64 characters, which is three bytes, and keeps the length. The
  // text still decodes, so the refusal comes from opening the seal and not from parsing.
  broken.insert("encryptedSecret", QStringLiteral("AAAA") + exchange.encryptedSecret.mid(4));
  EXPECT_TRUE(fetchWith(broken).empty());
  PQEncryptKey read;
  // 10 is the combined version, alice's 4 plus bob's 6. The broken reply carries the same
  // versions, so a wrongly stored result would have landed under this very number.
  read.getContactPQKeyWithContactName("bob", 10);
  EXPECT_EQ(read.kemSecret, stored.kemSecret);
  EXPECT_EQ(read.ecdhSecret, stored.ecdhSecret);
}

}  // namespace
