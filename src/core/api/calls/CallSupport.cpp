#include "core/api/calls/CallSupport.h"

#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace api::calls {

namespace {

const QString kAnonymousHeader = QStringLiteral("anonymous-chatroom");
const QString kDeviceUUIDHeader = QStringLiteral("device_uuid");

}  // namespace

CallRequest makeCall(int method, const QString& path, const HeaderMap& headers, const QVariant& params, int contentType,
                     int logCondition) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = headers;
  request.contentType = contentType;
  request.logCondition = logCondition;
  return request;
}

CallRequest plainCall(int method, const QString& path, const QVariant& params) {
  return makeCall(method, path, AccountSysAPI::getDefaultHeaders(), params);
}

CallRequest tokenCall(int method, const QString& path, const QString& token, const QVariant& params) {
  return makeCall(method, path, AccountSysAPI::tokenHeaders(token), params);
}

CallRequest tunnelCall(int method, const QString& path, const QString& accountName, const QString& token,
                       const QVariant& params) {
  CallRequest request = tokenCall(method, path, token, params);
  request.tunnelAccount = accountName;
  return request;
}

CallRequest accountFormCall(const QString& path, const QString& accountName, const QString& token, QVariantMap fields) {
  fields.insert(QStringLiteral("token"), token);
  fields.insert(QStringLiteral("user_name"), accountName);
  return makeCall(kHttpPost, path, AccountSysAPI::tokenHeaders(token), fields, kContentForm);
}

std::shared_ptr<DataTask> sendCall(int method, const QString& path, const HeaderMap& headers, const QVariant& params,
                                   DataCompletion completion) {
  return AccountSysAPI::send(makeCall(method, path, headers, params), std::move(completion));
}

HeaderMap userNameHeaders(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kUserNameHeader, accountName);
  return headers;
}

HeaderMap xUserNameHeaders(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kXUserNameHeader, accountName);
  return headers;
}

HeaderMap tokenAlwaysHeaders(const QString& token) {
  HeaderMap headers = AccountSysAPI::getDefaultHeaders();
  headers.insert(kAuthorizationHeader, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

HeaderMap signedTokenAlwaysHeaders(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::createHMACHeader(AccountSysAPI::newNonce(), accountName);
  headers.insert(kAuthorizationHeader, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

QString storedJwt(const QString& accountName) {
  return AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(accountName);
}

HeaderMap storedJwtHeaders(const QString& accountName) {
  return AccountSysAPI::signedJwtHeaders(accountName, storedJwt(accountName));
}

void addDeviceUUID(HeaderMap& headers, const QString& accountName) {
  headers.insert(kDeviceUUIDHeader, AccountPreferenceManager::instance().getUUIDByAccountName(accountName));
}

void markAnonymous(HeaderMap& headers, bool isAnonymous, qint64 groupId) {
  if (isAnonymous) headers.insert(kAnonymousHeader, QString::number(groupId));
}

QString segment(const QString& value) {
  return QLatin1Char('/') + url::pathSegment(value);
}

QString userPath(const char* format, qint64 userID) {
  return QString::fromLatin1(format).arg(url::pathSegment(QString::number(userID)));
}

QVariantList idList(const QList<qint64>& ids) {
  QVariantList list;
  for (qint64 id : ids) list.append(id);
  return list;
}

QString withoutBotMark(const QString& name) {
  return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

bool given(const QVariant& value) {
  return value.isValid() && !value.isNull();
}

bool refuseWithout(bool missing, const char* call, const char* what, DataCompletion& completion) {
  if (!missing) return false;
  DLogWarn("%@ not sent: no %@", QString::fromLatin1(call), QString::fromLatin1(what));
  if (completion)
    platform::DispatchQueue::global()->async([completion = std::move(completion), what] {
      completion({}, {},
                 platform::Error(kApiArgumentErrorDomain, kApiArgumentMissing,
                                 QStringLiteral("no %1").arg(QString::fromLatin1(what))));
    });
  return true;
}

DataCompletion onMainQueue(DataCompletion completion) {
  if (!completion) return {};
  return [completion = std::move(completion)](const ReplyData& data, const HttpResponse& response,
                                              const std::optional<platform::Error>& error) {
    platform::DispatchQueue::main()->async([completion, data, response, error] { completion(data, response, error); });
  };
}

}  // namespace api::calls

namespace api::calls {

[[gnu::init_priority(101)]] const QString kAuthorizationHeader = QStringLiteral("Authorization");
[[gnu::init_priority(101)]] const QString kUserNameHeader = QStringLiteral("user_name");
[[gnu::init_priority(101)]] const QString kXUserNameHeader = QStringLiteral("x-username");

}  // namespace api::calls
