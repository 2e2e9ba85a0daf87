// Requests and replies carrying passwords, tokens, keys, codes, captcha answers, archives,
// signatures and JWTs are logged at debug level; none of those values may reach the log files,
// in whatever shape they travel, while the calls themselves are logged.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <functional>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/LogMask.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"

namespace {

TEST(LogMaskTest, SecretFieldsAreMaskedAtAnyDepthAndInEveryBodyForm) {
  const QJsonObject reply{{"status", 1},
                          {"data", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbGljZSJ9.c2lnbmF0dXJlLXZhbHVl"},
                          {"user", QJsonObject{{"name", "alice"}, {"loginToken", "tok-1"}}},
                          {"keys", QJsonArray{QJsonObject{{"privateKey", "pk-1"}}}}};
  const QString masked = api::logmask::json(reply);
  EXPECT_TRUE(masked.contains("alice"));
  for (const char* secret : {"eyJhbGciOiJIUzI1NiJ9", "tok-1", "pk-1"}) EXPECT_FALSE(masked.contains(secret)) << secret;

  const QString form = api::logmask::body("user_name=alice&code=123456&phone=5", api::kContentForm);
  EXPECT_TRUE(form.contains("user_name=alice"));
  EXPECT_FALSE(form.contains("123456"));
  EXPECT_EQ(api::logmask::body(QByteArray("\x01\x02secret", 8), api::kContentJson), "<8 bytes>");

  const QString headers = api::logmask::headers(
      {{"Authorization", "Bearer abc"}, {"x-signature", "f00d"}, {"x-nonce", "n1"}, {"language", "en"}});
  EXPECT_FALSE(headers.contains("abc"));
  EXPECT_FALSE(headers.contains("f00d"));
  EXPECT_TRUE(headers.contains("language: en"));
  EXPECT_FALSE(api::logmask::url("https://h/p?ticketId=T-9&x=1").contains("T-9"));
}

// Every shape a secret can take on its way to a log line: what is fed in, the secrets that
// must not come out, and what must still come out so the line stays useful.
TEST(LogMaskTest, EveryShapeOfSecretIsMaskedWhileOrdinaryFieldsStay) {
  using namespace api::logmask;
  const auto jsonOf = [](const char* text) { return json(QJsonDocument::fromJson(text).object()); };
  struct Shape {
    const char* what;
    std::function<QString()> mask;
    QStringList gone;
    QStringList kept;
  };
  const QList<Shape> shapes = {
      {"JSON inside a string value",
       [&] { return jsonOf(R"({"data":"{\"password\":\"pw-in-string\",\"user\":\"bob\"}","status":1})"); },
       {"pw-in-string"},
       {"bob", "\"status\":1"}},
      {"JSON array inside a string value, twice nested",
       [&] { return jsonOf(R"({"list":"[{\"inner\":\"{\\\"token\\\":\\\"tk-deep\\\"}\"}]","count":3})"); },
       {"tk-deep"},
       {"\"count\":3", "inner"}},
      {"name/value list",
       [&] {
         return json(QJsonArray{QJsonObject{{"name", "password"}, {"value", "pw-in-list"}},
                                QJsonObject{{"name", "region"}, {"value", "eu-west"}}});
       },
       {"pw-in-list"},
       {"password", "region", "eu-west"}},
      {"key/value object",
       [&] {
         return json(QJsonObject{{"key", "token"}, {"value", "tk-in-pair"}, {"id", 77}, {"signature", "sig-in-pair"}});
       },
       {"tk-in-pair", "sig-in-pair"},
       {"token", "\"id\":77"}},
      {"pass, pin and auth in any case and inside names",
       [&] {
         return json(QJsonObject{{"pass", "p-plain"},
                                 {"PIN", "p-upper"},
                                 {"userPin", "4321"},
                                 {"X-Auth-Token", "p-hdr"},
                                 {"AUTH", "p-auth"},
                                 {"pass_phrase", "p-phrase"},
                                 {"author", "dave"},
                                 {"typing", "lowercase"},
                                 {"isPinned", true}});
       },
       {"p-plain", "p-upper", "4321", "p-hdr", "p-auth", "p-phrase"},
       {"dave", "lowercase", "\"isPinned\":true"}},
      {"auth header",
       [] {
         return headers({{"X-Auth-Token", "hdr-tok"}, {"X-Request-Id", "req-42"}});
       },
       {"hdr-tok"},
       {"X-Request-Id: req-42"}},
      {"URL user info",
       [] { return url("https://alice:userinfo-pw@files.example.org:8443/a?lang=en"); },
       {"userinfo-pw"},
       {"files.example.org:8443", "alice", "lang=en"}},
      {"token in a path segment",
       [] { return url("https://h.example.org/api/reset/rst-7f3Kq9Zx/confirm"); },
       {"rst-7f3Kq9Zx"},
       {"h.example.org/api/reset/", "/confirm"}},
      {"credential-shaped path segment",
       [] { return url("https://h.example.org/dl/Q2x9ZkL0pR8sT1uV3wX5yZ7aB4c/photo.png"); },
       {"Q2x9ZkL0pR8sT1uV3wX5yZ7aB4c"},
       {"/dl/", "/photo.png"}},
      {"ids and names in a path stay",
       [] { return url("https://h.example.org/brisvane/user/alice/profile/12345?status=1"); },
       {},
       {"https://h.example.org/brisvane/user/alice/profile/12345?status=1"}},
      {"fragment",
       [] { return url("https://h.example.org/cb#access_token=frag-tok&state=xyz"); },
       {"frag-tok"},
       {"h.example.org/cb#", "state=xyz"}},
      {"fragment after a query",
       [] { return url("https://h.example.org/cb?x=1#id_token=frag-2&expires=60"); },
       {"frag-2"},
       {"x=1", "expires=60"}},
      {"URL inside a query value",
       [] {
         return url("https://h.example.org/login?next=https%3A%2F%2Fo.example.org%2F%3Ftoken%3Dnested-tk&lang=en");
       },
       {"nested-tk"},
       {"o.example.org", "lang=en"}},
      {"matrix parameters in a path",
       [] { return url("https://h.example.org/p;lang=en;token=matrix-tk/x"); },
       {"matrix-tk"},
       {"lang=en", "/x"}},
      {"cookie-style header value",
       [] {
         return headers({{"X-Session-Data", "lang=en; token=ck-tok; theme=dark"}});
       },
       {"ck-tok"},
       {"lang=en", "theme=dark"}},
      {"cookie-style text inside JSON",
       [&] {
         return json(QJsonObject{{"note", "a=b; token=ck-json"}, {"host", "api.example.org"}});
       },
       {"ck-json"},
       {"a=b", "api.example.org"}},
      {"plain-text body of key: value lines",
       [] { return body("user: bob\nPassword: two words\r\nstatus: ok\n", api::kContentText); },
       {"two words"},
       {"user: bob", "status: ok"}},
      {"plain-text body of key=value lines",
       [] { return body("count=3\nsecret=sec-line\nhost=api.example.org", api::kContentText); },
       {"sec-line"},
       {"count=3", "host=api.example.org"}},
      {"form-encoded plain-text body",
       [] { return body("user=bob&pass%77ord=pct-pw&count=2", api::kContentText); },
       {"pct-pw"},
       {"user=bob", "count=2"}},
      {"JSON inside a form value",
       [] { return body("data=%7B%22token%22%3A%22form-json-tk%22%7D&id=5", api::kContentForm); },
       {"form-json-tk"},
       {"id=5"}},
      {"JSON fragment and bearer inside text",
       [&] {
         return json(
             QJsonObject{{"detail", R"(sent {"user":"bob","pin":"8642"} with Bearer brr-tok to api.example.org)"}});
       },
       {"8642", "brr-tok"},
       {"bob", "api.example.org"}},
      {"URL with user info inside a parameter",
       [] {
         return params(QVariantMap{{"link", QUrl("https://u:param-pw@h.example.org/reset/param-rst")}, {"n", 2}});
       },
       {"param-pw", "param-rst"},
       {"h.example.org", "\"n\":2"}},
      {"sign and salt keys",
       [] {
         return json(QJsonObject{{"sign", "s1gn-val"}, {"salt", "salt-val"}, {"appId", "demo"}, {"design", "flat"}});
       },
       {"s1gn-val", "salt-val"},
       {"demo", "\"design\":\"flat\""}},
      {"hex digest under a plain key",
       [] {
         return json(QJsonObject{{"v", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                                 {"w", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
                                 {"uuid", "123e4567-e89b-12d3-a456-426614174000"},
                                 {"id", "12345"}});
       },
       {"da39a3ee5e6b4b0d3255bfef95601890afd80709", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
       {"123e4567-e89b-12d3-a456-426614174000", "\"id\":\"12345\""}},
      {"hex digest in a query",
       [] { return url("https://h.example.org/cb?v=da39a3ee5e6b4b0d3255bfef95601890afd80709&lang=en"); },
       {"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
       {"lang=en"}},
      {"names spelled with a dotted capital I",
       [] {
         return json(QJsonObject{{QStringLiteral("P\u0130N"), "9731"},
                                 {QStringLiteral("AUTHOR\u0130ZAT\u0130ON"), "dotted-auth"},
                                 {QStringLiteral("S\u0130GN"), "dotted-sign"},
                                 {QStringLiteral("c\u0131ty"), "Izmir"}});
       },
       {"9731", "dotted-auth", "dotted-sign"},
       {"Izmir"}},
      {"a dotted capital I in text and headers",
       [] {
         return body(QStringLiteral("user: bob\nP\u0130N: 2468\n").toUtf8(), api::kContentText) + " " +
                headers({{QStringLiteral("AUTHOR\u0130ZAT\u0130ON"), "Basic hdr-dotted"}});
       },
       {"2468", "hdr-dotted"},
       {"user: bob"}},
      {"a bare secret as a text body",
       [] { return body("Zk3xQ9pL2mN8vR4tW6yB1cD5\n", api::kContentText); },
       {"Zk3xQ9pL2mN8vR4tW6yB1cD5"},
       {}},
      {"plain words, numbers and versions as text bodies stay",
       [] {
         return body("accepted", api::kContentText) + " " + body("1234567890123456", api::kContentText) + " " +
                body("release-2024.01.15-build7", api::kContentText);
       },
       {},
       {"accepted", "1234567890123456", "release-2024.01.15-build7"}},
      {"signing header",
       [] {
         return headers({{"X-Api-Sign", "hdr-sign-9"}, {"X-Api-Version", "3"}});
       },
       {"hdr-sign-9"},
       {"X-Api-Version: 3"}},
      {"local files in parameters",
       [] {
         return params(QVariantMap{{"avatar", QUrl::fromLocalFile("/home/bob/Private/tax-2024.pdf")},
                                   {"source", "/home/bob/Private/scan.png"},
                                   {"filePath", "Private/notes.txt"},
                                   {"fileName", "tax-2024.pdf"},
                                   {"n", 2}});
       },
       {"tax-2024", "/home/bob", "scan.png", "Private", "notes"},
       {"\"n\":2", "avatar", "fileName"}},
      {"ordinary fields stay as they are",
       [&] { return jsonOf(R"({"id":12345,"host":"api.example.org","status":1,"count":7,"name":"Keymaster"})"); },
       {},
       {R"({"count":7,"host":"api.example.org","id":12345,"name":"Keymaster","status":1})"}},
  };
  for (const Shape& shape : shapes) {
    const QString out = shape.mask();
    for (const QString& secret : shape.gone)
      EXPECT_FALSE(out.contains(secret)) << shape.what << ": " << out.toStdString();
    for (const QString& seen : shape.kept) EXPECT_TRUE(out.contains(seen)) << shape.what << ": " << out.toStdString();
    if (!shape.gone.isEmpty()) {
      EXPECT_TRUE(out.contains(kMask) || out.contains(kFileMask)) << shape.what << ": " << out.toStdString();
    }
  }
}

class SecretsNotLoggedTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    folder_ = testsupport::freshDir(QStringLiteral("api-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    apitest::EmulatorTest::TearDown();
  }
  QByteArray writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    return testsupport::allLogBytes(folder_);
  }
  void call(const api::CallRequest& request) {
    apitest::Capture capture;
    api::AccountSysAPI::send(request, capture.completion());
    ASSERT_TRUE(capture.wait());
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(SecretsNotLoggedTest, CallsAreLoggedWithoutTheirSecrets) {
  const QString jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJib2IiLCJ4IjoxfQ.SECRETjwtSIGNATUREvalue123";
  const QStringList secrets = {
      "S3cret-Passw0rd",  "login-token-77",   "ECDH-PRIVATE-KEY-X", "VERIFY-CODE-4711",
      "CAPTCHA-ANSWER-9", "ARCHIVE-BYTES-QQ", "REPLY-TOKEN-55",     "SECRETjwtSIGNATUREvalue123"};
  emulator->respond({{"path", "/t/login"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"data", jwt}, {"refreshToken", "REPLY-TOKEN-55"}}}});
  api::CallRequest login;
  login.method = api::kHttpPost;
  login.path = "/t/login";
  login.params = QVariantMap{{"email", "bob@example.org"},
                             {"password", "S3cret-Passw0rd"},
                             {"privateKey", "ECDH-PRIVATE-KEY-X"},
                             {"captcha", "CAPTCHA-ANSWER-9"}};
  login.headers = api::AccountSysAPI::signedTokenHeaders("bob", "login-token-77");
  call(login);

  emulator->respond(
      {{"path", "/t/verify"}, {"status", 400}, {"json", QJsonObject{{"status", 0}, {"code", "VERIFY-CODE-4711"}}}});
  api::CallRequest verify;
  verify.method = api::kHttpPost;
  verify.path = "/t/verify";
  verify.contentType = api::kContentForm;
  verify.params = QVariantMap{{"user_name", "bob"}, {"code", "VERIFY-CODE-4711"}, {"token", "login-token-77"}};
  verify.headers = api::AccountSysAPI::jwtHeaders(jwt);
  call(verify);

  emulator->respond({{"path", "/t/archive"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  api::CallRequest archive;
  archive.method = api::kHttpPost;
  archive.path = "/t/archive";
  archive.contentType = api::kContentMultipart;
  archive.params = QVariantMap{{"archive", "ARCHIVE-BYTES-QQ"}, {"name", "sync"}};
  archive.headers = api::AccountSysAPI::tokenHeaders("login-token-77");
  call(archive);

  const QByteArray log = writtenLog();
  // The calls were logged at all (so the search below means something).
  for (const char* seen : {"/t/login", "/t/verify", "/t/archive", "bob@example.org"})
    EXPECT_TRUE(log.contains(seen)) << seen;
  for (const QString& secret : secrets) {
    EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
    EXPECT_FALSE(log.contains(secret.toUtf8().toBase64())) << secret.toStdString() << " (Base64)";
  }
}

}  // namespace
