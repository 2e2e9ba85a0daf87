#include "core/api/calls/ProfileCalls.h"

#include <QVariantList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::makeCall;
using calls::sendCall;
using calls::userNameHeaders;

// The join-group token's path by the anonymous flag, and its headers.
QString joinGroupPath(bool isAnonymous) {
  return isAnonymous ? QStringLiteral("/brisvane/qrcode/anonymous-chatroom")
                     : QStringLiteral("/brisvane/qrcode/chatroom");
}

QString joinGroupQuery(const QString& userID, qint64 chatroomID) {
  return QStringLiteral("?user=%1&room=%2").arg(url::queryValue(userID), url::queryValue(QString::number(chatroomID)));
}

HeaderMap joinGroupHeaders(const QString& token, qint64 chatroomID, bool isAnonymous) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  calls::markAnonymous(headers, isAnonymous, chatroomID);
  return headers;
}

}  // namespace

// --- QR codes ---

void ProfileCalls::getQRCodeInfo(const QString& userID, const QString& token, const QString& qrCodeToken,
                                 DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/qrcode/info?user=%1&token=%2")
                           .arg(url::queryValue(userID), url::queryValue(qrCodeToken));
  sendCall(kHttpGet, path, AccountSysAPI::tokenHeaders(token), QVariant(), std::move(completion));
}

void ProfileCalls::actionQRCode(const QString& userID, const QString& token, const QString& qrCodeToken,
                                const QString& photoKey, const QString& displayName, DataCompletion completion) {
  QVariantMap params{{QStringLiteral("userId"), userID}, {QStringLiteral("token"), qrCodeToken}};
  if (!photoKey.isNull()) params.insert(QStringLiteral("photo"), photoKey);
  if (!displayName.isNull()) params.insert(QStringLiteral("displayName"), displayName);
  sendCall(kHttpPost, QStringLiteral("/brisvane/qrcode/action"), AccountSysAPI::tokenHeaders(token), params,
           std::move(completion));
}

void ProfileCalls::updateJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                              bool isAnonymous, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userId"), userID}, {QStringLiteral("room"), chatroomID}};
  sendCall(kHttpPost, joinGroupPath(isAnonymous), joinGroupHeaders(token, chatroomID, isAnonymous), params,
           std::move(completion));
}

void ProfileCalls::getJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                           bool isAnonymous, DataCompletion completion) {
  sendCall(kHttpGet, joinGroupPath(isAnonymous) + joinGroupQuery(userID, chatroomID),
           joinGroupHeaders(token, chatroomID, isAnonymous), QVariant(), std::move(completion));
}

void ProfileCalls::deleteJoinGroupQRCodeToken(const QString& userID, const QString& token, qint64 chatroomID,
                                              bool isAnonymous, DataCompletion completion) {
  sendCall(kHttpDelete, joinGroupPath(isAnonymous) + joinGroupQuery(userID, chatroomID),
           joinGroupHeaders(token, chatroomID, isAnonymous), QVariant(), std::move(completion));
}

void ProfileCalls::getAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/brisvane/qrcode/friend?user=%1").arg(url::queryValue(userID)),
           AccountSysAPI::tokenHeaders(token), QVariant(), std::move(completion));
}

void ProfileCalls::updateAddUserQRCodeToken(const QString& userID, const QString& token, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/qrcode/friend"), AccountSysAPI::tokenHeaders(token),
           QVariantMap{{QStringLiteral("userId"), userID}}, std::move(completion));
}

// --- Short links ---

void ProfileCalls::getShortShareLink(const QString&, const QString& token, const QString& value,
                                     DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/web/detect/info"), AccountSysAPI::tokenHeaders(token),
           QVariantMap{{QStringLiteral("value"), value}}, std::move(completion));
}

void ProfileCalls::getDetectInfoValue(const QString&, const QString& token, const QString& key,
                                      DataCompletion completion) {
  // A success carries the QR-code payload behind the link: only failures are logged.
  AccountSysAPI::send(makeCall(kHttpGet, QStringLiteral("/portal/detect/info?key=%1").arg(url::queryValue(key)),
                               AccountSysAPI::tokenHeaders(token), QVariant(), kContentJson, kLogUnlessOk),
                      std::move(completion));
}

// --- Profiles ---

void ProfileCalls::batchGetProfileByName(const QString& userID, const QString& userName, const QString& token,
                                         const QStringList& names, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userNames"), QVariant(names)}, {QStringLiteral("userId"), userID}};
  CallRequest request = makeCall(kHttpPost, QStringLiteral("/brisvane/profile/name/batch/get"),
                                 AccountSysAPI::tokenHeaders(token), params, kContentJson, kLogUnlessOk);
  request.tunnelAccount = userName;
  AccountSysAPI::send(request, std::move(completion));
}

void ProfileCalls::getProfileByName(const QString& accountName, const QString& token, DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/profile/name/get?user=%1").arg(url::queryValue(accountName));
  AccountSysAPI::send(makeCall(kHttpGet, path, AccountSysAPI::tokenHeaders(token), QVariant(), kContentJson, kLogNever),
                      std::move(completion));
}

void ProfileCalls::getProfileV5ByName(const QString& accountName, const QString& token, DataCompletion completion) {
  AccountSysAPI::send(
      makeCall(kHttpGet, QStringLiteral("/api/v5/profile/state"), calls::signedTokenAlwaysHeaders(accountName, token),
               QVariant(), kContentJson, kLogNever),
      std::move(completion));
}

// --- Recommendations ---

void ProfileCalls::getRecommendFriend(const QString& userID, const QString& token, DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/recommend/friend/%1").arg(url::pathSegment(userID));
  AccountSysAPI::send(
      makeCall(kHttpGet, path, AccountSysAPI::tokenHeaders(token), QVariant(), kContentJson, kLogUnlessOk),
      std::move(completion));
}

void ProfileCalls::getRecommendAccount(const QString& accountName, const QString& token, DataCompletion completion) {
  AccountSysAPI::send(makeCall(kHttpGet, QStringLiteral("/brisvane/recommend/business"),
                               userNameHeaders(accountName, token), QVariant(), kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void ProfileCalls::getRecommendGroup(const QString& accountName, const QString& token, DataCompletion completion) {
  AccountSysAPI::send(makeCall(kHttpGet, QStringLiteral("/brisvane/recommend/chatroom"),
                               userNameHeaders(accountName, token), QVariant(), kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void ProfileCalls::chatroom_getCommonGroupInfoWithUserName(const QString& userName, const QString& token,
                                                           const QString& targetName, DataCompletion completion) {
  sendCall(kHttpGet, QStringLiteral("/api/v4/contact/common/chatroom"),
           calls::signedTokenAlwaysHeaders(userName, token), QVariantMap{{QStringLiteral("targetName"), targetName}},
           std::move(completion));
}

// --- Captcha ---

std::shared_ptr<DataTask> ProfileCalls::getCaptchaInfoCompletion(DataCompletion completion) {
  return sendCall(kHttpGet, QStringLiteral("/api/v4/captcha"),
                  AccountSysAPI::createHMACHeader(AccountSysAPI::newNonce()), QVariant(), std::move(completion));
}

}  // namespace api
