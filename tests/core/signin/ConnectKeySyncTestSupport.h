#pragma once
// Fixture of the connection and key-sync tests: the emulator, account "alice" on it and on this
// computer (token, device, user id in a keychain file of the test's own), a phone that prepares
// key archives exactly as the mobile client does, and a servicer kind that records every start.
#include <QJsonObject>
#include <QString>
#include <atomic>

#include "ApiTestSupport.h"

namespace signintest {

// A fresh RSA key pair as the account keeps it: bare Base64 bodies (PKCS #1 private key,
// SubjectPublicKeyInfo public key).
struct RsaPair {
  QString publicKey;
  QString privateKey;
};
RsaPair makeRsaPair();

// The key export document the phone builds: one contact with its keys, the scrambled RSA
// private key and the post-quantum keys.
QJsonObject phoneExport(const QString& contact, const RsaPair& pair, bool camelCaseKeyLists = false);
// The archive text of a document: Base64 of a zip protected with `password` holding one entry
// "sync" with the Base64 of the JSON text.
QString phoneArchive(const QJsonObject& document, const QString& password);

class ConnectTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr const char* kAccount = "alice";
  static QString token() { return QStringLiteral("alice-login-token"); }
  // The archive's password, as the sign-in stored it.
  static QString verifyCode() { return QStringLiteral("802615"); }

  // The phone prepares an archive on the service for the next key-sync request.
  void phonePreparesArchive(const QString& archive);
  // The service publishes this default public key for alice.
  void publishDefaultKey(const QString& publicKey);
  // Number of times the recording servicer kind was started.
  int engineStarts() const { return starts_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> starts_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace signintest
