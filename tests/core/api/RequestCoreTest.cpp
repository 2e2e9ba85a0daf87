// The request core: default headers and language, authorization forms, request signing as the
// service verifies it, URL building on the current host, and the choice between tunnel and HTTPS.
#include <QRegularExpression>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/SocketTunnel.h"
#include "core/rooms/Contact.h"
#include "platform/UserDefaults.h"

using api::AccountSysAPI;

namespace {

class LanguageScope {
 public:
  explicit LanguageScope(const QString& code) {
    platform::UserDefaults::standard().setObject(QVariantList{code}, QStringLiteral("AppleLanguages"));
  }
  ~LanguageScope() { platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleLanguages")); }
};

TEST(RequestCoreTest, LanguageHeaderFollowsTheInAppLanguage) {
  const QList<QPair<QString, QString>> cases = {{"en", "en"}, {"zh-Hant", "zht"}, {"zh-Hans", "zhs"}, {"vi", "vi"},
                                                {"th", "th"}, {"ja", "ja"},       {"my", "mm"},       {"fr", "en"}};
  for (const auto& [code, header] : cases) {
    LanguageScope language(code);
    EXPECT_EQ(AccountSysAPI::getCurrentLanguage(), header) << code.toStdString();
    EXPECT_EQ(AccountSysAPI::getDefaultHeaders().value(QStringLiteral("language")), header) << code.toStdString();
  }
}

TEST(RequestCoreTest, DefaultHeadersAndTokenForms) {
  LanguageScope language(QStringLiteral("en"));
  const api::HeaderMap defaults = AccountSysAPI::getDefaultHeaders();
  EXPECT_EQ(defaults.keys(), (QStringList{"auth_ver", "client_ver", "device", "device_model", "language", "os_ver"}));
  EXPECT_EQ(defaults.value("device_model"), "osx");
  EXPECT_EQ(defaults.value("device"), "desktop");
  EXPECT_EQ(defaults.value("client_ver"), defaults.value("auth_ver"));
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(defaults.value("os_ver")).hasMatch());

  // An empty token adds nothing; three ASCII letters give four Base64 characters.
  EXPECT_EQ(AccountSysAPI::createAPIInfo("alice", QString(), 7, "/x").header, defaults);
  EXPECT_EQ(AccountSysAPI::createAPIInfo("alice", "", 7, "/x").header, defaults);
  EXPECT_EQ(AccountSysAPI::createAPIInfo("alice", "abc", 7, "/x").header.value("Authorization"), "Bearer YWJj");
  EXPECT_EQ(AccountSysAPI::createAPIInfo("alice", "abcd", 7, "/x").header.value("Authorization"), "Bearer YWJjZA==");
  EXPECT_FALSE(AccountSysAPI::createAPIInfo("alice", "abc", 7, "/x", false, true).header.contains("Authorization"));
  EXPECT_EQ(AccountSysAPI::jwtHeaders("a.b.c").value("Authorization"), "Bearer a.b.c");
}

TEST(RequestCoreTest, SignatureCoversNameTimeAndNonce) {
  const api::HeaderMap named = AccountSysAPI::createHMACHeader("n-1", "alice");
  const QString key = AccountSysAPI::getHMACKEY();
  ASSERT_FALSE(key.isEmpty());
  EXPECT_EQ(named.value("x-username"), "alice");
  EXPECT_EQ(named.value("x-nonce"), "n-1");
  EXPECT_EQ(named.value("x-signature"),
            AccountSysAPI::createHMACSignature("alice." + named.value("x-timestamp") + ".n-1", key));
  EXPECT_EQ(named.value("x-signature").size(), 64);
  const api::HeaderMap bare = AccountSysAPI::createHMACHeader("n-2");
  EXPECT_FALSE(bare.contains("x-username"));
  EXPECT_EQ(bare.value("x-signature"), AccountSysAPI::createHMACSignature(bare.value("x-timestamp") + ".n-2", key));
  // RFC 4231 test case 2.
  EXPECT_EQ(AccountSysAPI::createHMACSignature("what do ya want for nothing?", "Jefe"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(AccountSysAPI::getHEX({}), "");
  // Fresh nonces per request: same millisecond, different signature.
  const api::HeaderMap a = AccountSysAPI::signedTokenHeaders("alice", "t");
  const api::HeaderMap b = AccountSysAPI::signedTokenHeaders("alice", "t");
  EXPECT_NE(a.value("x-nonce"), b.value("x-nonce"));
  EXPECT_NE(a.value("x-signature"), b.value("x-signature"));
}

TEST(RequestCoreTest, InviteesJoinNamesAndTexts) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = "a";
  EXPECT_EQ(AccountSysAPI::getInviteesString({contact, QStringLiteral("b")}), "a,b");
  EXPECT_EQ(AccountSysAPI::getInviteesString({}), "");
}

class RequestCoreServiceTest : public apitest::EmulatorTest {};

TEST_F(RequestCoreServiceTest, CallsReachTheCurrentHostAndPassTheServiceChecks) {
  emulator->addAccount("alice", "login-token", 7);
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  EXPECT_EQ(AccountSysAPI::buildAccSysURLWithAPIName("/a?b=1"),
            QStringLiteral("https://%1:%2/a?b=1")
                .arg(api::DomainConfig::instance().accountSystemDomain())
                .arg(emulator->port()));

  struct Case {
    QString path;
    api::HeaderMap headers;
    QString expectedField;
  };
  const std::vector<Case> cases = {
      {"/checks/token", AccountSysAPI::tokenHeaders("login-token"), "account"},
      {"/checks/jwt", AccountSysAPI::jwtHeaders(jwt), "account"},
      {"/checks/signed", AccountSysAPI::signedTokenHeaders("alice", "login-token"), "userName"},
  };
  for (const Case& c : cases) {
    apitest::Capture capture;
    api::CallRequest request;
    request.method = api::kHttpPost;
    request.path = c.path;
    request.headers = c.headers;
    request.params = QVariantMap{{"n", 1}};
    AccountSysAPI::send(request, capture.completion());
    ASSERT_TRUE(capture.wait()) << c.path.toStdString();
    const apitest::CallResult result = capture.result();
    EXPECT_FALSE(result.error) << c.path.toStdString() << " " << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value(c.expectedField).toString(), "alice") << c.path.toStdString();
  }
  // A wrong token and a tampered signature are refused by the service.
  apitest::Capture refused;
  api::HeaderMap tampered = AccountSysAPI::signedTokenHeaders("alice", "login-token");
  tampered.insert("x-username", "mallory");
  api::CallRequest signedCall;
  signedCall.method = api::kHttpPost;
  signedCall.path = "/checks/signed";
  signedCall.params = QVariantMap();
  signedCall.headers = tampered;
  AccountSysAPI::send(signedCall, refused.completion());
  ASSERT_TRUE(refused.wait());
  ASSERT_TRUE(refused.result().error);
  EXPECT_EQ(refused.result().error->code, 401);
  apitest::Capture wrongToken;
  api::CallRequest tokenCall = signedCall;
  tokenCall.path = "/checks/token";
  tokenCall.headers = AccountSysAPI::tokenHeaders("other");
  AccountSysAPI::send(tokenCall, wrongToken.completion());
  ASSERT_TRUE(wrongToken.wait());
  EXPECT_EQ(wrongToken.result().error->code, 401);
}

TEST_F(RequestCoreServiceTest, OutsideValuesArriveIntactAsPathSegmentsAndQueryValues) {
  const QString nasty = QStringLiteral("a/b?c#d&e=f g%2F..");
  apitest::Capture capture;
  api::CallRequest request;
  request.path = "/checks/segment/" + api::url::pathSegment(nasty) + "?x=" + api::url::queryValue(nasty);
  request.params = QVariantMap{{"y", nasty}};
  AccountSysAPI::send(request, capture.completion());
  ASSERT_TRUE(capture.wait());
  const QJsonObject reply = capture.result().data.object();
  EXPECT_EQ(reply.value("value").toString(), nasty);
  EXPECT_EQ(reply.value("query").toObject().value("x").toString(), nasty);
  EXPECT_EQ(reply.value("query").toObject().value("y").toString(), nasty);
  // A segment of dots cannot climb the path.
  EXPECT_EQ(api::url::pathSegment(".."), "%2E%2E");
}

// Records what the tunnel was asked and answers like the socket would.
class FakeTunnel : public api::SocketTunnel {
 public:
  bool usable = true;
  struct Call {
    QString path;
    QVariant body;
    api::HeaderMap header;
    int method = 0;
  };
  std::vector<Call> calls;
  bool canUseWSSocket() const override { return usable; }
  void requestHTTPRequest(const QString& path, const QVariant& body, const api::HeaderMap& header, int method,
                          api::DataCompletion completion) override {
    calls.push_back({path, body, header, method});
    api::ReplyData data;
    data.json = QJsonObject{{"status", 1}, {"via", "tunnel"}};
    api::HttpResponse response;
    response.statusCode = 200;
    if (completion) completion(data, response, std::nullopt);
  }
};

TEST_F(RequestCoreServiceTest, TunnelCallsUseTheSocketOnlyWhileItIsUsable) {
  auto tunnel = std::make_shared<FakeTunnel>();
  api::tunnel::setSocketServicerLookup(
      [tunnel](const QString& account) { return account == "alice" ? tunnel : nullptr; });
  api::CallRequest request;
  request.method = api::kHttpGet;
  request.path = "/checks/echo?count=1000&server_time=0";
  request.headers = AccountSysAPI::tokenHeaders("t");
  request.headers.insert("topic", "alice_bob");
  request.tunnelAccount = "alice";

  apitest::Capture tunnelled;
  EXPECT_EQ(AccountSysAPI::send(request, tunnelled.completion()), nullptr);
  ASSERT_TRUE(tunnelled.wait());
  ASSERT_EQ(tunnel->calls.size(), 1u);
  EXPECT_EQ(tunnel->calls[0].path, request.path);
  EXPECT_EQ(tunnel->calls[0].method, api::kHttpGet);
  EXPECT_EQ(tunnel->calls[0].header.value("topic"), "alice_bob");
  EXPECT_EQ(tunnelled.result().data.object().value("via").toString(), "tunnel");
  EXPECT_TRUE(emulator->requests("/checks/echo").isEmpty());

  // Not usable (e.g. a send failed moments ago), or another account: HTTPS.
  tunnel->usable = false;
  apitest::Capture direct;
  EXPECT_NE(AccountSysAPI::send(request, direct.completion()), nullptr);
  ASSERT_TRUE(direct.wait());
  request.tunnelAccount = "bob";
  tunnel->usable = true;
  apitest::Capture other;
  AccountSysAPI::send(request, other.completion());
  ASSERT_TRUE(other.wait());
  EXPECT_EQ(tunnel->calls.size(), 1u);
  const QJsonArray seen = emulator->requests("/checks/echo");
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].toObject().value("rawQuery").toString(), "count=1000&server_time=0");
  EXPECT_EQ(seen[0].toObject().value("headers").toObject().value("topic").toString(), "alice_bob");
  api::tunnel::setSocketServicerLookup({});
}

}  // namespace
