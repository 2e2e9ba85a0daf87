// The key directory calls against the emulator's directory: what each call sends (method, path,
// query, body, signed headers, bearer token, device UUID), the replies handed on as they came,
// service refusals, time-outs, and outside values that reach the directory intact.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <atomic>
#include <mutex>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kUUID = QStringLiteral("6F1C1E0A-41B2-4C53-9C7E-1D2A3B4C5D6E");
const QString kPublicKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/public-key");
const QString kEncapedKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/encaped-key");

using apitest::bearer;

// What one reply completion received.
class ReplyCapture {
 public:
  api::PQKeyCalls::ReplyCompletion completion() {
    auto state = state_;
    return [state](const QJsonValue& reply) {
      std::lock_guard lock(state->mutex);
      if (state->count.load() == 0) {
        state->reply = reply;
        state->label = platform::DispatchQueue::currentLabel();
      }
      state->count.fetch_add(1);
    };
  }
  bool wait(int timeoutMs = 15000) const {
    auto state = state_;
    return testsupport::spinUntil([state] { return state->count.load() > 0; }, timeoutMs);
  }
  QJsonValue reply() const {
    std::lock_guard lock(state_->mutex);
    return state_->reply;
  }
  QString label() const {
    std::lock_guard lock(state_->mutex);
    return state_->label;
  }
  int count() const { return state_->count.load(); }

 private:
  struct State {
    std::mutex mutex;
    std::atomic<int> count{0};
    QJsonValue reply;
    QString label;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class PQKeyCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshKeychain();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7, {{"uuid", kUUID}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(kUUID, "alice"));
    emulator->control("pqkeys.publish",
                      {{"account", "bob"}, {"pqVersion", 3}, {"ecdh", "Ym9iLWVjZGg="}, {"kem", "Ym9iLWtlbQ=="}});
  }
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  static QJsonValue run(const std::function<void(api::PQKeyCalls::ReplyCompletion)>& call, int timeoutMs = 15000) {
    ReplyCapture capture;
    call(capture.completion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    EXPECT_NE(capture.label(), QStringLiteral("main"));
    return capture.reply();
  }
  // The signed headers, the bearer token and the device as the directory saw them.
  static void expectAuthorized(const QJsonObject& seen, const QString& account, const QString& token) {
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("x-username").toString(), account);
    EXPECT_FALSE(headers.value("x-nonce").toString().isEmpty());
    EXPECT_FALSE(headers.value("x-timestamp").toString().isEmpty());
    EXPECT_EQ(headers.value("x-signature").toString().size(), 64);
    EXPECT_EQ(headers.value("authorization").toString(), bearer(token));
    EXPECT_EQ(headers.value("device_uuid").toString(), kUUID);
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    EXPECT_TRUE(headers.contains("x-request-id"));
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(PQKeyCallsTest, PublicKeyAsksWithFlagsAndHandsTheReplyOn) {
  // A contact's keys: "rsa" off.
  QJsonValue reply =
      run([&](auto done) { api_.getPublicKeyWithAccountName("alice", kToken, "bob", false, true, true, done); });
  QJsonObject seen = emulator->lastRequest(kPublicKeyPath);
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("path").toString(), kPublicKeyPath);
  EXPECT_EQ(seen.value("query").toObject(),
            (QJsonObject{{"targetUsername", "bob"}, {"rsa", "0"}, {"ecdh", "1"}, {"kem", "1"}}));
  EXPECT_EQ(seen.value("body").toString(), "");
  expectAuthorized(seen, "alice", kToken);
  EXPECT_EQ(reply.toObject(),
            (QJsonObject{{"status", 1}, {"pqVersion", 3}, {"ecdh", "Ym9iLWVjZGg="}, {"kem", "Ym9iLWtlbQ=="}}));

  // The account's own keys: every flag on; an account without keys is published as version 0.
  reply = run([&](auto done) { api_.getPublicKeyWithAccountName("alice", kToken, "alice", true, true, true, done); });
  seen = emulator->lastRequest(kPublicKeyPath);
  EXPECT_EQ(seen.value("query").toObject(),
            (QJsonObject{{"targetUsername", "alice"}, {"rsa", "1"}, {"ecdh", "1"}, {"kem", "1"}}));
  EXPECT_EQ(reply.toObject().value("pqVersion").toInt(-1), 0);
}

TEST_F(PQKeyCallsTest, DepositSendsEveryFieldAndTheExchangeIsKeptForThePair) {
  const qint64 bigVersion = 9007199254740991;  // the largest integer JSON carries exactly
  const QJsonValue reply = run([&](auto done) {
    api_.uploadEncapedKeyWithAccountName("alice", kToken, "bob", "Y2lwaGVy", bigVersion, "Y3JlYXRvcg==", 5, "c2VjcmV0",
                                         done);
  });
  EXPECT_EQ(reply.toObject(), (QJsonObject{{"status", 1}}));
  const QJsonObject seen = emulator->lastRequest(kEncapedKeyPath);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_TRUE(seen.value("query").toObject().isEmpty());
  EXPECT_TRUE(seen.value("headers").toObject().value("content-type").toString().contains("json"));
  expectAuthorized(seen, "alice", kToken);
  const QJsonObject body = QJsonDocument::fromJson(seen.value("body").toString().toUtf8()).object();
  EXPECT_EQ(body, (QJsonObject{{"receiver", "bob"},
                               {"cipher", "Y2lwaGVy"},
                               {"creatorCipher", "Y3JlYXRvcg=="},
                               {"encryptedSecret", "c2VjcmV0"},
                               {"receiverPQVersion", bigVersion},
                               {"creatorPQVersion", 5}}));
  EXPECT_EQ(body.value("receiverPQVersion").toInteger(), bigVersion);

  // Alice fetches what she deposited: she is the creator, and bob's X25519 key comes along.
  const QJsonObject fetched =
      run([&](auto done) { api_.getEncapedKeyWithAccountName("alice", kToken, "bob", done); }).toObject();
  const QJsonObject get = emulator->lastRequest(kEncapedKeyPath);
  EXPECT_EQ(get.value("method").toString(), "GET");
  EXPECT_EQ(get.value("query").toObject(), (QJsonObject{{"targetUsername", "bob"}}));
  expectAuthorized(get, "alice", kToken);
  EXPECT_EQ(fetched.value("status").toInt(), 1);
  EXPECT_EQ(fetched.value("isCreator").toInt(), 1);
  EXPECT_EQ(fetched.value("targetUserECDHPublicKey").toString(), "Ym9iLWVjZGg=");
  EXPECT_EQ(fetched.value("cipher").toString(), "Y2lwaGVy");
  EXPECT_EQ(fetched.value("receiverPQVersion").toInteger(), bigVersion);
}

TEST_F(PQKeyCallsTest, OutsideValuesArriveIntact) {
  const QString odd = QStringLiteral("a/b?c#d&e f%2F");
  run([&](auto done) { api_.getPublicKeyWithAccountName("alice", kToken, odd, false, true, true, done); });
  EXPECT_EQ(emulator->lastRequest(kPublicKeyPath).value("query").toObject().value("targetUsername").toString(), odd);
  EXPECT_EQ(emulator->lastRequest(kPublicKeyPath).value("path").toString(), kPublicKeyPath);
  const QJsonValue none = run([&](auto done) { api_.getEncapedKeyWithAccountName("alice", kToken, odd, done); });
  EXPECT_EQ(emulator->lastRequest(kEncapedKeyPath).value("query").toObject().value("targetUsername").toString(), odd);
  EXPECT_EQ(none.toObject().value("status").toInt(), 2);  // no exchange with such a peer
}

TEST_F(PQKeyCallsTest, HeadersCarryAFreshNonceAndLeaveOutAnEmptyToken) {
  const api::HeaderMap a = api::PQKeyCalls::pqHeadersWithAccountName("alice", kToken);
  const api::HeaderMap b = api::PQKeyCalls::pqHeadersWithAccountName("alice", kToken);
  EXPECT_NE(a.value("x-nonce"), b.value("x-nonce"));
  EXPECT_NE(a.value("x-signature"), b.value("x-signature"));
  EXPECT_EQ(a.value("Authorization"), bearer(kToken));
  EXPECT_EQ(a.value("device_uuid"), kUUID);
  EXPECT_EQ(a.value("x-signature"),
            AccountSysAPI::createHMACSignature("alice." + a.value("x-timestamp") + "." + a.value("x-nonce"),
                                               AccountSysAPI::getHMACKEY()));

  // Without a token the request still goes out signed and with the device, and the directory
  // refuses it; the refusal's body is what the completion gets.
  const QJsonValue refused =
      run([&](auto done) { api_.getPublicKeyWithAccountName("alice", QString(), "bob", false, true, true, done); });
  const QJsonObject headers = emulator->lastRequest(kPublicKeyPath).value("headers").toObject();
  EXPECT_FALSE(headers.contains("authorization"));
  EXPECT_EQ(headers.value("x-username").toString(), "alice");
  EXPECT_EQ(headers.value("device_uuid").toString(), kUUID);
  EXPECT_EQ(refused.toObject().value("status").toInt(-1), 0);
  EXPECT_FALSE(refused.toObject().contains("pqVersion"));
}

TEST_F(PQKeyCallsTest, TheDirectoryRefusesWrongCredentials) {
  struct Case {
    const char* name;
    QString account;
    QString token;
  };
  // Another account's token under alice's signature; an unknown token; alice's name with a
  // device the directory does not know (bob's UUID is not stored here, so "device_uuid" is "").
  const QList<Case> cases = {{"foreign token", "alice", "bob-login-token"},
                             {"unknown token", "alice", "nobody"},
                             {"unknown device", "bob", "bob-login-token"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonValue reply =
        run([&](auto done) { api_.getEncapedKeyWithAccountName(c.account, c.token, "bob", done); });
    EXPECT_EQ(reply.toObject().value("status").toInt(-1), 0);
  }
  // A reply body that is not JSON reaches the completion as nothing.
  emulator->respond({{"path", kEncapedKeyPath}, {"status", 500}, {"body", "not json"}});
  EXPECT_TRUE(run([&](auto done) { api_.getEncapedKeyWithAccountName("alice", kToken, "bob", done); }).isUndefined());
  // A signature made with a key the service does not use.
  emulator->setDeployment({{"requestSigningKey", "0123456789abcdef"}});
  const QJsonValue badSignature =
      run([&](auto done) { api_.getEncapedKeyWithAccountName("alice", kToken, "bob", done); });
  EXPECT_EQ(badSignature.toObject().value("message").toString(), "bad signature");
}

TEST_F(PQKeyCallsTest, DepositWaitsLongerThanTheOtherCalls) {
  // Both replies come after 11 s: the deposit (120 s) still gets its reply, the fetch (10 s)
  // has given up by then.
  emulator->respond({{"method", "POST"},
                     {"path", kEncapedKeyPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}}},
                     {"delayMs", 11000}});
  emulator->respond({{"method", "GET"},
                     {"path", kEncapedKeyPath},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}}},
                     {"delayMs", 11000}});
  ReplyCapture deposit;
  ReplyCapture fetch;
  QElapsedTimer timer;
  timer.start();
  api_.uploadEncapedKeyWithAccountName("alice", kToken, "bob", "Yw==", 1, "Yw==", 1, "cw==", deposit.completion());
  api_.getEncapedKeyWithAccountName("alice", kToken, "bob", fetch.completion());
  ASSERT_TRUE(fetch.wait(15000));
  EXPECT_GE(timer.elapsed(), 9500);
  EXPECT_TRUE(fetch.reply().isUndefined());
  ASSERT_TRUE(deposit.wait(15000));
  EXPECT_GE(timer.elapsed(), 10900);
  EXPECT_EQ(deposit.reply().toObject(), (QJsonObject{{"status", 1}}));
}

}  // namespace
