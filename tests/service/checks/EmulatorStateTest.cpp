// The emulator's kept state: with a state file, a restart brings back what a signed-in client
// relies on (its login token and JWT, messages not yet fetched and the fetch position), and the
// certificate authority the client trusts stays the same.
#include <QFile>
#include <QJsonArray>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EmulatorState : public apitest::EmulatorTest, public ::testing::WithParamInterface<bool> {
 protected:
  EmulatorState() { emulatorOptions.keepState = GetParam(); }

  // A call of the check area with the headers; the account name the service read from them, or
  // the error code when it refused.
  QString check(const QString& path, const api::HeaderMap& headers) {
    apitest::Capture capture;
    api::CallRequest request;
    request.method = api::kHttpPost;
    request.path = path;
    request.headers = headers;
    request.params = QVariantMap{{"n", 1}};
    AccountSysAPI::send(request, capture.completion());
    if (!capture.wait()) return QStringLiteral("no answer");
    const apitest::CallResult result = capture.result();
    if (result.error) return QStringLiteral("refused %1").arg(result.error->code);
    return result.data.object().value("account").toString();
  }
  // The payloads of the account's messages after the sequence id.
  QStringList fetch(qint64 after) {
    const apitest::CallResult result = run([&](api::DataCompletion c) {
      AccountSysAPI::instance().message_getMessage("alice", kToken, kUserId, "alice_bob", after, "0", std::move(c));
    });
    if (result.error) return {QStringLiteral("refused %1").arg(result.error->code)};
    QStringList payloads;
    for (const QJsonValue& m : result.data.object().value("new_messages").toArray())
      payloads << m.toObject().value("payload").toString();
    return payloads;
  }
};

TEST_P(EmulatorState, ARestartKeepsTokensQueuedMessagesAndTheAuthorityOnlyWithAStateFile) {
  const bool kept = GetParam();
  emulator->addAccount("alice", kToken, kUserId, {{"uuid", "alice-device"}});
  const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
  ASSERT_FALSE(jwt.isEmpty());
  for (const char* payload : {"first", "second", "third"})
    emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", payload}});
  // The client fetched the first message before the restart.
  ASSERT_EQ(fetch(0), QStringList({"first", "second", "third"}));
  const QByteArray authority = contentsOf(emulator->caFile());
  ASSERT_FALSE(authority.isEmpty());
  const int port = emulator->port();

  ASSERT_TRUE(emulator->restart()) << emulator->problem().toStdString();
  EXPECT_EQ(emulator->port(), port);
  EXPECT_EQ(contentsOf(emulator->caFile()), authority) << "a client trusting the old authority still connects";
  if (kept) {
    EXPECT_EQ(check("/checks/jwt", AccountSysAPI::jwtHeaders(jwt)), "alice");
    EXPECT_EQ(check("/checks/token", AccountSysAPI::tokenHeaders(kToken)), "alice");
    EXPECT_EQ(fetch(1), QStringList({"second", "third"}));
    // New messages continue the account's sequence.
    emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", "fourth"}});
    EXPECT_EQ(fetch(3), QStringList({"fourth"}));
  } else {
    EXPECT_EQ(check("/checks/jwt", AccountSysAPI::jwtHeaders(jwt)), "refused 401");
    EXPECT_EQ(check("/checks/token", AccountSysAPI::tokenHeaders(kToken)), "refused 401");
  }
}

INSTANTIATE_TEST_SUITE_P(StateFile, EmulatorState, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Kept" : "Fresh"; });

}  // namespace
