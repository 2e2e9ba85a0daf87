// A group created with a fresh group key as group sending makes it: the service's group public
// key and request id, a random 64-hex-digit key wrapped with RSA (PKCS #1 v1.5) as Base64, and
// the creation call carrying it; the service unwraps exactly the key the client made.
#include <QDateTime>
#include <QRegularExpression>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/crypto/HashKey.h"

namespace {

const QString kToken = QStringLiteral("alice-login-token");

class GroupCreationKeyTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7);
    emulator->addAccount("bob", "bob-login-token", 8);
  }
};

TEST_F(GroupCreationKeyTest, TheServiceUnwrapsTheKeyTheClientMade) {
  api::AccountSysAPI& api = api::AccountSysAPI::instance();
  const apitest::CallResult publicKey =
      run([&](auto c) { api.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
  ASSERT_FALSE(publicKey.error);
  const QJsonObject reply = publicKey.data.object();

  const QString groupKey = HashKey::createRandomAESKeyString();
  ASSERT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(groupKey).hasMatch());
  QString failure;
  const QString wrapped = api::GroupCalls::wrapGroupKey(groupKey, reply.value("publicKey").toString(), &failure);
  ASSERT_FALSE(wrapped.isNull()) << failure.toStdString();
  // One RSA-2048 block as single-line standard Base64.
  EXPECT_EQ(QByteArray::fromBase64(wrapped.toLatin1()).size(), 256);
  EXPECT_FALSE(wrapped.contains('\n'));

  const qint64 keyVer = QDateTime::currentMSecsSinceEpoch();
  const apitest::CallResult created = run([&](auto c) {
    api.createChatroomWithUserName("alice", kToken, "Team", {"bob"}, 0, 0, QString(), QString(), std::nullopt, true,
                                   keyVer, wrapped, reply.value("requestId").toString(), std::nullopt, false, c);
  });
  ASSERT_FALSE(created.error) << created.data.object().value("message").toString().toStdString();
  const qint64 id = created.data.object().value("chatRoomData").toObject().value("id").toInteger();
  const QJsonObject kept = emulator->control("groupcreate.state", {{"id", id}}).toObject();
  EXPECT_EQ(kept.value("chatKey").toString(), groupKey);
  EXPECT_EQ(kept.value("keyVer").toInteger(), keyVer);
}

}  // namespace
