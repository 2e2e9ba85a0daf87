#include "core/api/calls/TagCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::putIfGiven;
using calls::sendCall;
using calls::withoutBotMark;

const QString kUserSettingPath = QStringLiteral("/brisvane/userSetting");
const QString kTagPath = QStringLiteral("/brisvane/tag");
const QString kBotPositionPath = QStringLiteral("/brisvane/chatroom/bot/position");

QVariantMap tagMembersBody(const QString& userID, std::optional<qint64> tagID,
                           const std::optional<QVariantList>& targets) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("targets"), targets);
  putIfGiven(params, QStringLiteral("tagId"), tagID);
  return params;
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
  sendCall(kHttpPut, kUserSettingPath, calls::userNameHeaders(accountName, token), params, std::move(completion));
}

void TagCalls::getUserSetting(const QString& accountName, const QString& token, DataCompletion completion) {
  sendCall(kHttpGet, kUserSettingPath, calls::userNameHeaders(accountName, token), QVariant(), std::move(completion));
}

// --- Tags ---

std::shared_ptr<DataTask> TagCalls::addTagWithUserID(const QString& userID, const QString& token,
                                                     const QString& tagName, const std::optional<QVariantList>& targets,
                                                     DataCompletion completion) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("tagName"), tagName);
  putIfGiven(params, QStringLiteral("targets"), targets);
  return sendCall(kHttpPost, kTagPath, AccountSysAPI::tokenHeaders(token), params, std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::renameTagWithUserID(const QString& userID, const QString& token,
                                                        std::optional<qint64> tagID, const QString& newTagName,
                                                        DataCompletion completion) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userID);
  putIfGiven(params, QStringLiteral("tagId"), tagID);
  putIfGiven(params, QStringLiteral("newTagName"), newTagName);
  return sendCall(kHttpPut, kTagPath, AccountSysAPI::tokenHeaders(token), params, std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::deleteTagWithUserID(const QString& userID, const QString& token, qint64 tagID,
                                                        DataCompletion completion) {
  const QString path = QStringLiteral("/brisvane/tag?user=%1&tag=%2")
                           .arg(url::queryValue(userID), url::queryValue(QString::number(tagID)));
  return sendCall(kHttpDelete, path, AccountSysAPI::tokenHeaders(token), QVariant(), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::getTagDetailWithUserID(const QString& userID, const QString& token,
                                                           std::optional<qint64> tagID, const QString& targetID,
                                                           DataCompletion completion) {
  // The member filter goes before the tag filter.
  QString path = QStringLiteral("/brisvane/tag/contact?user=%1").arg(url::queryValue(userID));
  if (!targetID.isNull()) path += QStringLiteral("&target=%1").arg(url::queryValue(targetID));
  if (tagID) path += QStringLiteral("&tag=%1").arg(url::queryValue(QString::number(*tagID)));
  return sendCall(kHttpGet, path, AccountSysAPI::tokenHeaders(token), QVariant(), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::addTargetsWithUserID(const QString& userID, const QString& token,
                                                         std::optional<qint64> tagID,
                                                         const std::optional<QVariantList>& targets,
                                                         DataCompletion completion) {
  return sendCall(kHttpPost, QStringLiteral("/brisvane/tag/contact"), AccountSysAPI::tokenHeaders(token),
                  tagMembersBody(userID, tagID, targets), std::move(completion));
}

std::shared_ptr<DataTask> TagCalls::removeTargetsWithUserID(const QString& userID, const QString& token,
                                                            std::optional<qint64> tagID,
                                                            const std::optional<QVariantList>& targets,
                                                            DataCompletion completion) {
  return sendCall(kHttpPost, QStringLiteral("/brisvane/tag/contact/delete"), AccountSysAPI::tokenHeaders(token),
                  tagMembersBody(userID, tagID, targets), std::move(completion));
}

// --- Bots ---

void TagCalls::inviteBotToGroup(const QString&, const QString& token, const QString& userName, const QString& botName,
                                qint64 groupID, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/chatroom/inviteBot"), AccountSysAPI::tokenHeaders(token),
           botBody(userName, withoutBotMark(botName), groupID), std::move(completion));
}

void TagCalls::kickBotToGroup(const QString&, const QString& token, const QString& userName, const QString& botName,
                              qint64 groupID, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/chatroom/kickBot"), calls::tokenAlwaysHeaders(token),
           botBody(userName, botName.mid(1), groupID), std::move(completion));
}

void TagCalls::changeBotPosition(const QString&, const QString& token, const QString& userName, const QString& botName,
                                 qint64 groupID, qint64 position, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("userName"), userName},
                           {QStringLiteral("roomId"), groupID},
                           {QStringLiteral("botName"), withoutBotMark(botName)},
                           {QStringLiteral("position"), position}};
  sendCall(kHttpPut, kBotPositionPath, AccountSysAPI::tokenHeaders(token), params, std::move(completion));
}

void TagCalls::changeBotPosition(const QString&, const QString& token, const QString& userName, const QStringList& bots,
                                 qint64 groupID, qint64 position, DataCompletion completion) {
  QVariantList names;
  for (const QString& bot : bots) names.append(withoutBotMark(bot));
  const QVariantMap params{{QStringLiteral("userName"), userName},
                           {QStringLiteral("roomId"), groupID},
                           {QStringLiteral("botName"), names},
                           {QStringLiteral("position"), position}};
  sendCall(kHttpPut, kBotPositionPath, AccountSysAPI::tokenHeaders(token), params, std::move(completion));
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
  sendCall(kHttpPost, path, AccountSysAPI::tokenHeaders(token), params, std::move(completion));
}

}  // namespace api
