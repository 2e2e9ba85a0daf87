#include "core/api/calls/TagCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallParams.h"
#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"

namespace api {

namespace {

const QString kUserNameHeader = QStringLiteral("user_name");
const QString kUserSettingPath = QStringLiteral("/brisvane/userSetting");
const QString kTagPath = QStringLiteral("/brisvane/tag");
const QString kBotPositionPath = QStringLiteral("/brisvane/chatroom/bot/position");

std::shared_ptr<DataTask> sendCall(int method, const QString& path, const QVariant& params, const HeaderMap& headers,
                                   DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = headers;
  return AccountSysAPI::send(request, std::move(completion));
}

using params::putIfGiven;

// Bot account names carry a leading "@" that the service does not want.
QString withoutBotMark(const QString& name) { return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name; }

QVariantMap tagMembersBody(const QString& userID, std::optional<qint64> tagID,
                           const std::optional<QVariantList>& targets) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("targets"), targets);
  putIfGiven(params, QStringLiteral("tagId"), tagID);
  return params;
}

HeaderMap accountHeaders(const QString& token, const QString& accountName) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kUserNameHeader, accountName);
  return headers;
}

QVariantMap botBody(const QString& userName, const QString& botName, qint64 groupID) {
  return {{QStringLiteral("user_name"), userName},
          {QStringLiteral("room_id"), groupID},
          {QStringLiteral("bot_name"), botName}};
}

}  // namespace

// --- Privacy settings ---

void TagCalls::setUserSetting(const QString& accountName, const QString& token, std::optional<qint64> filterMessage,
                              std::optional<qint64> preventSearch, std::optional<qint64> preventInviteChatroom,
                              DataCompletion completion) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("filterMessage"), filterMessage);
  putIfGiven(params, QStringLiteral("preventSearch"), preventSearch);
  putIfGiven(params, QStringLiteral("preventInviteChatroom"), preventInviteChatroom);
  sendCall(kHttpPut, kUserSettingPath, params, accountHeaders(token, accountName), std::move(completion));
}

void TagCalls::getUserSetting(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, kUserSettingPath, QVariant(), accountHeaders(token, accountName), std::move(completion));
}

// --- Tags ---

std::shared_ptr<DataTask> TagCalls::addTagWithUserID(const QString& userID, const QString& token,
                                                     const QString& tagName,
                                                     const std::optional<QVariantList>& targets,
                                                     DataCompletion completion) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("tagName"), tagName);
  putIfGiven(params, QStringLiteral("targets"), targets);
  return sendCall(kHttpPost, kTagPath, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::renameTagWithUserID(const QString& userID, const QString& token,
                                                        std::optional<qint64> tagID, const QString& newTagName,
                                                        DataCompletion completion) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("tagId"), tagID);
  putIfGiven(params, QStringLiteral("newTagName"), newTagName);
  return sendCall(kHttpPut, kTagPath, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::deleteTagWithUserID(const QString& userID, const QString& token, qint64 tagID,
                                                        DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/tag?user=%1&tag=%2")
                           .arg(url::queryValue(userID), url::queryValue(QString::number(tagID)));
  return sendCall(kHttpDelete, path, QVariant(), AccountSysAPI::tokenHeaders(token), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::getTagDetailWithUserID(const QString& userID, const QString& token,
                                                           std::optional<qint64> tagID, const QString& targetID,
                                                           DataCompletion completion) {
  // The member filter goes before the tag filter.
  QString path = QStringLiteral("/brisvane/tag/contact?user=%1").arg(url::queryValue(userID));
  if (!targetID.isNull()) path += QStringLiteral("&target=%1").arg(url::queryValue(targetID));
  if (tagID) path += QStringLiteral("&tag=%1").arg(url::queryValue(QString::number(*tagID)));
  return sendCall(kHttpGet, path, QVariant(), AccountSysAPI::tokenHeaders(token), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::addTargetsWithUserID(const QString& userID, const QString& token,
                                                         std::optional<qint64> tagID,
                                                         const std::optional<QVariantList>& targets,
                                                         DataCompletion completion) {
  return sendCall(kHttpPost, QStringLiteral("/brisvane/tag/contact"), tagMembersBody(userID, tagID, targets),
                  AccountSysAPI::tokenHeaders(token), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::removeTargetsWithUserID(const QString& userID, const QString& token,
                                                            std::optional<qint64> tagID,
                                                            const std::optional<QVariantList>& targets,
                                                            DataCompletion completion) {
  return sendCall(kHttpPost, QStringLiteral("/brisvane/tag/contact/delete"), tagMembersBody(userID, tagID, targets),
                  AccountSysAPI::tokenHeaders(token), std::move(completion));
}

// --- Bots ---

void TagCalls::inviteBotToGroup(const QString&, const QString& token, const QString& userName,
                                const QString& botName, qint64 groupID, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/chatroom/inviteBot"), botBody(userName, withoutBotMark(botName), groupID),
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void TagCalls::kickBotToGroup(const QString&, const QString& token, const QString& userName, const QString& botName,
                              qint64 groupID, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::getDefaultHeaders();
  headers.insert(QStringLiteral("Authorization"), HttpHelper::getAuthorizationStringWithToken(token));
  sendCall(kHttpPost, QStringLiteral("/brisvane/chatroom/kickBot"), botBody(userName, botName.mid(1), groupID),
           headers, std::move(completion));
}

void TagCalls::changeBotPosition(const QString&, const QString& token, const QString& userName,
                                 const QString& botName, qint64 groupID, qint64 position, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userName"), userName},
                           {QStringLiteral("roomId"), groupID},
                           {QStringLiteral("botName"), withoutBotMark(botName)},
                           {QStringLiteral("position"), position}};
  sendCall(kHttpPut, kBotPositionPath, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void TagCalls::changeBotPosition(const QString&, const QString& token, const QString& userName,
                                 const QStringList& bots, qint64 groupID, qint64 position, DataCompletion completion) {
  QVariantList names;
  for (const QString& bot : bots) names.append(withoutBotMark(bot));
  const QVariantMap params{{QStringLiteral("userName"), userName},
                           {QStringLiteral("roomId"), groupID},
                           {QStringLiteral("botName"), names},
                           {QStringLiteral("position"), position}};
  sendCall(kHttpPut, kBotPositionPath, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

// --- Reports ---

void TagCalls::illeagalReport(const QString& userID, const QString& targetID, const QString& token,
                              const QString& descripition, const QString& attach, qint64 illegalType, bool isGroup,
                              DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/illegalReport/%1/%2/%3/%4")
                           .arg(url::pathSegment(userID), isGroup ? QStringLiteral("1") : QStringLiteral("0"),
                                url::pathSegment(targetID), url::pathSegment(QString::number(illegalType)));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("descripition"), descripition);
  putIfGiven(params, QStringLiteral("attach"), attach);
  sendCall(kHttpPost, path, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

}  // namespace api
