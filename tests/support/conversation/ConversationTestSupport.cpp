/*
 * Creates a person's keys, registers the person on the emulator and turns this process into that
 * person's running client. seedOnService hands over the public halves, while bringUp stores the
 * same identity with its private keys locally before it starts the engine, so both must get the
 * same Identity. The counting and waiting helpers read the database of the signed-in account and
 * therefore belong between bringUp and bringDown.
 */
#include "ConversationTestSupport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace conversationtest {
namespace {

QString base64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

// Fills the person by reference because ASSERT_TRUE needs a void function.
void makeRsaPair(Identity& person) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ASSERT_TRUE(key);
  unsigned char* der = nullptr;
  // With a null der, OpenSSL allocates the buffer itself and returns its length; the buffer must
  // then be released with OPENSSL_free.
  int length = i2d_PrivateKey(key, &der);
  person.rsaPrivate = base64(QByteArray(reinterpret_cast<char*>(der), length));
  OPENSSL_free(der);
  // Must be null again: given a non-null pointer, i2d_PUBKEY would write into the buffer just
  // freed.
  der = nullptr;
  length = i2d_PUBKEY(key, &der);
  person.rsaPublic = base64(QByteArray(reinterpret_cast<char*>(der), length));
  OPENSSL_free(der);
  EVP_PKEY_free(key);
}

AccountPreferenceManager& prefs() {
  return AccountPreferenceManager::instance();
}

}  // namespace

Identity Identity::make(const QString& name, qint64 userId, qint64 pqVersion) {
  Identity person;
  person.name = name;
  person.userId = userId;
  makeRsaPair(person);
  // Version 0 means a person with only the RSA pair; all post-quantum fields then stay empty.
  if (pqVersion > 0) {
    auto pq = BVPQManager::create();
    EXPECT_TRUE(pq);
    if (!pq) return person;
    const auto ec = pq->generateX25519KeyPair();
    const auto kem = pq->generateKyberKeypair();
    EXPECT_TRUE(ec && kem);
    if (!ec || !kem) return person;
    person.ecPublic = base64(ec->value("publicKey"));
    person.ecPrivate = base64(ec->value("privateKey"));
    person.kemPublic = base64(kem->value("publicKey"));
    // The Kyber result names its secret half "private", whereas the X25519 result uses
    // "privateKey".
    person.kemSecret = base64(kem->value("private"));
    // Set last, so a person whose key generation failed keeps version 0, and seedOnService and
    // bringUp then skip the post-quantum steps.
    person.pqVersion = pqVersion;
  }
  return person;
}

// Private keys are included because another process has to become this person from the JSON alone.
// fromJson reads the same field names, so a new field must be added to both.
QJsonObject Identity::toJson() const {
  return {{"name", name},           {"userId", userId},       {"rsaPublic", rsaPublic}, {"rsaPrivate", rsaPrivate},
          {"ecPublic", ecPublic},   {"ecPrivate", ecPrivate}, {"kemPublic", kemPublic}, {"kemSecret", kemSecret},
          {"pqVersion", pqVersion}, {"device", device}};
}

// Missing fields become empty strings or 0, so an empty object gives an Identity without a name
// rather than an error.
Identity Identity::fromJson(const QJsonObject& o) {
  Identity person;
  person.name = o.value("name").toString();
  person.userId = o.value("userId").toInteger();
  person.rsaPublic = o.value("rsaPublic").toString();
  person.rsaPrivate = o.value("rsaPrivate").toString();
  person.ecPublic = o.value("ecPublic").toString();
  person.ecPrivate = o.value("ecPrivate").toString();
  person.kemPublic = o.value("kemPublic").toString();
  person.kemSecret = o.value("kemSecret").toString();
  person.pqVersion = o.value("pqVersion").toInteger();
  person.device = o.value("device").toString();
  return person;
}

void seedOnService(testsupport::ServiceEmulator& emulator, const Identity& person, const QStringList& otherDevices) {
  // The account is added first because the key calls below refer to it by name.
  emulator.addAccount(person.name, person.token(), person.userId,
                      {{"uuid", person.uuid()}, {"otherDevices", QJsonArray::fromStringList(otherDevices)}});
  // The creation date equals the one bringUp stores locally, so service and client agree on the
  // default key's date.
  emulator.control(QStringLiteral("keys.setDefaultKey"),
                   {{"account", person.name}, {"defaultKey", person.rsaPublic}, {"createDate", 1700000000000LL}});
  if (person.pqVersion > 0) {
    emulator.control(QStringLiteral("pqkeys.publish"), {{"account", person.name},
                                                        {"pqVersion", person.pqVersion},
                                                        {"ecdh", person.ecPublic},
                                                        {"kem", person.kemPublic}});
  }
}

bool bringUp(const Identity& person, const QString& keychainFile) {
  // The file store has to be selected before the first value is written, and the cached
  // preferences and open databases of an earlier person dropped, or they could mix with this
  // one's.
  platform::Keychain::useFileStoreForTesting(keychainFile);
  prefs().clearCacheForTesting();
  DataBaseManager::instance().resetForTesting();
  const QString& name = person.name;
  // The && chain stops at the first value that cannot be stored, and nothing is started in that
  // case.
  bool ok = prefs().setAccountKeyChainPassword(person.token(), AccountPreferenceManager::kToken, name) &&
            prefs().setUUID(person.uuid(), name) &&
            prefs().setAccountPreference(person.userId, AccountPreferenceManager::kAccountID, name) &&
            prefs().setDefaultPrikey(person.rsaPrivate, name) && prefs().setDefaultPubkey(person.rsaPublic, name) &&
            prefs().setDefaultKeyCreateDate(1700000000000LL, name);
  if (ok && person.pqVersion > 0) {
    ok = prefs().setECPrikey(person.ecPrivate, name) && prefs().setAccountKyberKemPrikey(person.kemSecret, name) &&
         prefs().setAccountKyberKemPubkey(person.kemPublic, name) && prefs().setPQVersion(person.pqVersion, name);
  }
  EXPECT_TRUE(ok) << "the keychain and preferences took the person's values";
  if (!ok) return false;
  // Set before getDBQueue() below, which is called without an account name.
  LoginManager::instance().setLoginAccountName(name);
  EXPECT_TRUE(DataBaseManager::instance().getDBQueue());
  IMManager::instance();
  // Receiving and sending are installed before the engine starts, so they are in place when the
  // socket connects.
  DNMRIMMessageReceiveServicer::install();
  PersistentIMManager::install();
  auto& system = DNMRIMSystem::defaultIMSystem();
  // The factory must be registered before startWithAccountName, since the socket servicer is
  // fetched for the account right afterwards.
  system.registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                 [] { return std::make_shared<BVSocketServicer>(); });
  system.start();
  system.startWithAccountName(name);
  const auto socket = std::dynamic_pointer_cast<BVSocketServicer>(system.getSocketServicer(name));
  EXPECT_TRUE(socket);
  // A missing servicer short-circuits to false; otherwise the event loop runs for up to 20 seconds
  // until the status is connected.
  const bool connected =
      socket &&
      testsupport::spinUntil([&] { return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, 20000);
  EXPECT_TRUE(connected) << name.toStdString() << ": the web socket connected";
  return connected && DNMRIMMessageReceiveServicer::forAccount(name) != nullptr;
}

void bringDown() {
  for (const QString& account : DNMRIMSystem::defaultIMSystem().accountNames()) {
    // Gives each account up to 10 seconds to finish a running message update. The result is
    // ignored, so a time-out does not stop the shutdown.
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      testsupport::spinUntil([&] { return !web->isMessageUpdating(); }, 10000);
  }
  // The engine is cleared before the databases are reset, because its servicers may still use
  // them.
  DNMRIMSystem::defaultIMSystem().clear();
  DataBaseManager::instance().resetForTesting();
}

// The condition is appended to the SQL as it stands, and values fill its question marks in order:
// "owner = ?" with {"bob"} counts bob's rows. The result is -1, not 0, when there is no database
// queue.
int countMessages(const QString& condition, const QVariantList& values) {
  int count = -1;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return count;
  queue->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM Message WHERE ") + condition, values);
    if (rs.next()) count = rs.intForColumn(QStringLiteral("n"));
  });
  return count;
}

// As in countMessages, -1 means that nothing could be read, so a check for 0 cannot pass by
// accident.
int countControls(int controlType) {
  int count = -1;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return count;
  queue->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM UnFinishedControl WHERE control_type = ?"),
                              {controlType});
    if (rs.next()) count = rs.intForColumn(QStringLiteral("n"));
  });
  return count;
}

// Repeats the whole query at each poll until a row matches, so rows already stored are found as
// well as new ones.
std::shared_ptr<Chat> waitForText(const QString& sender, const QString& text, int timeoutMs) {
  std::shared_ptr<Chat> found;
  testsupport::spinUntil(
      [&] {
        const auto queue = DataBaseManager::instance().getDBQueue();
        // Without a queue the poll just reports "not yet", and waiting goes on until the time-out.
        if (!queue) return false;
        queue->inDatabase([&](database::Connection& db) {
          auto rs = db.executeQuery(
              QStringLiteral("SELECT id FROM Message WHERE owner = ? AND status >= 0 ORDER BY id"), {sender});
          // Rows come in ascending id and the loop ends at the first match, so the oldest of
          // several equal texts is returned. The text is compared here because getMessageString()
          // derives it from the loaded row.
          while (rs.next() && !found) {
            const auto row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
            if (row && row->getMessageString() == text) found = row;
          }
        });
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

// Uses readEvenHide so that a row hidden since it was first read can still be found; a null row or
// id 0 gives null.
std::shared_ptr<Chat> reload(const std::shared_ptr<Chat>& row) {
  return row && row->chatId() ? Chat::readEvenHide(row->chatId()) : nullptr;
}

}  // namespace conversationtest
