#include "core/api/calls/ContactCalls.h"

#include <QDateTime>
#include <QVariantList>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::userPath;
using calls::withoutBotMark;

const QString kUserServicePath = QStringLiteral("/AccountSystem/dunmar/user_service/");

void sendCall(int method, const QString& path, const QVariant& params, const HeaderMap& headers, int contentType,
              DataCompletion completion, int logCondition = kLogAlways) {
  AccountSysAPI::send(calls::makeCall(method, path, headers, params, contentType, logCondition), std::move(completion));
}

// Copies of the targets' maps, each with the call's own key added.
QVariantList targetsWith(const QList<QVariantMap>& targets, const QString& key, const QVariant& value) {
  QVariantList list;
  for (QVariantMap target : targets) {
    target.insert(key, value);
    list.append(target);
  }
  return list;
}

}  // namespace

QString ContactCalls::getReasonFrom(int reason) {
  switch (reason) {
    case 1:
      return QStringLiteral("qrcode");
    case 2:
      return QStringLiteral("searchphone");
    case 3:
      return QStringLiteral("searchid");
    case 4:
      return QStringLiteral("contactinfo");
    case 5:
      return QStringLiteral("groupmember");
    case 6:
      return QStringLiteral("nearby");
    case 7:
      return QStringLiteral("searchmail");
    case 8:
      return QStringLiteral("chatroom");
    case 9:
      return QStringLiteral("suggestfriend");
    case 10:
      return QStringLiteral("moment");
    default:
      return {};
  }
}

// --- Contact list, search and invitations ---

void ContactCalls::getUserContactsFromServerAccountName(const QString& accountName, const QString& token,
                                                        DataCompletion completion) {
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  sendCall(kHttpGet, QStringLiteral("/brisvane/v2/user/contact"), QVariantMap{{QStringLiteral("timestamp"), now}},
           calls::userNameHeaders(accountName, token), kContentForm, std::move(completion), kLogUnlessOk);
}

void ContactCalls::searchUserWithUserName(const QString& userName, int type, const QString& key, const QString& token,
                                          const QString& captchaId, const QString& captchaCode,
                                          DataCompletion completion) {
  QVariantMap params;
  if (type == 1) params.insert(QStringLiteral("type"), QStringLiteral("phone"));
  if (type == 2 || type == 3) params.insert(QStringLiteral("type"), QStringLiteral("username"));
  params.insert(QStringLiteral("key"), key);
  if (!captchaId.isNull()) params.insert(QStringLiteral("captchaId"), captchaId);
  if (!captchaCode.isNull()) params.insert(QStringLiteral("captchaCode"), captchaCode);
  sendCall(kHttpGet, QStringLiteral("/api/v4/contact/search"), params, calls::xUserNameHeaders(userName, token),
           kContentJson, calls::onMainQueue(std::move(completion)));
}

void ContactCalls::addContact(const QString& account, const QStringList& targetName, qint64 targetType,
                              const QString& token, DataCompletion completion) {
  QVariantList targets;
  for (const QString& name : targetName)
    targets.append(QVariantMap{{QStringLiteral("userName"), withoutBotMark(name)}});
  const QVariantMap params{{QStringLiteral("targets"), targets}, {QStringLiteral("type"), targetType}};
  sendCall(kHttpPost, QStringLiteral("/brisvane/user/%1/friend").arg(url::pathSegment(account)), params,
           AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion));
}

void ContactCalls::addContactByReason(const QString& accountName, const QString& targetName, const QString& token,
                                      int reason, const QString& captchaId, const QString& captchaCode,
                                      const QString& hCaptchaToken, DataCompletion completion) {
  QVariantMap params{{QStringLiteral("targetName"), targetName}};
  const QString from = getReasonFrom(reason);
  if (!from.isNull()) params.insert(QStringLiteral("from"), from);
  if (!captchaId.isNull()) params.insert(QStringLiteral("captchaId"), captchaId);
  if (!captchaCode.isNull()) params.insert(QStringLiteral("captchaCode"), captchaCode);
  if (!hCaptchaToken.isNull()) params.insert(QStringLiteral("hCaptchaResponse"), hCaptchaToken);
  sendCall(kHttpPost, QStringLiteral("/api/v4/contact/invite"), params, calls::xUserNameHeaders(accountName, token),
           kContentJson, std::move(completion));
}

// --- Removing, deleting and blocking ---

namespace {

void removeTarget(const char* path, const QString& target, const QString& userName, const QString& token,
                  DataCompletion completion) {
  if (target.isEmpty() || userName.isEmpty() || token.isEmpty()) return;
  sendCall(kHttpDelete, QString::fromLatin1(path), QVariantMap{{QStringLiteral("targetName"), target}},
           AccountSysAPI::signedTokenHeaders(userName, token), kContentJson, std::move(completion));
}

}  // namespace

void ContactCalls::removeContact(const QString& target, const QString& userName, const QString& token,
                                 DataCompletion completion) {
  removeTarget("/api/v4/contact/person", target, userName, token, std::move(completion));
}

void ContactCalls::removeBot(const QString& target, const QString& userName, const QString& token,
                             DataCompletion completion) {
  removeTarget("/api/v4/contact/bot", target, userName, token, std::move(completion));
}

void ContactCalls::deleteContact(const QString& account, const QString& targetName, qint64 targetType,
                                 const QString& token, DataCompletion completion) {
  const QString path =
      QStringLiteral("/brisvane/user/%1/friend?targetName=%2&type=%3")
          .arg(url::pathSegment(account), url::queryValue(withoutBotMark(targetName)), QString::number(targetType));
  sendCall(kHttpDelete, path, QVariant(), AccountSysAPI::tokenHeaders(token), kContentForm, std::move(completion));
}

void ContactCalls::blockContacts(const QList<QVariantMap>& targets, std::optional<qint64> userID, const QString& token,
                                 DataCompletion completion) {
  if (targets.isEmpty() || !userID || token.isEmpty()) return;
  sendCall(kHttpPut, userPath("/brisvane/v1/user/%1/contact/block", *userID),
           QVariantMap{{QStringLiteral("targets"), targetsWith(targets, QStringLiteral("isBlock"), 1)}},
           AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion), kLogWithData);
}

void ContactCalls::unBlockContacts(const QList<QVariantMap>& targets, std::optional<qint64> userID,
                                   const QString& token, DataCompletion completion) {
  if (targets.isEmpty() || !userID || token.isEmpty()) return;
  sendCall(kHttpPut, userPath("/brisvane/v1/user/%1/contact/block", *userID),
           QVariantMap{{QStringLiteral("targets"), targetsWith(targets, QStringLiteral("isBlock"), 0)}},
           AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion));
}

void ContactCalls::changeFavoriteContacts(const QList<QVariantMap>& targets, std::optional<bool> isFavorite,
                                          std::optional<qint64> userID, const QString& token,
                                          DataCompletion completion) {
  if (targets.isEmpty() || !isFavorite || !userID || token.isEmpty()) return;
  sendCall(kHttpPut, userPath("/brisvane/v1/user/%1/contact/favorite", *userID),
           QVariantMap{{QStringLiteral("targets"), targetsWith(targets, QStringLiteral("isFavorite"), *isFavorite)}},
           AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion));
}

// --- Settings and profile ---

void ContactCalls::editContactPersonSetting(const QString& accountName, const QString& token, const QString& targetName,
                                            const QString& displayName, const QString& remark, std::optional<bool> mute,
                                            std::optional<bool> block, std::optional<bool> favorite,
                                            DataCompletion completion) {
  QVariantMap params{{QStringLiteral("token"), token},
                     {QStringLiteral("user_name"), accountName},
                     {QStringLiteral("targetName"), targetName}};
  if (!displayName.isNull()) params.insert(QStringLiteral("displayName"), displayName);
  if (!remark.isNull()) params.insert(QStringLiteral("remark"), remark);
  if (mute) params.insert(QStringLiteral("mute"), *mute);
  if (block) params.insert(QStringLiteral("block"), *block);
  if (favorite) params.insert(QStringLiteral("favorite"), *favorite);
  sendCall(kHttpPut, QStringLiteral("/brisvane/v2/user/contact/person/setting"), params,
           AccountSysAPI::tokenHeaders(token), kContentForm, std::move(completion));
}

void ContactCalls::updateUserProfileUserID(qint64 userID, const QString& token, const QString& nickName,
                                           const QString& bio, DataCompletion completion) {
  updateUserProfileUserID(userID, token, nickName, bio, QString(), std::nullopt, std::move(completion));
}

void ContactCalls::updateUserProfileUserID(qint64 userID, const QString& token, const QString& nickName,
                                           const QString& bio, const QString& website,
                                           std::optional<qint64> bubbleColor, DataCompletion completion) {
  QVariantMap params;
  if (!nickName.isNull()) params.insert(QStringLiteral("nickname"), nickName);
  if (!bio.isNull()) params.insert(QStringLiteral("bio"), bio);
  if (!website.isNull()) params.insert(QStringLiteral("website"), website);
  if (bubbleColor) params.insert(QStringLiteral("textBubbleColor"), *bubbleColor);
  sendCall(kHttpPut, userPath("/brisvane/user/%1/profile", userID), params, AccountSysAPI::tokenHeaders(token),
           kContentJson, std::move(completion));
}

// --- Business (bot) accounts ---

void ContactCalls::getBusinessAccountInfoWithLoginAccountName(const QString& accountName, const QString& token,
                                                              const QString& businessAccountName,
                                                              DataCompletion completion) {
  const QString shortName = businessAccountName.mid(1);
  if (shortName.isEmpty()) return;
  sendCall(kHttpGet,
           QStringLiteral("/user/%1/%2/get_info/").arg(url::pathSegment(accountName), url::pathSegment(shortName)),
           QVariant(), AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion), kLogUnlessOk);
}

void ContactCalls::getBusinessAccountInfoWithLoginAccountName(const QString& accountName, const QString& token,
                                                              qint64 botID, DataCompletion completion) {
  sendCall(kHttpGet,
           QStringLiteral("/user/%1/%2/get_info_by_id/")
               .arg(url::pathSegment(accountName), url::pathSegment(QString::number(botID))),
           QVariant(), AccountSysAPI::tokenHeaders(token), kContentJson, std::move(completion), kLogUnlessOk);
}

// --- Address book and recommendations ---

void ContactCalls::uploadUserContact(const QVariant& contacts, const QString& userName, const QString& token,
                                     StatusCompletion completion) {
  AccountSysAPI::send(calls::accountFormCall(kUserServicePath + QStringLiteral("upload_user_contact"), userName, token,
                                             {{QStringLiteral("contacts"), contacts}}),
                      statusCompletion(std::move(completion)));
}

void ContactCalls::syncPhoneContact(const QVariant& contacts, const QString& userName, const QString& token,
                                    StatusCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/brisvane/user/address-book/sync"),
           QVariantMap{{QStringLiteral("contacts"), contacts}}, calls::userNameHeaders(userName, token), kContentJson,
           statusCompletion(std::move(completion)));
}

void ContactCalls::recommendContactUserName(const QString& userName, const QString& token,
                                            StatusCompletion completion) {
  AccountSysAPI::send(calls::accountFormCall(kUserServicePath + QStringLiteral("recommend_contact"), userName, token),
                      statusCompletion(std::move(completion)));
}

void ContactCalls::contactNotRecommend(bool recommend, const QString& userName, const QString& token,
                                       StatusCompletion completion) {
  AccountSysAPI::send(calls::accountFormCall(kUserServicePath + QStringLiteral("contact_not_recommend"), userName,
                                             token, {{QStringLiteral("recommend_contact"), recommend}}),
                      statusCompletion(std::move(completion)));
}

}  // namespace api
