// Wrapping a group key for the service: RSA with PKCS #1 v1.5 padding under the service's group
// public key, Base64 on one line, as every member's client does it; checked by unwrapping locally
// and by the emulator, which unwraps what the update and invitation calls hand it.
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QRegularExpression>
#include <memory>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"

using api::AccountSysAPI;

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

QString publicBody(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  const QByteArray bytes(reinterpret_cast<const char*>(der), length);
  OPENSSL_free(der);
  return QString::fromLatin1(bytes.toBase64());
}

QString unwrap(EVP_PKEY* key, const QString& wrapped) {
  const QByteArray cipher = QByteArray::fromBase64(wrapped.toLatin1());
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
  if (EVP_PKEY_decrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return {};
  size_t length = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, cipher.size()) <= 0) return {};
  QByteArray plain(static_cast<qsizetype>(length), Qt::Uninitialized);
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in, cipher.size()) <= 0)
    return {};
  plain.resize(static_cast<qsizetype>(length));
  return QString::fromUtf8(plain);
}

TEST(GroupKeyWrapTest, WrapsTheKeyTextWithPkcs1Padding) {
  Pkey pair(EVP_RSA_gen(2048));
  ASSERT_TRUE(pair);
  const QString body = publicBody(pair.get());
  const QString groupKey = HashKey::createRandomAESKeyString();
  ASSERT_EQ(groupKey.size(), 64);

  QString failure;
  const QString wrapped = AccountSysAPI::wrapGroupKey(groupKey, body, &failure);
  ASSERT_FALSE(wrapped.isNull()) << failure.toStdString();
  // 256 cipher bytes as standard Base64 on one line.
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9+/]{342}==$").match(wrapped).hasMatch()) << wrapped.toStdString();
  EXPECT_EQ(unwrap(pair.get(), wrapped), groupKey);
  // Random padding: the same key never wraps the same way twice.
  EXPECT_NE(AccountSysAPI::wrapGroupKey(groupKey, body), wrapped);

  // The key as PEM text, flat or in lines, wraps the same way.
  const QString flat = DNMRRSACryptorKeyPair::getX509FormatePublicKey(body);
  EXPECT_EQ(unwrap(pair.get(), AccountSysAPI::wrapGroupKey(groupKey, flat)), groupKey);
  const QString lines = DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(body);
  EXPECT_EQ(unwrap(pair.get(), AccountSysAPI::wrapGroupKey(groupKey, lines)), groupKey);
}

TEST(GroupKeyWrapTest, KeysThatCannotWrapGiveNoTextAndAReason) {
  Pkey ec(EVP_EC_gen("P-256"));
  ASSERT_TRUE(ec);
  Pkey small(EVP_RSA_gen(512));
  ASSERT_TRUE(small);
  struct Row {
    const char* name;
    QString key;
    QString text;
  };
  const std::vector<Row> rows = {
      {"no key", QString(), QString(64, QLatin1Char('a'))},
      {"not a key", QStringLiteral("bm90IGEga2V5"), QString(64, QLatin1Char('a'))},
      {"an elliptic-curve key", publicBody(ec.get()), QString(64, QLatin1Char('a'))},
      // 64 bytes of key cannot fit a 512-bit block with its padding.
      {"a key too small for the text", publicBody(small.get()), QString(64, QLatin1Char('a'))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString failure;
    EXPECT_TRUE(AccountSysAPI::wrapGroupKey(row.text, row.key, &failure).isNull());
    EXPECT_FALSE(failure.isEmpty());
  }
}

class GroupKeyUploadTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", "alice-token", 7);
    emulator->addAccount("bob", "bob-token", 8);
    emulator->control("groups.create", {{"id", 100}, {"root", "alice"}});
  }
  QJsonObject group() { return emulator->control("groups.state", {{"id", 100}}).toObject(); }
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// A member hands in the group's key: the service's public key and request id, the key wrapped
// with it, the update call; the service unwraps exactly the key text.
TEST_F(GroupKeyUploadTest, TheServiceUnwrapsTheKeyAMemberHandsIn) {
  apitest::CallResult reply =
      run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", "alice-token", c); });
  ASSERT_FALSE(reply.error);
  const QString publicKey = reply.data.object().value("publicKey").toString();
  const QString requestId = reply.data.object().value("requestId").toString();
  const QString groupKey = HashKey::createRandomAESKeyString();
  const QString wrapped = AccountSysAPI::wrapGroupKey(groupKey, publicKey);
  ASSERT_FALSE(wrapped.isNull());
  reply = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", "alice-token", 100, requestId, 1700000000000, wrapped, false, c);
  });
  ASSERT_FALSE(reply.error);
  EXPECT_EQ(reply.data.object().value("status"), 1);
  EXPECT_EQ(group().value("chatKey"), groupKey);

  // Replacing it under the lock, and inviting with the key wrapped again.
  reply = run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", "alice-token", 100, false, c); });
  const QString newKey = HashKey::createRandomAESKeyString();
  const QString rewrapped = AccountSysAPI::wrapGroupKey(newKey, reply.data.object().value("publicKey").toString());
  const QString lockId = reply.data.object().value("requestId").toString();
  reply = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", "alice-token", 100, lockId, 1700000000001, rewrapped, false, c);
  });
  EXPECT_EQ(reply.data.object().value("status"), 1);
  EXPECT_EQ(group().value("chatKey"), newKey);

  reply = run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", "alice-token", c); });
  const QString inviteKey = AccountSysAPI::wrapGroupKey(newKey, reply.data.object().value("publicKey").toString());
  apitest::Capture invited;
  api_.inviteUser({QString("bob")}, 100, "alice", "alice-token", 1700000000001, inviteKey,
                  reply.data.object().value("requestId").toString(), invited.statusCompletion());
  ASSERT_TRUE(invited.wait());
  EXPECT_EQ(invited.result().status, 1);
  EXPECT_TRUE(group().value("members").toObject().contains("bob"));
  EXPECT_EQ(group().value("chatKey"), newKey);
}

}  // namespace
