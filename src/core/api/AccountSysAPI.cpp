#include "core/api/AccountSysAPI.h"

#include <QMessageAuthenticationCode>
#include <QUuid>

#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/api/SocketTunnel.h"
#include "core/foundation/DetectUtil.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"

namespace api {

namespace {

const QString kLanguage = QStringLiteral("language");
const QString kAuthorization = QStringLiteral("Authorization");

}  // namespace

AccountSysAPI::AccountSysAPI() {
  const QString version = DetectUtil::appVersion();
  defaultHeaders_.insert(QStringLiteral("client_ver"), version);
  defaultHeaders_.insert(QStringLiteral("os_ver"), DetectUtil::osxVersion());
  defaultHeaders_.insert(QStringLiteral("device_model"), QStringLiteral("osx"));
  defaultHeaders_.insert(QStringLiteral("device"), QStringLiteral("desktop"));
  defaultHeaders_.insert(QStringLiteral("auth_ver"), version);
}

AccountSysAPI& AccountSysAPI::instance() {
  static AccountSysAPI api;
  return api;
}

// Each call area on its own is the same shared gateway.
AccountCalls& AccountCalls::instance() {
  return AccountSysAPI::instance();
}
BoardCalls& BoardCalls::instance() {
  return AccountSysAPI::instance();
}
BVCallSignalCalls& BVCallSignalCalls::instance() {
  return AccountSysAPI::instance();
}
CallSignalCalls& CallSignalCalls::instance() {
  return AccountSysAPI::instance();
}
ChatroomCalls& ChatroomCalls::instance() {
  return AccountSysAPI::instance();
}
ContactCalls& ContactCalls::instance() {
  return AccountSysAPI::instance();
}
DeveloperCalls& DeveloperCalls::instance() {
  return AccountSysAPI::instance();
}
FileServerCalls& FileServerCalls::instance() {
  return AccountSysAPI::instance();
}
GroupCalls& GroupCalls::instance() {
  return AccountSysAPI::instance();
}
GroupCreationCalls& GroupCreationCalls::instance() {
  return AccountSysAPI::instance();
}
KeyCalls& KeyCalls::instance() {
  return AccountSysAPI::instance();
}
MaintenanceCalls& MaintenanceCalls::instance() {
  return AccountSysAPI::instance();
}
MessageCalls& MessageCalls::instance() {
  return AccountSysAPI::instance();
}
MessageStateCalls& MessageStateCalls::instance() {
  return AccountSysAPI::instance();
}
PQKeyCalls& PQKeyCalls::instance() {
  return AccountSysAPI::instance();
}
PostCalls& PostCalls::instance() {
  return AccountSysAPI::instance();
}
ProbeCalls& ProbeCalls::instance() {
  return AccountSysAPI::instance();
}
ProfileCalls& ProfileCalls::instance() {
  return AccountSysAPI::instance();
}
SafeBoxCalls& SafeBoxCalls::instance() {
  return AccountSysAPI::instance();
}
StickerCalls& StickerCalls::instance() {
  return AccountSysAPI::instance();
}
SyncCalls& SyncCalls::instance() {
  return AccountSysAPI::instance();
}
TagCalls& TagCalls::instance() {
  return AccountSysAPI::instance();
}

QString AccountSysAPI::getCurrentLanguage() {
  static const QList<QPair<QString, QString>> table = {{QStringLiteral("en"), QStringLiteral("en")},
                                                       {QStringLiteral("zh-Hant"), QStringLiteral("zht")},
                                                       {QStringLiteral("zh-Hans"), QStringLiteral("zhs")},
                                                       {QStringLiteral("vi"), QStringLiteral("vi")},
                                                       {QStringLiteral("th"), QStringLiteral("th")},
                                                       {QStringLiteral("ja"), QStringLiteral("ja")},
                                                       {QStringLiteral("mm"), QStringLiteral("mm")},
                                                       // Our own code for Burmese; the service calls it "mm".
                                                       {QStringLiteral("my"), QStringLiteral("mm")}};
  const QString code = InAppSettingManager::getUseSetCurrentLanguage().value(QStringLiteral("code")).toString();
  for (const auto& [inApp, header] : table)
    if (code == inApp) return header;
  return QStringLiteral("en");
}

HeaderMap AccountSysAPI::getDefaultHeaders() {
  HeaderMap headers = instance().defaultHeaders_;
  headers.insert(kLanguage, getCurrentLanguage());
  return headers;
}

QString AccountSysAPI::bv_languageSET() {
  const QString edition = platform::Bundle::stringForKey(QStringLiteral("LANGUAGE_SET"));
  return edition.isNull() ? QStringLiteral("") : edition;
}

QString AccountSysAPI::buildAccSysURLWithAPIName(const QString& path) {
  DomainConfig& config = DomainConfig::instance();
  return QStringLiteral("https://%1:%2%3").arg(config.accountSystemDomain(), config.accountSystemAdaptorPort(), path);
}

APIInfo AccountSysAPI::createAPIInfo(const QString&, const QString& token, const QVariant&, const QString& apiPath,
                                     bool, bool forceSubAccountApi) {
  APIInfo info;
  info.url = buildAccSysURLWithAPIName(apiPath);
  info.header = getDefaultHeaders();
  if (!token.isEmpty()) info.header.insert(kAuthorization, HttpHelper::getAuthorizationStringWithToken(token));
  if (forceSubAccountApi) info.header = getDefaultHeaders();
  return info;
}

QString AccountSysAPI::getHMACKEY() {
  return platform::Deployment::stringForKey(QStringLiteral("requestSigningKey"));
}

namespace {

HeaderMap signedHeaders(const QString& nonce, const QString* userName) {
  HeaderMap headers = AccountSysAPI::getDefaultHeaders();
  headers.insert(QStringLiteral("x-nonce"), nonce);
  if (userName) headers.insert(QStringLiteral("x-username"), *userName);
  const QString milliseconds = QString::number(QDateTime::currentMSecsSinceEpoch());
  headers.insert(QStringLiteral("x-timestamp"), milliseconds);
  const QString text = userName ? QStringLiteral("%1.%2.%3").arg(*userName, milliseconds, nonce)
                                : QStringLiteral("%1.%2").arg(milliseconds, nonce);
  headers.insert(QStringLiteral("x-signature"), AccountSysAPI::createHMACSignature(text, AccountSysAPI::getHMACKEY()));
  return headers;
}

}  // namespace

HeaderMap AccountSysAPI::createHMACHeader(const QString& nonce, const QString& userName) {
  return signedHeaders(nonce, &userName);
}

HeaderMap AccountSysAPI::createHMACHeader(const QString& nonce) {
  return signedHeaders(nonce, nullptr);
}

QString AccountSysAPI::createHMACSignature(const QString& text, const QString& key) {
  // Names and nonces are ASCII; anything else is signed as its UTF-8 bytes, as the service checks it.
  return getHEX(QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256));
}

QString AccountSysAPI::getHEX(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex());
}

QString AccountSysAPI::newNonce() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString AccountSysAPI::getInviteesString(const QList<Invitee>& members) {
  QStringList names;
  for (const Invitee& member : members) {
    if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&member))
      names.append(*contact ? (*contact)->accountName : QString());
    else
      names.append(std::get<QString>(member));
  }
  return names.join(QLatin1Char(','));
}

HeaderMap AccountSysAPI::tokenHeaders(const QString& token) {
  HeaderMap headers = getDefaultHeaders();
  if (!token.isEmpty()) headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

HeaderMap AccountSysAPI::jwtHeaders(const QString& jwt) {
  HeaderMap headers = getDefaultHeaders();
  headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithJWTToken(jwt));
  return headers;
}

HeaderMap AccountSysAPI::signedTokenHeaders(const QString& account, const QString& token) {
  HeaderMap headers = createHMACHeader(newNonce(), account);
  if (!token.isEmpty()) headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

HeaderMap AccountSysAPI::signedJwtHeaders(const QString& account, const QString& jwt) {
  HeaderMap headers = createHMACHeader(newNonce(), account);
  headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithJWTToken(jwt));
  return headers;
}

std::shared_ptr<DataTask> AccountSysAPI::send(const CallRequest& request, DataCompletion completion) {
  if (!request.tunnelAccount.isEmpty() && request.url.isEmpty()) {
    const std::shared_ptr<SocketTunnel> tunnel = tunnel::getSocketServicer(request.tunnelAccount);
    if (tunnel && tunnel->canUseWSSocket()) {
      tunnel->requestHTTPRequest(request.path, request.params, request.headers, request.method, std::move(completion));
      return nullptr;
    }
  }
  const QString url = request.url.isEmpty() ? buildAccSysURLWithAPIName(request.path) : request.url;
  std::shared_ptr<DataTask> task = HttpHelper::createDataTaskWithMethod(
      request.method, url, request.headers, request.params, request.contentType, request.responseContentType,
      request.logCondition, request.timeout, std::move(completion));
  task->resume();
  return task;
}

}  // namespace api
