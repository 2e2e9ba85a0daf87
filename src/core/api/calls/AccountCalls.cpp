#include "core/api/calls/AccountCalls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/UrlSession.h"
#include "core/api/calls/CallSupport.h"
#include "core/foundation/Log.h"
#include "platform/Deployment.h"
#include "platform/Error.h"
#include "platform/Format.h"

namespace api {

namespace {

using calls::plainCall;

const QString kUserServicePath = QStringLiteral("/AccountSystem/dunmar/user_service/");

// A phone-binding call.
CallRequest userServiceFormCall(const QString& name, const QString& userName, const QString& token,
                                const QVariantMap& extra = {}) {
  return calls::accountFormCall(kUserServicePath + name, userName, token, extra);
}

}  // namespace

std::shared_ptr<DataTask> AccountCalls::login_emailLogin(const QString& email, const QString& password,
                                                         const QString& deviceID, const QString& deviceName,
                                                         DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("deviceId"), deviceID},
                           {QStringLiteral("deviceName"), deviceName}};
  return AccountSysAPI::send(plainCall(kHttpPost, QStringLiteral("/web/login/password"), params),
                             std::move(completion));
}

std::shared_ptr<DataTask> AccountCalls::login_emailLogin(const QString& email, const QString& password, qint64 deviceID,
                                                         const QString& deviceName, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("deviceId"), deviceID},
                           {QStringLiteral("deviceName"), deviceName}};
  return AccountSysAPI::send(plainCall(kHttpPost, QStringLiteral("/web/login/password"), params),
                             std::move(completion));
}

void AccountCalls::getWebLoginTicket(const QString& deviceId, DataCompletion completion) {
  AccountSysAPI::send(
      plainCall(kHttpPost, QStringLiteral("/web/ticket/login"), QVariantMap{{QStringLiteral("deviceId"), deviceId}}),
      std::move(completion));
}

void AccountCalls::webCheckLogin(const QString& deviceId, const QString& ticketId, const QString& deviceName,
                                 DataCompletion completion) {
  AccountSysAPI::send(
      plainCall(kHttpPost, platform::stringWithFormat("/web/login?ticketId=%@", url::queryValue(ticketId)),
                QVariantMap{{QStringLiteral("deviceId"), deviceId}, {QStringLiteral("deviceName"), deviceName}}),
      std::move(completion));
}

void AccountCalls::getWebLoginDeviceIDWithCompletion(DataCompletion completion) {
  AccountSysAPI::send(plainCall(kHttpGet, QStringLiteral("/web/deviceId")), std::move(completion));
}

void AccountCalls::logoutDeviceBase64Token(const QString& base64Token, const QString& userName, const QString& deviceID,
                                           DataCompletion completion) {
  CallRequest request = plainCall(kHttpPost, QStringLiteral("/web/logout/v1"));
  request.headers.insert(calls::kXUserNameHeader, userName);
  request.headers.insert(QStringLiteral("device"), QStringLiteral("iphone"));
  request.headers.insert(calls::kAuthorizationHeader, QStringLiteral("Bearer ") + base64Token);
  request.params = QVariantMap{{QStringLiteral("deviceId"), deviceID}};
  AccountSysAPI::send(request, std::move(completion));
}

void AccountCalls::refreshJWTToken(const QString& jwt, const QString& deviceId, const QVariant& userId,
                                   DataCompletion completion) {
  calls::sendCall(
      kHttpPost, platform::stringWithFormat("/web/%@/token/refreshing", url::pathSegment(userId.toString())),
      AccountSysAPI::jwtHeaders(jwt), QVariantMap{{QStringLiteral("deviceId"), deviceId}}, std::move(completion));
}

void AccountCalls::checkWebLoginDeviceIsClearDeviceId(const QString& deviceId, const QVariant& userId,
                                                      DataCompletion completion) {
  AccountSysAPI::send(
      plainCall(kHttpGet, platform::stringWithFormat("/web/%@/%@/clear", url::pathSegment(userId.toString()),
                                                     url::pathSegment(deviceId))),
      std::move(completion));
}

void AccountCalls::getPersonalRemoteControl(const QString& accountName, const QString& token, const QString& lastID,
                                            DataCompletion completion) {
  const QString path = platform::stringWithFormat("/brisvane/remoteControl/personal?id=%@&user=%@",
                                                  url::queryValue(lastID), url::queryValue(accountName));
  AccountSysAPI::send(calls::tunnelCall(kHttpGet, path, accountName, token), std::move(completion));
}

void AccountCalls::getBindingPhoneWithAccountName(const QString& accountName, const QString& token,
                                                  DataCompletion completion) {
  AccountSysAPI::send(userServiceFormCall(QStringLiteral("get_binding_phone"), accountName, token),
                      std::move(completion));
}

void AccountCalls::phoneBinding(const QString& phone, const QString& userName, const QString& token,
                                StatusCompletion completion) {
  AccountSysAPI::send(
      userServiceFormCall(QStringLiteral("phone_binding"), userName, token, {{QStringLiteral("phone"), phone}}),
      statusCompletion(std::move(completion)));
}

void AccountCalls::phoneVerify(const QString& code, const QString& phone, const QString& userName, const QString& token,
                               StatusCompletion completion) {
  AccountSysAPI::send(userServiceFormCall(QStringLiteral("phone_verify"), userName, token,
                                          {{QStringLiteral("phone"), phone}, {QStringLiteral("code"), code}}),
                      statusCompletion(std::move(completion)));
}

void AccountCalls::phoneBindingCancelUserName(const QString& userName, const QString& token,
                                              StatusCompletion completion) {
  AccountSysAPI::send(userServiceFormCall(QStringLiteral("phone_binding_cancel"), userName, token),
                      statusCompletion(std::move(completion)));
}

void AccountCalls::checkPhoneFormate(const QVariant& phone, DataCompletion completion) {
  QVariantMap params;
  if (phone.typeId() == QMetaType::QString) params.insert(QStringLiteral("phone"), phone.toString());
  AccountSysAPI::send(plainCall(kHttpPost, kUserServicePath + QStringLiteral("phone/valid"), params),
                      std::move(completion));
}

void AccountCalls::accountSysDummyTest(const QVariantMap& params, DataCompletion completion) {
  CallRequest request = plainCall(kHttpPost, kUserServicePath + QStringLiteral("remote_check"), params);
  request.contentType = kContentText;
  AccountSysAPI::send(request, std::move(completion));
}

// --- Connectivity probes: straight on the shared session, outside the transport ---

namespace {

constexpr int kProbeTimeoutMs = 10000;

// The probe's outcome as the session reports it: an HTTP status is an answer, not an error.
void logVersionCheck(QNetworkReply* reply, bool timedOut) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  std::optional<platform::Error> error;
  if (timedOut)
    error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut,
                            QStringLiteral("The request timed out."));
  else if (!status.isValid())
    error =
        platform::Error(platform::urlerror::kDomain, UrlSession::urlErrorCode(reply->error()), reply->errorString());
  DLogInfo("testAccountSysCheckVersion statusCode:%ld error:%@", static_cast<qint64>(timedOut ? 0 : status.toInt()),
           error ? error->description() : QStringLiteral("(null)"));
}

}  // namespace

void AccountCalls::testAccountSysCheckVersion() {
  const QUrl url(AccountSysAPI::buildAccSysURLWithAPIName(QStringLiteral("/AccountSystem/dunmar/version")));
  const HeaderMap headers = AccountSysAPI::getDefaultHeaders();
  UrlSession::shared().perform([url, headers](QNetworkAccessManager& manager) {
    QNetworkRequest request = UrlSession::makeRequest(url);
    for (auto it = headers.begin(); it != headers.end(); ++it)
      request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    QNetworkReply* reply = manager.get(request);
    auto timedOut = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
      *timedOut = true;
      reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut] {
      logVersionCheck(reply, *timedOut);
      reply->deleteLater();
    });
    timer->start(kProbeTimeoutMs);
  });
}

void AccountCalls::webTest() {
  // Public sites of several countries: tells a dead network apart from a dead service.
  const QStringList sites = platform::Deployment::objectForKey(QStringLiteral("webTestSites")).toStringList();
  for (const QString& site : sites) AccountSysAPI::instance().testWeb(site);
  testAccountSysCheckVersion();
}

}  // namespace api
