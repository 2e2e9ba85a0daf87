#pragma once
// What the conversation tests share: the identity of one person on the service (RSA default key
// pair, post-quantum key pairs, device), bringing that person's client up in this process (its
// own keychain, preferences, database, engine and web socket against the test's emulator), and
// waiting for rows of the person's database.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class Chat;
namespace testsupport {
class ServiceEmulator;
}

namespace conversationtest {

struct Identity {
  QString name;
  qint64 userId = 0;
  QString rsaPublic;   // Base64 SubjectPublicKeyInfo
  QString rsaPrivate;  // Base64 PKCS #1 private key
  // Post-quantum key pairs, Base64; empty for a person without them.
  QString ecPublic;
  QString ecPrivate;
  QString kemPublic;
  QString kemSecret;
  qint64 pqVersion = 0;
  // The login UUID of another computer of the same account; empty for the first one.
  QString device;

  QString token() const { return name + QStringLiteral("-login-token"); }
  QString uuid() const { return device.isEmpty() ? name + QStringLiteral("-device-uuid") : device; }

  static Identity make(const QString& name, qint64 userId, qint64 pqVersion);
  QJsonObject toJson() const;
  static Identity fromJson(const QJsonObject& object);
};

// Seeds the person on the service: account, default public key, published post-quantum keys;
// `otherDevices`: the login UUIDs of the account's further computers.
void seedOnService(testsupport::ServiceEmulator& emulator, const Identity& person,
                   const QStringList& otherDevices = {});

// This process becomes the person's computer: keychain file, preferences, signed in, receiving
// and sending installed, engine with its web socket started. False (with a test failure) when a
// step failed.
bool bringUp(const Identity& person, const QString& keychainFile);
// Stops the engine and lets go of the database.
void bringDown();

// The first row of the person's database whose sender and "msg" match and that is decoded;
// null after the time-out. The event loop runs meanwhile.
std::shared_ptr<Chat> waitForText(const QString& sender, const QString& text, int timeoutMs = 30000);
// Rows of the database that satisfy the SQL condition on table Message (bound values only).
int countMessages(const QString& condition, const QVariantList& values = {});
// Stored delete-sync jobs of a control type (they go once the service took them).
int countControls(int controlType);
// The row, read again.
std::shared_ptr<Chat> reload(const std::shared_ptr<Chat>& row);

}  // namespace conversationtest
