#pragma once
// Version check and account maintenance calls. Operations of AccountSysAPI (which inherits this class).
//
// None of them tunnels or signs, and none returns anything. The version check, the key-sync
// fetch, the password reset and the photo upload hand (code, reply) to their completion (the
// reply undefined after a failure); the token calls hand (data, response, error) on unchanged.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

namespace version {
// Results of the version check.
constexpr int kUpdateRequired = 503;
constexpr int kUpdateOffered = 504;
constexpr int kNewerExists = 506;
constexpr int kCurrent = -1;
// The version-table entries this client reads.
extern const QString kDevice;
}  // namespace version

class MaintenanceCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static MaintenanceCalls& instance();

  // True when `serverVersion` is newer than `localVersion`: both are texts of decimal numbers
  // joined by "."; they compare part by part as numbers (the leading digits of a part, 0 without
  // any), a missing part counting as 0, so "1.10" is newer than "1.9" and "1.0" equals "1". Any
  // value that is not a text is never newer.
  static bool isServerVersionOverd(const QJsonValue& serverVersion, const QJsonValue& localVersion);
  // The version check's result for a reply of the version path against `localVersion`: 503, 504,
  // 506 or -1 (see version::).
  static int versionCheckResult(const QJsonValue& reply, const QString& localVersion);

  // GET the server's version table (no authorization) and answer 503 (must update), 504 (update
  // offered), 506 (newer exists) or -1 (current, failure, or an unusable reply).
  void checkVersionWithcompletion(StatusCompletion completion);
  // The key-sync payload the account's mobile device prepared.
  void getSyncKeyFromMobileDevice(const QString& userName, const QString& token, StatusCompletion completion);
  // Asks for a password-reset e-mail (no authorization).
  void resetPasswordByEmail(const QString& email, StatusCompletion completion);
  // Uploads the account's profile photo (JPEG) on an upload task of its own; the reply is the
  // server's map for statuses below 400, undefined otherwise. Completion on the global queue.
  void uploadUserProfilePhoto(const QByteArray& jpegData, const QString& userName, const QString& token,
                              StatusCompletion completion);
  // Refreshes the access token of a sub-device; a null `deviceID` is left out.
  void updateSubAccountToken(const QString& userName, const QString& deviceID, const QString& token,
                             DataCompletion completion);
  // Refreshes the account's access token. No feature of the client uses it.
  void updateAccountToken(const QString& userName, const QString& token, DataCompletion completion);

  // Declared by the client object; no call reads them.
  int retrySec = 10;
  QVariantMap resendCache;
};

}  // namespace api
