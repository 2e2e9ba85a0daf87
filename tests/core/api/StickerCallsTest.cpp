// Sticker shop and custom sticker calls against the service emulator: what each call sends
// (method, path, query, headers, signature, body), the service's refusals (status other than 1),
// HTTP errors and time-outs as the completions receive them, that none of them uses the web
// socket, outside values in URLs, and calls refused without an account name.
#include <QMessageAuthenticationCode>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "core/api/AccountSysAPI.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-token");
constexpr qint64 kAlice = 7;

using apitest::bearer;

using DataCall = std::function<void(api::DataCompletion)>;

class StickerCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kAlice);
    emulator->addAccount("bob", kBobToken, 8);
    emulator->control("stickers.addCustom", {{"account", "bob"}, {"stickerId", "bob-1"}, {"gifId", "g-1"}});
    emulator->control("stickers.addCustom", {{"account", "alice"}, {"stickerId", "alice-1"}, {"gifId", "g-2"}});
  }
  QJsonObject state(const char* account = "alice") {
    return emulator->control("stickers.state", {{"account", account}}).toObject();
  }
  // The signature the service expects of these headers.
  QString expectedSignature(const QJsonObject& headers) const {
    const QString text = headers.value("x-username").toString() + "." + headers.value("x-timestamp").toString() + "." +
                         headers.value("x-nonce").toString();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), emulator->signingKey().toUtf8(), QCryptographicHash::Sha256)
            .toHex());
  }

  // Every call, each made so that the service accepts it.
  std::vector<std::pair<const char*, DataCall>> everyCall() {
    return {
        {"shop", [&](auto c) { api_.sticker_getStickershop("alice", kToken, kAlice, "0", c); }},
        {"keywords", [&](auto c) { api_.sticker_getKeyWord("alice", kToken, kAlice, "en", "0", c); }},
        {"mine", [&](auto c) { api_.sticker_getMineSticker("alice", kToken, kAlice, c); }},
        {"sync", [&](auto c) { api_.sticker_syncSticker("alice", kToken, kAlice, {"1"}, c); }},
        {"batch", [&](auto c) { api_.sticker_getStickerBatchInfo("alice", kToken, {"2"}, c); }},
        {"detail", [&](auto c) { api_.sticker_getStickerDetail("alice", kToken, "1", c); }},
        {"custom", [&](auto c) { api_.customSticker_get("alice", kToken, c); }},
        {"copy", [&](auto c) { api_.customSticker_copy("alice", kToken, "bob-1", c); }},
        {"delete", [&](auto c) { api_.customSticker_delete("alice", kToken, "alice-1", c); }},
        {"create", [&](auto c) { api_.customSticker_create("alice", kToken, "g-9", "alice-9", c); }},
    };
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(StickerCallsTest, EveryCallSendsWhatTheServiceExpects) {
  struct Row {
    const char* name;
    DataCall call;
    QString method;
    QString rawPath;
    QJsonObject query;  // the decoded query, exactly
    QJsonValue json;    // the exact JSON body, or null for none
    bool userNameHeader;
    bool isSigned;
  };
  const std::vector<Row> rows = {
      {"shop products",
       [&](auto c) { api_.sticker_getStickershop("alice", kToken, kAlice, "0", c); },
       "GET",
       "/stickershop/7/product/0",
       {},
       QJsonValue::Null,
       false,
       false},
      {"keyword package",
       [&](auto c) { api_.sticker_getKeyWord("alice", kToken, kAlice, "zht", "0", c); },
       "GET",
       "/stickershop/package/keyword",
       {{"language", "zht"}, {"version", "0"}},
       QJsonValue::Null,
       true,
       false},
      {"own sticker sets",
       [&](auto c) { api_.sticker_getMineSticker("alice", kToken, kAlice, c); },
       "GET",
       "/stickershop/v2/product/mine",
       {},
       QJsonValue::Null,
       true,
       false},
      {"store own sticker sets",
       [&](auto c) {
         api_.sticker_syncSticker("alice", kToken, kAlice, {"3", "1"}, c);
       },
       "POST",
       "/stickershop/v2/product/mine",
       {},
       QJsonObject{{"productIds", QJsonArray{"3", "1"}}},
       true,
       false},
      {"details of several",
       [&](auto c) {
         api_.sticker_getStickerBatchInfo("alice", kToken, {"1", "2"}, c);
       },
       "POST",
       "/stickershop/v2/product/detail/batch",
       {},
       QJsonObject{{"productIds", QJsonArray{"1", "2"}}},
       true,
       false},
      {"details of one",
       [&](auto c) { api_.sticker_getStickerDetail("alice", kToken, "2", c); },
       "GET",
       "/stickershop/v2/product/detail",
       {{"productId", "2"}},
       QJsonValue::Null,
       true,
       false},
      {"custom stickers",
       [&](auto c) { api_.customSticker_get("alice", kToken, c); },
       "GET",
       "/stickershop/v3/custom",
       {},
       QJsonValue::Null,
       false,
       true},
      {"copy",
       [&](auto c) { api_.customSticker_copy("alice", kToken, "bob-1", c); },
       "POST",
       "/stickershop/v3/custom/copy",
       {},
       QJsonObject{{"stickerId", "bob-1"}},
       false,
       true},
      {"delete",
       [&](auto c) { api_.customSticker_delete("alice", kToken, "alice-1", c); },
       "DELETE",
       "/stickershop/v3/custom/alice-1",
       {},
       QJsonValue::Null,
       false,
       true},
      {"create",
       [&](auto c) { api_.customSticker_create("alice", kToken, "g-9", "alice-9", c); },
       "POST",
       "/stickershop/v3/custom/create",
       {},
       QJsonObject{{"gifId", "g-9"}, {"stickerId", "alice-9"}},
       false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    EXPECT_EQ(result.response.statusCode, 200);
    const QJsonArray all = emulator->requests("/stickershop");
    ASSERT_EQ(all.size(), 1);
    const QJsonObject seen = all.at(0).toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    EXPECT_EQ(seen.value("json"), row.json);
    if (row.json.isNull()) {
      EXPECT_EQ(seen.value("body").toString(), "");
    }
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    EXPECT_EQ(headers.value("language").toString(), AccountSysAPI::getCurrentLanguage());
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    EXPECT_EQ(headers.contains("user_name"), row.userNameHeader);
    if (row.userNameHeader) {
      EXPECT_EQ(headers.value("user_name").toString(), "alice");
    }
    EXPECT_EQ(headers.contains("x-signature"), row.isSigned);
    if (row.isSigned) {
      EXPECT_EQ(headers.value("x-username").toString(), "alice");
      EXPECT_FALSE(headers.value("x-nonce").toString().isEmpty());
      EXPECT_NEAR(headers.value("x-timestamp").toString().toLongLong(), QDateTime::currentMSecsSinceEpoch(), 60000);
      EXPECT_EQ(headers.value("x-signature").toString(), expectedSignature(headers));
    }
  }

  // What the service holds afterwards.
  const QJsonObject alice = state();
  EXPECT_EQ(alice.value("mine"), QJsonArray({"3", "1"}));
  QStringList collection;
  for (const QJsonValue& sticker : alice.value("collection").toArray())
    collection << sticker.toObject().value("stickerId").toString();
  EXPECT_EQ(collection, QStringList({"bob-1", "alice-9"}));
}

TEST_F(StickerCallsTest, RepliesCarryWhatTheServicerReads) {
  apitest::CallResult result = run([&](auto c) { api_.sticker_getStickershop("alice", kToken, kAlice, "0", c); });
  EXPECT_EQ(result.data.object().value("version").toInt(), 3);
  EXPECT_EQ(result.data.object().value("products").toArray().size(), 3);
  // Up to date: the version, no products.
  result = run([&](auto c) { api_.sticker_getStickershop("alice", kToken, kAlice, "3", c); });
  EXPECT_EQ(result.data.object().value("products").toArray().size(), 0);

  result = run([&](auto c) { api_.sticker_getKeyWord("alice", kToken, kAlice, "en", "1", c); });
  EXPECT_EQ(result.data.object().value("version").toInt(), 2);
  // Only the entries changed since version 1.
  const QJsonArray changed = result.data.object().value("package").toArray();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.at(0).toObject().value("stickerId"), "p-2-1");
  EXPECT_EQ(changed.at(0).toObject().value("keyword"), "hello");

  run([&](auto c) { api_.sticker_syncSticker("alice", kToken, kAlice, {"2"}, c); });
  result = run([&](auto c) { api_.sticker_getMineSticker("alice", kToken, kAlice, c); });
  EXPECT_EQ(result.data.object().value("productIds"), QJsonArray({"2"}));

  result = run([&](auto c) { api_.sticker_getStickerBatchInfo("alice", kToken, {"3", "nope", "1"}, c); });
  const QJsonArray products = result.data.object().value("products").toArray();
  ASSERT_EQ(products.size(), 2);
  EXPECT_EQ(products.at(0).toObject().value("productId").toInt(), 3);
  EXPECT_EQ(products.at(1).toObject().value("productId").toInt(), 1);

  result = run([&](auto c) { api_.customSticker_get("alice", kToken, c); });
  EXPECT_EQ(result.data.object().value("productId").toInt(), 9999);
  EXPECT_EQ(result.data.object().value("stickers"),
            QJsonArray({QJsonObject{
                {"stickerId", "alice-1"},
                {"gifId", "g-2"},
                {"createTime", state().value("collection").toArray().at(0).toObject().value("createTime")}}}));
}

TEST_F(StickerCallsTest, ServiceRefusalsArriveUnchanged) {
  const std::vector<std::tuple<const char*, DataCall, int>> rows = {
      {"keywords of an unknown language",
       [&](auto c) { api_.sticker_getKeyWord("alice", kToken, kAlice, "xx", "0", c); }, 2},
      {"store an unknown product",
       [&](auto c) {
         api_.sticker_syncSticker("alice", kToken, kAlice, {"1", "zz"}, c);
       },
       3},
      {"details of an unknown product", [&](auto c) { api_.sticker_getStickerDetail("alice", kToken, "zz", c); }, 3},
      {"copy an unknown sticker", [&](auto c) { api_.customSticker_copy("alice", kToken, "zz", c); }, 4},
      {"delete a sticker not owned", [&](auto c) { api_.customSticker_delete("alice", kToken, "bob-1", c); }, 4},
      {"create an existing sticker", [&](auto c) { api_.customSticker_create("alice", kToken, "g", "bob-1", c); }, 5},
  };
  for (const auto& [name, call, status] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), status);
  }
  // Nothing changed.
  EXPECT_EQ(state().value("mine"), QJsonArray());
  EXPECT_EQ(state("bob").value("collection").toArray().size(), 1);
}

// Whatever status the service answers with reaches every completion unchanged, without an error.
TEST_F(StickerCallsTest, EveryCallHandsOnAnotherStatus) {
  const QJsonObject busy{{"status", 7}, {"message", "busy"}};
  emulator->respond({{"prefix", "/stickershop"}, {"times", -1}, {"status", 200}, {"json", busy}});
  for (const auto& [name, call] : everyCall()) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object(), busy);
  }
}

// The service refuses a "user_name", user id or signature that is not the token's own, and a
// custom-sticker call whose token is empty (its "Authorization" is still sent).
TEST_F(StickerCallsTest, AuthorizationIsTheTokensOwn) {
  const std::vector<std::pair<const char*, DataCall>> rows = {
      {"shop, another user id", [&](auto c) { api_.sticker_getStickershop("alice", kToken, 8, "0", c); }},
      {"keywords, another account", [&](auto c) { api_.sticker_getKeyWord("bob", kToken, kAlice, "en", "0", c); }},
      {"mine, no token", [&](auto c) { api_.sticker_getMineSticker("alice", "", kAlice, c); }},
      {"custom, another account", [&](auto c) { api_.customSticker_get("bob", kToken, c); }},
      {"custom, empty token", [&](auto c) { api_.customSticker_get("alice", "", c); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 401);
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  }
  const QJsonObject seen = emulator->lastRequest("/stickershop/v3/custom");
  // "Bearer " with nothing after it; HTTP drops the trailing space.
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), "Bearer");
  EXPECT_FALSE(
      emulator->lastRequest("/stickershop/v2/product/mine").value("headers").toObject().contains("authorization"));
}

TEST_F(StickerCallsTest, EachSignedRequestHasItsOwnNonceAndSignature) {
  run([&](auto c) { api_.customSticker_get("alice", kToken, c); });
  run([&](auto c) { api_.customSticker_get("alice", kToken, c); });
  const QJsonArray seen = emulator->requests("/stickershop/v3/custom");
  ASSERT_EQ(seen.size(), 2);
  const QJsonObject first = seen.at(0).toObject().value("headers").toObject();
  const QJsonObject second = seen.at(1).toObject().value("headers").toObject();
  EXPECT_NE(first.value("x-nonce"), second.value("x-nonce"));
  EXPECT_NE(first.value("x-signature"), second.value("x-signature"));
}

TEST_F(StickerCallsTest, HttpErrorsReachEveryCompletion) {
  expectEveryCallFailsWithStatus(everyCall(), "/stickershop", 503);
}

// The calls run side by side, so the test waits the transport's 10 s only once.
TEST_F(StickerCallsTest, TimeOutsReachEveryCompletion) {
  emulator->respond({{"prefix", "/stickershop"},
                     {"times", -1},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}}},
                     {"delayMs", 12500}});
  const auto calls = everyCall();
  apitest::expectEveryCallTimesOut({calls.begin(), calls.end()});
}

TEST_F(StickerCallsTest, NoCallTravelsThroughTheSocket) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  api::tunnel::setSocketServicerLookup([tunnel](const QString&) { return tunnel; });
  ASSERT_TRUE(tunnel->canUseWSSocket());
  for (const auto& [name, call] : everyCall()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(run(call).error);
  }
  EXPECT_EQ(tunnel->calls().size(), 0u);
  EXPECT_EQ(emulator->requests("/stickershop").size(), static_cast<qsizetype>(everyCall().size()));
}

// Values with "/", "?", "#", "&" and spaces stay one path segment or one query value.
TEST_F(StickerCallsTest, OutsideValuesArriveIntact) {
  const QString odd = QStringLiteral("a/b?c#d&e f");
  emulator->addAccount(odd, "odd-token", 12);
  apitest::CallResult result = run([&](auto c) { api_.customSticker_create(odd, "odd-token", "g-1", odd, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  result = run([&](auto c) { api_.customSticker_delete(odd, "odd-token", odd, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/stickershop/v3/custom/");
  EXPECT_EQ(seen.value("method"), "DELETE");
  EXPECT_EQ(seen.value("path").toString(), "/stickershop/v3/custom/" + odd);
  EXPECT_FALSE(seen.value("rawPath").toString().contains(' '));
  EXPECT_EQ(state(qPrintable(odd)).value("collection"), QJsonArray());

  run([&](auto c) { api_.sticker_getKeyWord(odd, "odd-token", 12, odd, odd, c); });
  seen = emulator->lastRequest("/stickershop/package/keyword");
  EXPECT_EQ(seen.value("rawPath"), "/stickershop/package/keyword");
  EXPECT_EQ(seen.value("query").toObject(), QJsonObject({{"language", odd}, {"version", odd}}));
  EXPECT_EQ(seen.value("headers").toObject().value("user_name"), odd);

  // A version the service does not know is one path segment all the same.
  result = run([&](auto c) { api_.sticker_getStickershop(odd, "odd-token", 12, odd, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
  seen = emulator->lastRequest("/stickershop/12/");
  EXPECT_EQ(seen.value("path").toString(), "/stickershop/12/product/" + odd);
}

// Without an account name nothing is sent; the completion still runs, off the main queue.
TEST_F(StickerCallsTest, CallsNeedingTheAccountNameAreNotSentWithoutOne) {
  const std::vector<std::pair<const char*, DataCall>> rows = {
      {"keywords", [&](auto c) { api_.sticker_getKeyWord("", kToken, kAlice, "en", "0", c); }},
      {"mine", [&](auto c) { api_.sticker_getMineSticker(QString(), kToken, kAlice, c); }},
      {"sync", [&](auto c) { api_.sticker_syncSticker("", kToken, kAlice, {"1"}, c); }},
      {"batch", [&](auto c) { api_.sticker_getStickerBatchInfo("", kToken, {"1"}, c); }},
      {"detail", [&](auto c) { api_.sticker_getStickerDetail("", kToken, "1", c); }},
      {"custom", [&](auto c) { api_.customSticker_get("", kToken, c); }},
      {"copy", [&](auto c) { api_.customSticker_copy("", kToken, "bob-1", c); }},
      {"delete", [&](auto c) { api_.customSticker_delete("", kToken, "alice-1", c); }},
      {"create", [&](auto c) { api_.customSticker_create("", kToken, "g", "s", c); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kApiArgumentErrorDomain);
    EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
    call(nullptr);  // no completion: nothing happens
  }
  EXPECT_EQ(emulator->requests("/stickershop").size(), 0);
}

}  // namespace
