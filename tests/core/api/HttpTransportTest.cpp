// The HTTP transport against the emulator: how parameters travel, status and decoding errors,
// time-outs, the domain switch after failures, the request id, trust, and downloads.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include <QElapsedTimer>
#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/api/HttpHelper.h"
#include "core/api/UrlSession.h"
#include "platform/Deployment.h"
#include "platform/Reachability.h"

using api::HttpHelper;

namespace {

class HttpTransportTest : public apitest::EmulatorTest {
 protected:
  QString url(const QString& path, int host = 0) const { return emulator->baseUrl(host) + path; }

  apitest::CallResult run(int method, const QString& target, const QVariant& body, int contentType,
                          int responseType = api::kReplyJson, std::optional<double> timeout = std::nullopt,
                          const api::HeaderMap& headers = {}) {
    apitest::Capture capture;
    auto task = HttpHelper::createDataTaskWithMethod(method, target, headers, body, contentType, responseType,
                                                     api::kLogAlways, timeout, capture.completion());
    task->resume();
    EXPECT_TRUE(capture.wait(30000));
    EXPECT_EQ(capture.count(), 1);
    return capture.result();
  }
};

TEST_F(HttpTransportTest, ParametersTravelInTheQueryForGetAndInTheBodyOtherwise) {
  emulator->respond({{"prefix", "/t/"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  run(api::kHttpGet, url("/t/get"), QVariantMap{{"count", 5}}, api::kContentJson);
  run(api::kHttpDelete, url("/t/delete?a=1"), QVariantMap{{"b", "x y"}}, api::kContentForm);
  run(api::kHttpPost, url("/t/json"), QVariantMap{{"count", 5}, {"list", QVariantList{1, "a"}}}, api::kContentJson);
  run(api::kHttpPut, url("/t/form"), QVariantMap{{"user_name", "a&b"}, {"n", 2}}, api::kContentForm);
  run(api::kHttpPost, url("/t/text"), QVariantMap{{"k", "v"}}, api::kContentText);

  const QJsonArray seen = emulator->requests("/t/");
  ASSERT_EQ(seen.size(), 5);
  const QJsonObject get = seen[0].toObject();
  EXPECT_EQ(get.value("method").toString(), "GET");
  EXPECT_EQ(get.value("rawQuery").toString(), "count=5");
  EXPECT_EQ(get.value("body").toString(), "");
  EXPECT_EQ(seen[1].toObject().value("rawQuery").toString(), "a=1&b=x%20y");
  const QJsonObject json = seen[2].toObject();
  EXPECT_EQ(json.value("json").toObject(), (QJsonObject{{"count", 5}, {"list", QJsonArray{1, "a"}}}));
  EXPECT_TRUE(json.value("headers").toObject().value("content-type").toString().startsWith("application/json"));
  const QJsonObject form = seen[3].toObject();
  EXPECT_EQ(form.value("method").toString(), "PUT");
  EXPECT_EQ(form.value("form").toObject(), (QJsonObject{{"user_name", "a&b"}, {"n", "2"}}));
  EXPECT_EQ(form.value("headers").toObject().value("content-type").toString(),
            "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(seen[4].toObject().value("headers").toObject().value("content-type").toString(), "text/plain");
  EXPECT_EQ(seen[4].toObject().value("form").toObject(), (QJsonObject{{"k", "v"}}));
}

TEST_F(HttpTransportTest, MultipartPartsFollowTheKeysCaseInsensitivelyAndSkipWhatCannotBeSent) {
  const QString dir = testsupport::freshDir("multipart");
  QFile file(dir + "/photo.png");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
  file.close();
  emulator->respond({{"path", "/t/upload"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  const apitest::CallResult result = run(api::kHttpPost, url("/t/upload"),
                                         QVariantMap{{"b", "x"},
                                                     {"A", 2},
                                                     {"file", QUrl::fromLocalFile(file.fileName())},
                                                     {"list", QVariantList{1}},
                                                     {"missing", QUrl::fromLocalFile(dir + "/nope.bin")}},
                                         api::kContentMultipart);
  EXPECT_FALSE(result.error);
  const QJsonObject seen = emulator->lastRequest("/t/upload");
  EXPECT_EQ(seen.value("rawQuery").toString(), "");
  const QJsonArray parts = seen.value("multipart").toArray();
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(parts[0].toObject().value("name").toString(), "A");
  EXPECT_EQ(parts[0].toObject().value("text").toString(), "2");
  EXPECT_EQ(parts[1].toObject().value("name").toString(), "b");
  EXPECT_EQ(parts[2].toObject().value("name").toString(), "file");
  EXPECT_EQ(parts[2].toObject().value("filename").toString(), "photo.png");
  EXPECT_EQ(parts[2].toObject().value("contentType").toString(), "image/png");
  EXPECT_EQ(parts[2].toObject().value("size").toInt(), 108);
}

// The body is read by its media type alone: a multipart boundary is random text, which may hold
// "json" or "text/plain" (about one upload in 30,000 of the transport's boundaries holds "json").
TEST_F(HttpTransportTest, TheServiceReadsAMultipartBodyWhateverItsBoundaryHolds) {
  emulator->respond({{"path", "/t/boundary"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  QNetworkAccessManager manager;
  for (const QByteArray& boundary : {QByteArray("boundary_.oOo._plain"), QByteArray("boundary_.oOo._xJsOnq"),
                                     QByteArray("boundary_.oOo._text/plainx")}) {
    SCOPED_TRACE(boundary.toStdString());
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->setBoundary(boundary);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"payload\""));
    part.setBody("{}");
    multipart->append(part);
    QNetworkRequest request(QUrl(url("/t/boundary")));
    request.setSslConfiguration(api::UrlSession::sslConfiguration());
    std::unique_ptr<QNetworkReply> reply(manager.post(request, multipart));
    multipart->setParent(reply.get());
    ASSERT_TRUE(testsupport::spinUntil([&] { return reply->isFinished(); }, 30000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    const QJsonArray parts = emulator->lastRequest("/t/boundary").value("multipart").toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject().value("name").toString(), "payload");
    EXPECT_EQ(parts[0].toObject().value("text").toString(), "{}");
  }
}

TEST_F(HttpTransportTest, StatusAndDecodingFailuresBecomeErrors) {
  emulator->respond({{"path", "/t/missing"}, {"status", 404}, {"json", QJsonObject{{"status", 0}}}});
  const apitest::CallResult missing = run(api::kHttpGet, url("/t/missing"), {}, api::kContentJson);
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(missing.error->code, 404);
  EXPECT_EQ(missing.data.json, QJsonValue(QJsonObject{{"status", 0}}));
  EXPECT_EQ(missing.response.statusCode, 404);

  emulator->respond({{"path", "/t/html"}, {"status", 200}, {"body", "<html>"}, {"contentType", "text/html"}});
  const apitest::CallResult html = run(api::kHttpGet, url("/t/html"), {}, api::kContentJson);
  ASSERT_TRUE(html.error);
  EXPECT_EQ(html.error->domain, api::kJsonDecodingErrorDomain);
  EXPECT_TRUE(html.data.isNone());

  emulator->respond({{"path", "/t/raw"}, {"status", 200}, {"body", "raw bytes"}});
  const apitest::CallResult raw = run(api::kHttpGet, url("/t/raw"), {}, api::kContentJson, api::kReplyRaw);
  EXPECT_FALSE(raw.error);
  EXPECT_EQ(raw.data.bytes.value_or(QByteArray()), "raw bytes");
  EXPECT_FALSE(raw.threadLabel == "main");
}

TEST_F(HttpTransportTest, FailuresMoveOnlyTheCurrentApiHostAndOnlyWhenTheCodeCallsForIt) {
  api::DomainConfig& config = api::DomainConfig::instance();
  const QString first = config.accountSystemDomain();
  ASSERT_EQ(first, emulator->hosts().at(0));
  // The probes have found every host answering.
  ASSERT_TRUE(testsupport::spinUntil([&] { return config.apiDomainController()->validDomains().size() == 3; }));

  // 404 and success leave the host; so does a 503 from a host that is not the current one.
  emulator->respond({{"path", "/t/x"}, {"status", 404}, {"json", QJsonObject{{"status", 0}}}});
  run(api::kHttpGet, url("/t/x"), {}, api::kContentJson);
  emulator->respond({{"path", "/t/x"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  run(api::kHttpGet, url("/t/x"), {}, api::kContentJson);
  emulator->respond({{"path", "/t/x"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  run(api::kHttpGet, url("/t/x", 2), {}, api::kContentJson);
  EXPECT_EQ(config.accountSystemDomain(), first);

  // Offline: -1009 and the host stays.
  platform::Reachability::instance().updateReachable(false);
  const apitest::CallResult offline = run(api::kHttpGet, url("/t/x"), {}, api::kContentJson);
  platform::Reachability::instance().updateReachable(true);
  ASSERT_TRUE(offline.error);
  EXPECT_EQ(offline.error->code, platform::urlerror::kNotConnectedToInternet);
  EXPECT_EQ(config.accountSystemDomain(), first);

  // A 503 on the current host moves it on.
  emulator->respond({{"path", "/t/x"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  run(api::kHttpGet, api::AccountSysAPI::buildAccSysURLWithAPIName("/t/x"), {}, api::kContentJson);
  EXPECT_NE(config.accountSystemDomain(), first);
}

TEST_F(HttpTransportTest, TimeOutsAndUnreachableHostsReachTheCompletion) {
  // A reply slower than the call's own time-out.
  emulator->respond({{"path", "/t/slow"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}, {"delayMs", 4000}});
  const apitest::CallResult slow = run(api::kHttpGet, url("/t/slow"), {}, api::kContentJson, api::kReplyJson, 1.0);
  ASSERT_TRUE(slow.error);
  EXPECT_EQ(slow.error->domain, platform::urlerror::kDomain);
  EXPECT_EQ(slow.error->code, platform::urlerror::kTimedOut);
  EXPECT_TRUE(slow.data.isNone());
  // The same reply within a longer custom time-out arrives.
  emulator->respond({{"path", "/t/slow"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}, {"delayMs", 1500}});
  EXPECT_FALSE(run(api::kHttpGet, url("/t/slow"), {}, api::kContentJson, api::kReplyJson, 5.0).error);

  const apitest::CallResult dead =
      run(api::kHttpGet,
          QStringLiteral("https://%1:%2/t/x").arg(testsupport::ServiceEmulator::deadHost()).arg(emulator->port()), {},
          api::kContentJson);
  ASSERT_TRUE(dead.error);
  EXPECT_EQ(dead.error->code, platform::urlerror::kCannotConnectToHost);
}

TEST_F(HttpTransportTest, WithoutACustomTimeOutAJsonCallGivesUpAfterTenSeconds) {
  emulator->respond({{"path", "/t/hang"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}, {"delayMs", 14000}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult hung = run(api::kHttpGet, url("/t/hang"), {}, api::kContentJson);
  ASSERT_TRUE(hung.error);
  EXPECT_EQ(hung.error->code, platform::urlerror::kTimedOut);
  EXPECT_GE(timer.elapsed(), 9500);
}

TEST_F(HttpTransportTest, EveryRequestCarriesAFreshRequestIdThatReplacesTheCallers) {
  emulator->respond({{"path", "/t/id"}, {"times", 2}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  run(api::kHttpGet, url("/t/id"), {}, api::kContentJson, api::kReplyJson, std::nullopt, {{"x-request-id", "mine"}});
  run(api::kHttpGet, url("/t/id"), {}, api::kContentJson);
  const QJsonArray seen = emulator->requests("/t/id");
  ASSERT_EQ(seen.size(), 2);
  const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-\\d{10}$");
  const QString first = seen[0].toObject().value("headers").toObject().value("x-request-id").toString();
  const QString second = seen[1].toObject().value("headers").toObject().value("x-request-id").toString();
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first.left(36), second.left(36));
}

TEST_F(HttpTransportTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  // Another emulator with a certificate authority of its own that the deployment does not name.
  testsupport::ServiceEmulator::Options options;
  options.hosts = {QStringLiteral("127.0.0.5")};
  const QString trusted = emulator->deploymentFile();
  testsupport::ServiceEmulator stranger(options);
  ASSERT_TRUE(stranger.isRunning());
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(trusted));
  const apitest::CallResult refused = run(api::kHttpGet, stranger.baseUrl() + "/t/x", {}, api::kContentJson);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, -1202);
  EXPECT_TRUE(stranger.requests().isEmpty());
}

// A service that comes back on the same port with other certificates, trusted by the deployment
// now in force: the connection kept from before must not keep the old trust.
TEST_F(HttpTransportTest, ANewTrustedAuthorityAppliesToAHostAlreadyCalled) {
  emulator->respond({{"path", "/t/x"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  ASSERT_FALSE(run(api::kHttpGet, url("/t/x"), {}, api::kContentJson).error);
  testsupport::ServiceEmulator::Options options;
  options.port = emulator->port();
  const QString before = emulator->caFile();
  emulator.reset();
  emulator = std::make_unique<testsupport::ServiceEmulator>(options);
  ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
  ASSERT_NE(emulator->caFile(), before);
  emulator->respond({{"path", "/t/x"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  const apitest::CallResult again = run(api::kHttpGet, url("/t/x"), {}, api::kContentJson);
  EXPECT_FALSE(again.error) << again.error->description().toStdString();
  EXPECT_EQ(emulator->requests("/t/x").size(), 1);
}

// End to end: a dead host first in the list, the probe that finds it dead, a call that fails on
// it and moves the service on, and the next call that lands on a live host.
TEST_F(HttpTransportTest, ACallThatFailsOnADeadHostMovesTheServiceToALiveOne) {
  const QString dead = testsupport::ServiceEmulator::deadHost();
  QJsonObject lists;
  lists.insert("api", QJsonArray{dead, emulator->hosts().at(1), emulator->hosts().at(2)});
  QJsonObject hosts = emulator->deployment().value("serviceHosts").toObject();
  hosts.insert("ST", lists);
  emulator->setDeployment({{"serviceHosts", hosts}});
  api::DomainConfig& config = api::DomainConfig::instance();
  config.clearLastDomain();
  rebuildDomains();
  ASSERT_EQ(config.accountSystemDomain(), dead);
  ASSERT_TRUE(testsupport::spinUntil([&] { return config.apiDomainController()->validDomains().size() == 2; }));
  EXPECT_FALSE(config.apiDomainController()->validDomains().contains(dead));

  emulator->respond({{"path", "/t/call"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  apitest::Capture failed;
  api::CallRequest call;
  call.path = "/t/call";
  api::AccountSysAPI::send(call, failed.completion());
  ASSERT_TRUE(failed.wait());
  ASSERT_TRUE(failed.result().error);
  EXPECT_EQ(failed.result().error->code, platform::urlerror::kCannotConnectToHost);
  const QString now = config.accountSystemDomain();
  EXPECT_TRUE(now == emulator->hosts().at(1) || now == emulator->hosts().at(2)) << now.toStdString();

  apitest::Capture moved;
  api::AccountSysAPI::send(call, moved.completion());
  ASSERT_TRUE(moved.wait());
  EXPECT_FALSE(moved.result().error);
  EXPECT_EQ(emulator->lastRequest("/t/call").value("host").toString(), now);
  config.clearLastDomain();
}

}  // namespace

namespace {

// Counts the warnings that name a missing authority file, from whichever thread reads it.
class MissingAuthorityWarnings {
 public:
  MissingAuthorityWarnings() { previous_ = qInstallMessageHandler(&MissingAuthorityWarnings::handle); }
  ~MissingAuthorityWarnings() { qInstallMessageHandler(previous_); }
  static int count() { return counter().load(); }

 private:
  static std::atomic<int>& counter() {
    static std::atomic<int> n{0};
    return n;
  }
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("no certificate authority"))) ++counter();
  }
  QtMessageHandler previous_ = nullptr;
};

// The trusted authority file is read again when it changes, and a read that found nothing (the
// file missing or half written) is not kept: a test service that starts again, or a deployment
// whose file appears later, is trusted without restarting the program.
TEST_F(HttpTransportTest, TheTrustedAuthorityFileIsReadAgainWhenItAppearsOrChanges) {
  const QString dir = testsupport::freshDir(QStringLiteral("trusted-ca"));
  const QString path = dir + QStringLiteral("/ca.pem");
  const auto trusts = [](const QString& pemFile) {
    const QList<QSslCertificate> wanted = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (wanted.isEmpty()) return false;
    return api::UrlSession::sslConfiguration().caCertificates().contains(wanted.first());
  };
  MissingAuthorityWarnings warnings;
  const int before = MissingAuthorityWarnings::count();
  emulator->setDeployment({{"trustedCaCertificateFile", path}});
  EXPECT_FALSE(trusts(emulator->caFile())) << "no file yet";
  EXPECT_FALSE(trusts(emulator->caFile())) << "still no file";
  EXPECT_EQ(MissingAuthorityWarnings::count(), before + 1) << "a missing file is told once, not at every request";

  ASSERT_TRUE(QFile::copy(emulator->caFile(), path));
  EXPECT_TRUE(trusts(emulator->caFile())) << "the file appeared";
  EXPECT_EQ(MissingAuthorityWarnings::count(), before + 1);

  // Replaced by another authority under the same name (a second later, as a new file would be).
  const QString other =
      QDir(QStringLiteral("/etc/ssl/certs")).entryInfoList({QStringLiteral("*.pem")}).value(0).filePath();
  ASSERT_FALSE(other.isEmpty());
  QFile::remove(path);
  ASSERT_TRUE(QFile::copy(other, path));
  QFile touched(path);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_TRUE(trusts(other));
  EXPECT_FALSE(trusts(emulator->caFile()));

  emulator->setDeployment({{"trustedCaCertificateFile", emulator->caFile()}});
  EXPECT_TRUE(trusts(emulator->caFile()));
}

}  // namespace

// A client killed in the middle of sending its request body (an upload) leaves the service
// answering everyone else.
TEST_F(HttpTransportTest, AClientGoneInTheMiddleOfItsRequestBodyLeavesTheServiceRunning) {
  QSslSocket socket;
  socket.setSslConfiguration(api::UrlSession::sslConfiguration());
  socket.connectToHostEncrypted(emulator->hosts().first(), quint16(emulator->port()));
  ASSERT_TRUE(socket.waitForEncrypted(10000)) << socket.errorString().toStdString();
  socket.write(
      "POST / HTTP/1.1\r\nHost: storage\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: 100000\r\n\r\nthe first bytes of an upload");
  ASSERT_TRUE(socket.waitForBytesWritten(5000));
  testsupport::spinFor(300);
  socket.abort();
  testsupport::spinFor(300);
  EXPECT_EQ(emulator->control(QStringLiteral("clearResponses")), QJsonValue(true));
  emulator->respond({{"path", "/t/after"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  const apitest::CallResult after = run(api::kHttpGet, url("/t/after"), QVariant(), api::kContentJson);
  EXPECT_FALSE(after.error.has_value());
  EXPECT_EQ(emulator->requests("/t/after").size(), 1);
}
