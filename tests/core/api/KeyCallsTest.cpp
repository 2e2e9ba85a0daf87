// Key calls against the service emulator: what each call sends, the chat keys and default keys
// as they travel between two accounts, the business-account key wrapped for the public key that
// only the header carries, and the calls that hold their caller until the completion has run.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <atomic>
#include <functional>
#include <future>

#include <ostream>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

// Readable texts in failure messages.

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-login-token");
constexpr qint64 kUserId = 7;
constexpr qint64 kBobId = 8;

using apitest::bearer;
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

class KeyCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
    emulator->addAccount("bob", kBobToken, kBobId);
  }

  // What a waiting call saw, run on a background queue as its callers do.
  struct Waited {
    bool completionRanBeforeReturn = false;
    qint64 elapsedMs = 0;
    apitest::CallResult result;
  };
  static Waited runWaiting(const std::function<void(api::DataCompletion)>& call, int timeoutMs = 20000) {
    auto done = std::make_shared<std::promise<Waited>>();
    std::future<Waited> future = done->get_future();
    platform::DispatchQueue::global()->async([call, done] {
      auto ran = std::make_shared<std::atomic<bool>>(false);
      auto captured = std::make_shared<apitest::CallResult>();
      QElapsedTimer timer;
      timer.start();
      call([ran, captured](const api::ReplyData& data, const api::HttpResponse& response,
                           const std::optional<platform::Error>& error) {
        captured->data = data;
        captured->response = response;
        captured->error = error;
        ran->store(true);
      });
      done->set_value(Waited{ran->load(), timer.elapsed(), *captured});
    });
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs));
    return future.get();
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(KeyCallsTest, ChatKeysTravelBetweenTwoAccounts) {
  // Alice deposits a key for bob, key version 3, key id a millisecond time.
  constexpr qint64 kKeyId = 1700000000123LL;
  apitest::CallResult result =
      run([&](auto c) { api_.setChatKey("wrapped-key", "bob", 3, kKeyId, "alice", kUserId, kToken, false, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/brisvane/user/7/chatkey");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/7/chatkey");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));
  // The version is a number and the key owner is not sent.
  EXPECT_EQ(seen.value("json").toObject(),
            parse(R"({"key":"wrapped-key","keyVer":3,"keyId":1700000000123,"addresseeName":"bob"})"));

  // Bob fetches it by sender and key id.
  result = run([&](auto c) { api_.getChatKey("alice", kKeyId, kBobId, kBobToken, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("data").toObject(), parse(R"({"key_ver":3,"key":"wrapped-key"})"));
  seen = emulator->lastRequest("/brisvane/user/8/chatkey");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/8/chatkey");
  EXPECT_EQ(seen.value("query").toObject(), parse(R"({"target":"alice","key":"1700000000123"})"));
  EXPECT_EQ(seen.value("body").toString(), "");

  // Bob asks alice to deposit another one again.
  result = run([&](auto c) { api_.askChatKey("alice", 42, "alice", kBobId, kBobToken, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/brisvane/user/8/ask_key");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/8/ask_key");
  EXPECT_EQ(seen.value("json").toObject(), parse(R"({"targetName":"alice","keyId":42,"keyOwner":"alice"})"));
  EXPECT_EQ(emulator->control("keys.state").toObject().value("asks").toArray().size(), 1);

  // A user id that is not the token's own is refused.
  result = run([&](auto c) { api_.getChatKey("alice", kKeyId, kUserId, kBobToken, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(KeyCallsTest, DefaultKeysPublishAndReadBack) {
  Waited set = runWaiting([&](auto c) { api_.setDefaultKey("alice-public-key", kUserId, kToken, c); });
  EXPECT_TRUE(set.completionRanBeforeReturn);
  ASSERT_FALSE(set.result.error);
  QJsonObject seen = emulator->lastRequest("/brisvane/user/7/defaultkey");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/7/defaultkey");
  EXPECT_EQ(seen.value("json").toObject(), parse(R"({"key":"alice-public-key"})"));

  Waited got = runWaiting([&](auto c) { api_.getDefaultKey("alice", kBobId, kBobToken, c); });
  EXPECT_TRUE(got.completionRanBeforeReturn);
  ASSERT_FALSE(got.result.error);
  const QJsonObject data = got.result.data.object().value("data").toObject();
  EXPECT_EQ(data.value("defaultKey").toString(), "alice-public-key");
  EXPECT_TRUE(data.contains("createDate"));
  seen = emulator->lastRequest("/brisvane/user/8/defaultkey");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/8/defaultkey");
  EXPECT_EQ(seen.value("query").toObject(), parse(R"({"target":"alice"})"));

  const apitest::CallResult async = run([&](auto c) { api_.async_getDefaultKey("a/b?c#d&e f", kBobId, kBobToken, c); });
  EXPECT_EQ(async.data.object().value("status").toInt(), 0);  // nobody of that name
  EXPECT_EQ(emulator->lastRequest("/brisvane/user/8/defaultkey").value("query").toObject().value("target").toString(),
            "a/b?c#d&e f");
}

TEST_F(KeyCallsTest, WaitingCallsReturnOnlyAfterTheirCompletion) {
  // A slow reply: the caller is held until the completion has run.
  emulator->respond({{"path", "/brisvane/user/7/defaultkey"},
                     {"delayMs", 1200},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonObject{{"defaultKey", "k"}}}}}});
  Waited waited = runWaiting([&](auto c) { api_.getDefaultKey("bob", kUserId, kToken, c); });
  EXPECT_TRUE(waited.completionRanBeforeReturn);
  EXPECT_GE(waited.elapsedMs, 1150);

  // Also when the request fails.
  emulator->respond({{"path", "/brisvane/user/7/defaultkey"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  waited = runWaiting([&](auto c) { api_.getDefaultKey("bob", kUserId, kToken, c); });
  EXPECT_TRUE(waited.completionRanBeforeReturn);
  ASSERT_TRUE(waited.result.error);
  EXPECT_EQ(waited.result.error->code, 503);

  // A chat-key deposit holds its caller only when asked to.
  emulator->respond(
      {{"path", "/brisvane/user/7/chatkey"}, {"delayMs", 1200}, {"times", 2}, {"json", QJsonObject{{"status", 1}}}});
  waited = runWaiting([&](auto c) { api_.setChatKey("k", "bob", 1, 5, "alice", kUserId, kToken, true, c); });
  EXPECT_TRUE(waited.completionRanBeforeReturn);
  waited = runWaiting([&](auto c) { api_.setChatKey("k", "bob", 1, 6, "alice", kUserId, kToken, false, c); });
  EXPECT_FALSE(waited.completionRanBeforeReturn);
  EXPECT_LT(waited.elapsedMs, 1000);
  EXPECT_TRUE(emulator->waitForRequests("/brisvane/user/7/chatkey", 2));
}

TEST_F(KeyCallsTest, WaitingCallEndsWithTheTimeOut) {
  emulator->respond(
      {{"path", "/brisvane/user/7/defaultkey"}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  const Waited waited = runWaiting([&](auto c) { api_.getDefaultKey("bob", kUserId, kToken, c); }, 25000);
  EXPECT_TRUE(waited.completionRanBeforeReturn);
  ASSERT_TRUE(waited.result.error);
  EXPECT_EQ(waited.result.error->code, platform::urlerror::kTimedOut);
  EXPECT_LT(waited.elapsedMs, 11900);
}

TEST_F(KeyCallsTest, BusinessAccountKeyIsWrappedForTheHeaderKeyOnly) {
  const QString chatKey = emulator->control("keys.setBotKey", {{"accountId", 55}, {"keyVer", 4}}).toString();
  ASSERT_EQ(chatKey.size(), 64);
  const QString pem = emulator->control("keys.rsaPublicKey").toString();
  ASSERT_TRUE(pem.startsWith("-----BEGIN PUBLIC KEY-----"));
  const QString header = QString::fromLatin1(pem.toUtf8().toBase64());

  const apitest::CallResult result =
      run([&](auto c) { api_.getBusinessAccountChatKeyWithAccountName("alice", kToken, 55, 4, header, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QJsonObject reply = result.data.object();
  EXPECT_EQ(reply.value("status").toInt(), 1);
  EXPECT_EQ(reply.value("keyVer").toInt(), 4);
  EXPECT_EQ(QByteArray::fromBase64(reply.value("chatKey").toString().toLatin1()).size(), 256);  // one RSA-2048 block
  EXPECT_EQ(emulator->control("keys.rsaUnwrap", {{"wrapped", reply.value("chatKey")}}).toString(), chatKey);

  const QJsonObject seen = emulator->lastRequest("/user/alice/55");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/user/alice/55/get_chat_key/4");
  EXPECT_EQ(seen.value("rawQuery").toString(), "");
  EXPECT_EQ(seen.value("body").toString(), "");
  EXPECT_EQ(seen.value("headers").toObject().value("public_key").toString(), header);
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));

  // Another key version is unknown to the service.
  const apitest::CallResult other =
      run([&](auto c) { api_.getBusinessAccountChatKeyWithAccountName("alice", kToken, 55, 5, header, c); });
  EXPECT_EQ(other.data.object().value("status").toInt(), 0);
}

}  // namespace
