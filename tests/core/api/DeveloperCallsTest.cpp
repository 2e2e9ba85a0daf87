// The developer smoke test (its trace lines and the order of its steps) and the group alert
// through the notify server.
#include <QCoreApplication>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include "ApiTestSupport.h"
#include "NetworkDrain.h"

#include "core/api/AccountSysAPI.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

class DeveloperCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    lines_ = std::make_shared<Lines>();
    auto lines = lines_;
    api::DeveloperCalls::setConsoleWriter([lines](const QString& line) {
      std::lock_guard<std::mutex> locker(lines->lock);
      lines->all.append(line);
    });
  }
  void TearDown() override {
    api::DeveloperCalls::setConsoleWriter({});
    apitest::EmulatorTest::TearDown();
  }
  QStringList lines() {
    std::lock_guard<std::mutex> locker(lines_->lock);
    return lines_->all;
  }
  void signIn() {
    emulator->addAccount("alice", "alice-token", 7);
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName("alice"));
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword("alice-token", AccountPreferenceManager::kToken, "alice"));
    ASSERT_TRUE(prefs.setAccountPreference(7, AccountPreferenceManager::kAccountID, "alice"));
  }
  // The index of the first recorded request whose path begins with the prefix; -1 when none.
  static int firstIndex(const QJsonArray& seen, const QString& prefix) {
    for (int i = 0; i < seen.size(); ++i)
      if (seen[i].toObject().value("path").toString().startsWith(prefix)) return i;
    return -1;
  }

  struct Lines {
    std::mutex lock;
    QStringList all;
  };
  std::shared_ptr<Lines> lines_;
};

TEST_F(DeveloperCallsTest, TheTraceWritesALineForEveryAnswerButStatusOne) {
  struct Case {
    QJsonObject script;
    bool line;
    QString status;
  };
  const std::vector<Case> cases = {
      {{{"status", 200}, {"json", QJsonObject{{"status", 1}}}}, false, ""},
      {{{"status", 200}, {"json", QJsonObject{{"status", 0}}}}, true, "0"},
      {{{"status", 200}, {"json", QJsonObject{{"data", 1}}}}, true, "(null)"},
      {{{"status", 503}, {"json", QJsonObject{{"status", 0}}}}, true, "0"},
  };
  for (const Case& c : cases) {
    QJsonObject script = c.script;
    script.insert("path", "/t/trace");
    emulator->respond(script);
    const int before = static_cast<int>(lines().size());
    apitest::Capture capture;
    api::DataCompletion trace = api::AccountSysAPI::instance().apiTest_getCompletion();
    api::CallRequest request;
    request.path = "/t/trace";
    api::AccountSysAPI::send(request,
                             [trace, done = capture.completion()](const api::ReplyData& d, const api::HttpResponse& r,
                                                                  const std::optional<platform::Error>& e) {
                               trace(d, r, e);
                               done(d, r, e);
                             });
    ASSERT_TRUE(capture.wait());
    const QStringList now = lines();
    ASSERT_EQ(now.size(), before + (c.line ? 1 : 0)) << QJsonDocument(c.script).toJson().toStdString();
    if (c.line) {
      EXPECT_TRUE(now.last().startsWith("D_API_TEST_TRACE URL:https://")) << now.last().toStdString();
      EXPECT_TRUE(now.last().contains("/t/trace status:" + c.status + " error:")) << now.last().toStdString();
      EXPECT_EQ(now.last().contains("HttpResponseStatusCodeError"), c.script.value("status").toInt() == 503);
    }
  }
}

TEST_F(DeveloperCallsTest, TheSmokeTestRunsItsStepsInOrderAndLeavesTheKeepStepOut) {
  signIn();
  const QString logs = testsupport::freshDir("smoke-logs");
  auto logManager = DNMRLogManager::create(logs);
  ASSERT_TRUE(logManager);
  api::AccountSysAPI::instance().apiTest_startTest();  // from the main thread: it moves itself off it
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/recommend", 1, 30000) || emulator->waitForRequests("/", 19, 30000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const QJsonArray seen = emulator->requests();
  // Requests run side by side and may arrive in any order; the order they were issued in is the
  // order of the transport's request lines.
  ASSERT_TRUE(logManager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  QByteArray log;
  for (const QString& name : QDir(logs).entryList({"*.log"}, QDir::Files, QDir::Name)) {
    QFile file(logs + "/" + name);
    if (file.open(QIODevice::ReadOnly)) log += file.readAll();
  }
  // A call's request line comes before any line of its reply.
  const auto issued = [&](const char* path) { return log.indexOf(path); };
  const qsizetype call = issued("/signaling/Call/V3/incomingCallQuery/");
  const qsizetype board = issued("/message/v2/kanban/");
  const qsizetype read = issued("/message/sync_read/");
  ASSERT_GE(call, 0);
  ASSERT_GE(board, 0);
  ASSERT_GE(read, 0);
  EXPECT_LT(call, board);
  EXPECT_LT(board, read);
  logManager.reset();
  for (const char* prefix :
       {"/message/get_personal_read", "/message/get_message", "/message/have_new_message", "/stickershop/",
        "/AccountSystem/dunmar/user_service/get_binding_phone", "/brisvane/user/7/defaultkey"})
    EXPECT_GE(firstIndex(seen, prefix), 0) << prefix;
  EXPECT_EQ(firstIndex(seen, "/user_service/v2/"), -1);
  EXPECT_EQ(firstIndex(seen, "/brisvane/tag/contact"), -1);
  for (const QString& line : lines()) EXPECT_TRUE(line.startsWith("D_API_TEST_TRACE ")) << line.toStdString();

  // The further step reads the safe box and the tag detail.
  api::AccountSysAPI::instance().apiTest_Keep();
  EXPECT_TRUE(emulator->waitForRequests("/user_service/v2/", 1));
  EXPECT_TRUE(emulator->waitForRequests("/brisvane/tag/contact", 1));
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
}

struct MainQueueCapture {
  std::mutex lock;
  std::atomic<bool> done{false};
  bool onMainThread = false;
  apitest::CallResult result;
};

api::DataCompletion onMain(const std::shared_ptr<MainQueueCapture>& capture) {
  return [capture](const api::ReplyData& data, const api::HttpResponse& response,
                   const std::optional<platform::Error>& error) {
    std::lock_guard<std::mutex> locker(capture->lock);
    capture->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    capture->result.data = data;
    capture->result.response = response;
    capture->result.error = error;
    capture->done = true;
  };
}

TEST_F(DeveloperCallsTest, TheGroupAlertPostsAsTheNotifyAccountOnlyWhenOneIsConfigured) {
  // The shipped configuration has no notify password: nothing is sent.
  auto unconfigured = std::make_shared<MainQueueCapture>();
  api::AccountSysAPI::instance().sipServicer_sendSipServiceMessageToGroup(42, "disk full", onMain(unconfigured));
  ASSERT_TRUE(testsupport::spinUntil([&] { return unconfigured->done.load(); }));
  EXPECT_TRUE(unconfigured->onMainThread);
  ASSERT_TRUE(unconfigured->result.error);
  EXPECT_EQ(unconfigured->result.error->domain, api::kNotifyNotConfiguredDomain);
  EXPECT_TRUE(emulator->requests("/AccountSystem/dunmar/sip_service").isEmpty());

  emulator->setDeployment({{"notifyAccountPassword", "pw-12345"}});
  emulator->control("notify.setAccount", {{"name", "notify_server"}, {"password", "pw-12345"}});
  auto sent = std::make_shared<MainQueueCapture>();
  api::AccountSysAPI::instance().sipServicer_sendSipServiceMessageToGroup(42, "disk full", onMain(sent));
  ASSERT_TRUE(testsupport::spinUntil([&] { return sent->done.load(); }, 15000));
  EXPECT_TRUE(sent->onMainThread);
  ASSERT_FALSE(sent->result.error) << sent->result.error->description().toStdString();
  EXPECT_EQ(sent->result.data.object().value("status").toInt(), 1);
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/sip_service/send_group_announce");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  const QJsonObject headers = seen.value("headers").toObject();
  for (const char* absent : {"authorization", "client_ver", "language"})
    EXPECT_FALSE(headers.contains(absent)) << absent;
  EXPECT_TRUE(headers.contains("x-request-id"));
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"user_name", "notify_server"},
                                                        {"password", "pw-12345"},
                                                        {"chatroom_id", 42},
                                                        {"content", "disk full"},
                                                        {"subject", "Mac Alert"},
                                                        {"push", 1},
                                                        {"attaches", QJsonArray()}}));

  // A wrong password is the server's refusal, delivered as the transport reports it.
  emulator->setDeployment({{"notifyAccountPassword", "wrong"}});
  auto refused = std::make_shared<MainQueueCapture>();
  api::AccountSysAPI::instance().sipServicer_sendSipServiceMessageToGroup(42, "disk full", onMain(refused));
  ASSERT_TRUE(testsupport::spinUntil([&] { return refused->done.load(); }, 15000));
  ASSERT_TRUE(refused->result.error);
  EXPECT_EQ(refused->result.error->code, 401);
}

}  // namespace
