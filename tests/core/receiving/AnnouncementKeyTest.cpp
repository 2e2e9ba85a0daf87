// Key announcements between two accounts through the emulator's key routes: bob's request on
// alice's announcement topic makes alice deposit the key for bob; alice's saved-key announcement
// on bob's topic makes bob fetch and keep it. Neither the key, its wrapped form nor the
// announcements' contents reach a log line.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "LogCapture.h"
#include "ReceiverTestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using testlog::LogCapture;

struct RsaPair {
  QString publicKey;   // bare Base64 of the SubjectPublicKeyInfo
  QString privateKey;  // bare Base64 of the PKCS #1 key
};

RsaPair makePair() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  RsaPair pair;
  unsigned char* der = nullptr;
  int length = i2d_PrivateKey(key.get(), &der);
  pair.privateKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  der = nullptr;
  length = i2d_PUBKEY(key.get(), &der);
  pair.publicKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  return pair;
}

QString compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class AnnouncementKeyTest : public enginetest::ReceiverTest {
 protected:
  void SetUp() override {
    IMManager::instance();
    enginetest::ReceiverTest::SetUp();
    if (HasFatalFailure()) return;
    auto& prefs = AccountPreferenceManager::instance();
    for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
      const RsaPair pair = makePair();
      ASSERT_TRUE(prefs.setDefaultPrikey(pair.privateKey, account));
      ASSERT_TRUE(prefs.setDefaultPubkey(pair.publicKey, account));
      emulator->control(QStringLiteral("keys.setDefaultKey"),
                        {{"account", account}, {"defaultKey", pair.publicKey}, {"createDate", 1700000000000LL}});
    }
    alice = servicerOf(QStringLiteral("alice"));
    bob = servicerOf(QStringLiteral("bob"));
    seedRoom(QStringLiteral("alice"), QStringLiteral("bob"));
    seedRoom(QStringLiteral("bob"), QStringLiteral("alice"));
  }
  void TearDown() override {
    for (auto* servicer : {&alice, &bob}) {
      if (*servicer) {
        if (const auto queue = (*servicer)->internalQueue()) queue->sync([] {});
        (*servicer)->terminateSchedule();
      }
      servicer->reset();
    }
    enginetest::ReceiverTest::TearDown();
  }

  static void seedRoom(const QString& account, const QString& peer) {
    inDBOf(account, [&](database::Connection& db) {
      Contact::autoAddContact(peer, std::nullopt, db);
      ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson, db);
    });
  }
  static std::optional<qint64> contactIdOf(const QString& account, const QString& peer) {
    std::optional<qint64> id;
    inDBOf(account, [&](database::Connection& db) {
      if (const auto contact = Contact::readByAccountName(peer, db)) id = contact->contactId();
    });
    return id;
  }
  static QString storedKey(const QString& account, const QString& peer, int kind, qint64 keyId) {
    const auto contactId = contactIdOf(account, peer);
    QString key;
    inDBOf(account, [&](database::Connection& db) {
      if (const auto row = HashKey::getHashKeyFromKeyTableByType(kind, keyId, contactId, &db)) key = row->key;
    });
    return key;
  }
  QJsonObject depositOf(const QString& owner, const QString& addressee, qint64 keyId) {
    const QJsonArray deposits = emulator->control(QStringLiteral("keys.state")).toObject().value("chatKeys").toArray();
    for (const auto& entry : deposits) {
      const QJsonObject deposit = entry.toObject();
      if (deposit.value("owner").toString() == owner && deposit.value("addressee").toString() == addressee &&
          deposit.value("keyId").toInteger() == keyId)
        return deposit;
    }
    return {};
  }

  // A kind-190 announcement of `from` on the topic of `to`, as the engine hands it over.
  static QString announce(const std::shared_ptr<DNMRIMMessageReceiveServicer>& to, const QString& from,
                          const QJsonObject& inner, std::optional<qint64> sendTimeMs) {
    const QString hashContent = QString::fromLatin1(compact({{"msg", compact(inner)}}).toUtf8().toBase64());
    QJsonObject envelope{{"type", 190}, {"user_id", from}, {"hash_content", hashContent}};
    if (sendTimeMs) envelope.insert("send_time", *sendTimeMs);
    const QString topic = QStringLiteral("user/%1/Announcement").arg(to->userName());
    const auto record = GetMessageResult::initWithDictionary(QJsonObject{{"topic", topic},
                                                                         {"payload", envelope},
                                                                         {"global_id", 1},
                                                                         {"sequence_id", 1},
                                                                         {"server_time", 1700000900000LL},
                                                                         {"sender", from}});
    inDBOf(to->userName(), [&](database::Connection& db) {
      to->patchReceive_receiveAnnouncement(engine::FetchedPage{record}, topic, db);
    });
    return hashContent;
  }

  std::shared_ptr<DNMRIMMessageReceiveServicer> alice;
  std::shared_ptr<DNMRIMMessageReceiveServicer> bob;
  const qint64 keyId = 1700000000321LL;
};

TEST_F(AnnouncementKeyTest, RequestAndSavedKeyAnnouncementsMoveTheKeyWithoutLoggingIt) {
  LogCapture log;
  const QString key = HashKey::createRandomAESKeyString();
  const auto contactId = contactIdOf("alice", "bob");
  ASSERT_TRUE(contactId);
  inDBOf("alice", [&](database::Connection& db) {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key, 1, keyId, contactId, 1700000000.0, &db));
  });

  // Without "time" the send time stands in for both.
  const QString request =
      announce(alice, "bob", {{"type", 92}, {"keyId", keyId}, {"keyOwner", "alice"}}, 1700000100000LL);
  QJsonObject deposit;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    deposit = depositOf("alice", "bob", keyId);
    return !deposit.isEmpty();
  }));
  const QString wrapped = deposit.value("key").toString();
  ASSERT_FALSE(wrapped.isEmpty());

  bob->addAskKeyFlag(QStringLiteral("target_alice_keyID_%1_keyOwner_alice_echo_sn-1").arg(keyId));
  const QString saved = announce(bob, "alice", {{"type", 90}, {"keyId", QString::number(keyId)}}, std::nullopt);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !storedKey("bob", "alice", 2, keyId).isNull(); }));
  EXPECT_EQ(storedKey("bob", "alice", 2, keyId), key);
  EXPECT_FALSE(bob->hasAskKeyFlag(QStringLiteral("target_alice_keyID_%1_keyOwner_alice_echo_sn-1").arg(keyId)));

  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(key)) << line.toStdString();
    EXPECT_FALSE(line.contains(wrapped.left(24))) << line.toStdString();
    EXPECT_FALSE(line.contains(request.left(24))) << line.toStdString();
    EXPECT_FALSE(line.contains(saved.left(24))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("keyOwner"))) << line.toStdString();
  }
}

}  // namespace
