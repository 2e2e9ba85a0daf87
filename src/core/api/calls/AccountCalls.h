#pragma once
// Account, session and device calls. Operations of AccountSysAPI (which inherits this class).
//
// Completions receive (data, response, error) unchanged on a background queue unless they are
// status completions (status, reply); every completion may be empty.
#include <QString>
#include <QVariant>
#include <memory>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class AccountCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static AccountCalls& instance();

  // --- Login and web login (no authorization: the account has no token yet) ---
  // POST "/web/login/password"; the reply carries "status" and "data" (a JWT). `password` is the
  // value the sign-in flow prepared. Returns the started task (null when nothing was sent).
  std::shared_ptr<DataTask> login_emailLogin(const QString& email, const QString& password, const QString& deviceID,
                                             const QString& deviceName, DataCompletion completion);
  // The same with the device id sent as a JSON number, the form the password sign-in uses.
  std::shared_ptr<DataTask> login_emailLogin(const QString& email, const QString& password, qint64 deviceID,
                                             const QString& deviceName, DataCompletion completion);
  // POST "/web/ticket/login": a QR-login ticket for this device ("status", "ticketId").
  void getWebLoginTicket(const QString& deviceId, DataCompletion completion);
  // POST "/web/login?ticketId=<ticket>", polled while the QR code is shown ("status", "data").
  void webCheckLogin(const QString& deviceId, const QString& ticketId, const QString& deviceName,
                     DataCompletion completion);
  // GET "/web/deviceId": the server-assigned device id of this installation.
  void getWebLoginDeviceIDWithCompletion(DataCompletion completion);
  // POST "/web/logout/v1". `base64Token` is the Base64 of the login token, sent as "Bearer" unchanged.
  void logoutDeviceBase64Token(const QString& base64Token, const QString& userName, const QString& deviceID,
                               DataCompletion completion);
  // POST "/web/<user id>/token/refreshing" with the JWT (no feature of the client uses it).
  void refreshJWTToken(const QString& jwt, const QString& deviceId, const QVariant& userId, DataCompletion completion);
  // GET "/web/<user id>/<device id>/clear": whether this device was cleared remotely.
  void checkWebLoginDeviceIsClearDeviceId(const QString& deviceId, const QVariant& userId, DataCompletion completion);

  // --- Remote control ---
  // GET "/brisvane/remoteControl/personal?id=<last id>&user=<account>"; may tunnel. The reply
  // carries "status", "lastId" and "remote_controls".
  void getPersonalRemoteControl(const QString& accountName, const QString& token, const QString& lastID,
                                DataCompletion completion);

  // --- Phone binding (form bodies that repeat the token and user name) ---
  // The caller reads "status", "phone" and "recommend_contact".
  void getBindingPhoneWithAccountName(const QString& accountName, const QString& token, DataCompletion completion);
  // The next three: no feature of the client uses them.
  void phoneBinding(const QString& phone, const QString& userName, const QString& token, StatusCompletion completion);
  void phoneVerify(const QString& code, const QString& phone, const QString& userName, const QString& token,
                   StatusCompletion completion);
  void phoneBindingCancelUserName(const QString& userName, const QString& token, StatusCompletion completion);
  // POST ".../user_service/phone/valid": "phone" only when the argument is a text.
  void checkPhoneFormate(const QVariant& phone, DataCompletion completion);

  // --- Connectivity probes (straight on the shared session: no request id, no log condition,
  // no domain switch; only their log lines tell the result) ---
  // GET "/AccountSystem/dunmar/version" with the default headers, 10 s.
  void testAccountSysCheckVersion();
  // The reachability probe on each site of the deployment's "webTestSites", then the version
  // check; all at once. Called by the message engine after a send failed without a server status.
  void webTest();
  // POST ".../user_service/remote_check" with `params` as a text body (no feature of the client uses it).
  void accountSysDummyTest(const QVariantMap& params, DataCompletion completion);
};

}  // namespace api
