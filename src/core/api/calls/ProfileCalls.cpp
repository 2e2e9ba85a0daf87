#include "core/api/calls/ProfileCalls.h"

#include <QVariantList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"

namespace api {

namespace {

const QString kUserNameHeader = QStringLiteral("user_name");
const QString kAnonymousHeader = QStringLiteral("anonymous-chatroom");
const QString kAuthorization = QStringLiteral("Authorization");

std::shared_ptr<DataTask> sendCall(int method, const QString& path, const QVariant& params, const HeaderMap& headers,
                                   DataCompletion completion, int logCondition = kLogAlways,
                                   const QString& tunnelAccount = QString()) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = headers;
  request.logCondition = logCondition;
  request.tunnelAccount = tunnelAccount;
  return AccountSysAPI::send(request, std::move(completion));
}

HeaderMap accountHeaders(const QString& token, const QString& accountName) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kUserNameHeader, accountName);
  return headers;
}

// Signed for the account; these rows send "Authorization" even for an empty token.
HeaderMap signedAccountHeaders(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::createHMACHeader(AccountSysAPI::newNonce(), accountName);
  headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

// The join-group token's path by the anonymous flag, and its headers.
QString joinGroupPath(bool isAnonymous) {
  return isAnonymous ? QStringLiteral("/brisvane/qrcode/anonymous-chatroom") : QStringLiteral("/brisvane/qrcode/chatroom");
}

QString joinGroupQuery(const QString& userID, qint64 chatroomID) {
  return QStringLiteral("?user=%1&room=%2").arg(url::queryValue(userID), url::queryValue(QString::number(chatroomID)));
}

HeaderMap joinGroupHeaders(const QString& token, qint64 chatroomID, bool isAnonymous) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  if (isAnonymous) headers.insert(kAnonymousHeader, QString::number(chatroomID));
  return headers;
}

}  // namespace

// --- QR codes ---

void ProfileCalls::getQRCodeInfo(const QString& userID, const QString& token, const QString& qrCodeToken,
                                 DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/qrcode/info?user=%1&token=%2")
                           .arg(url::queryValue(userID), url::queryValue(qrCodeToken));
  sendCall(kHttpGet, path, QVariant(), AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void ProfileCalls::actionQRCode(const QString& userID, const QString& token, const QString& qrCodeToken,
                                const QString& photoKey, const QString& displayName, DataCompletion completion) {
  QVariantMap params{{QStringLiteral("userId"), userID}, {QStringLiteral("token"), qrCodeToken}};
  if (!photoKey.isNull()) params.insert(QStringLiteral("photo"), photoKey);
  if (!displayName.isNull()) params.insert(QStringLiteral("displayName"), displayName);
  sendCall(kHttpPost, QStringLiteral("/brisvane/qrcode/action"), params, AccountSysAPI::tokenHeaders(token),
           std::move(completion));
}

void ProfileCalls::updateJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                              bool isAnonymous, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userId"), userID}, {QStringLiteral("room"), chatroomID}};
  sendCall(kHttpPost, joinGroupPath(isAnonymous), params, joinGroupHeaders(token, chatroomID, isAnonymous),
           std::move(completion));
}

void ProfileCalls::getJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                           bool isAnonymous, DataCompletion completion) {
  sendCall(kHttpGet, joinGroupPath(isAnonymous) + joinGroupQuery(userID, chatroomID), QVariant(),
           joinGroupHeaders(token, chatroomID, isAnonymous), std::move(completion));
}

void ProfileCalls::deleteJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                              bool isAnonymous, DataCompletion completion) {
  sendCall(kHttpDelete, joinGroupPath(isAnonymous) + joinGroupQuery(userID, chatroomID), QVariant(),
           joinGroupHeaders(token, chatroomID, isAnonymous), std::move(completion));
}

void ProfileCalls::getAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/qrcode/friend?user=%1").arg(url::queryValue(userID)), QVariant(),
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void ProfileCalls::updateAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/qrcode/friend"), QVariantMap{{QStringLiteral("userId"), userID}},
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

// --- Short links ---

void ProfileCalls::getShortShareLink(const QString&, const QString& token, const QString& value,
                                     DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/web/detect/info"), QVariantMap{{QStringLiteral("value"), value}},
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void ProfileCalls::getDetectInfoValue(const QString&, const QString& token, const QString& key,
                                      DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/portal/detect/info?key=%1").arg(url::queryValue(key)), QVariant(),
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

// --- Profiles ---

void ProfileCalls::batchGetProfileByName(const QString& userID, const QString& userName, const QString& token,
                                         const QStringList& names, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userNames"), QVariant(names)}, {QStringLiteral("userId"), userID}};
  sendCall(kHttpPost, QStringLiteral("/brisvane/profile/name/batch/get"), params, AccountSysAPI::tokenHeaders(token),
           std::move(completion), kLogUnlessOk, userName);
}

void ProfileCalls::getProfileByName(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/profile/name/get?user=%1").arg(url::queryValue(accountName)),
           QVariant(), AccountSysAPI::tokenHeaders(token), std::move(completion), kLogNever);
}

void ProfileCalls::getProfileV5ByName(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/api/v5/profile/state"), QVariant(), signedAccountHeaders(accountName, token),
           std::move(completion), kLogNever);
}

// --- Recommendations ---

void ProfileCalls::getRecommendFriend(const QString& userID, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/recommend/friend/%1").arg(url::pathSegment(userID)), QVariant(),
           AccountSysAPI::tokenHeaders(token), std::move(completion), kLogUnlessOk);
}

void ProfileCalls::getRecommendAccount(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/recommend/business"), QVariant(), accountHeaders(token, accountName),
           std::move(completion), kLogUnlessOk);
}

void ProfileCalls::getRecommendGroup(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/recommend/chatroom"), QVariant(), accountHeaders(token, accountName),
           std::move(completion), kLogUnlessOk);
}

void ProfileCalls::chatroom_getCommonGroupInfoWithUserName(const QString& userName, const QString& token,
                                                           const QString& targetName, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/api/v4/contact/common/chatroom"),
           QVariantMap{{QStringLiteral("targetName"), targetName}}, signedAccountHeaders(userName, token),
           std::move(completion));
}

// --- Captcha ---

std::shared_ptr<DataTask> ProfileCalls::getCaptchaInfoCompletion(DataCompletion completion) {
  return sendCall(kHttpGet, QStringLiteral("/api/v4/captcha"), QVariant(),
                  AccountSysAPI::createHMACHeader(AccountSysAPI::newNonce()), std::move(completion));
}

}  // namespace api
