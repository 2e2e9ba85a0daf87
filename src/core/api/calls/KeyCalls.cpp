#include "core/api/calls/KeyCalls.h"

#include <QVariantMap>
#include <future>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"

namespace api {

namespace {

void sendCall(int method, const QString& path, const QVariant& params, const HeaderMap& headers,
              DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = headers;
  AccountSysAPI::send(request, std::move(completion));
}

// Sends and returns only once the completion has returned. The transport calls every completion
// exactly once (at the latest when the request times out), so the wait ends.
void sendAndWait(int method, const QString& path, const QVariant& params, const HeaderMap& headers,
                 DataCompletion completion) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  sendCall(method, path, params, headers,
           [completion = std::move(completion), done](const ReplyData& data, const HttpResponse& response,
                                                      const std::optional<platform::Error>& error) {
             if (completion) completion(data, response, error);
             done->set_value();
           });
  finished.wait();
}

QString userPath(const char* format, qint64 userID) {
  return QString::fromLatin1(format).arg(url::pathSegment(QString::number(userID)));
}

}  // namespace

void KeyCalls::setDefaultKey(const QString& key, qint64 userID, const QString& token, DataCompletion completion) {
  sendAndWait(kHttpPost, userPath("/brisvane/user/%1/defaultkey", userID), QVariantMap{{QStringLiteral("key"), key}},
              AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void KeyCalls::getDefaultKey(const QString& target, qint64 userID, const QString& token, DataCompletion completion) {
  sendAndWait(kHttpGet, userPath("/brisvane/user/%1/defaultkey", userID),
              QVariantMap{{QStringLiteral("target"), target}}, AccountSysAPI::tokenHeaders(token),
              std::move(completion));
}

void KeyCalls::async_getDefaultKey(const QString& target, qint64 userID, const QString& token,
                                   DataCompletion completion) {
  sendCall(kHttpGet, userPath("/brisvane/user/%1/defaultkey", userID), QVariantMap{{QStringLiteral("target"), target}},
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void KeyCalls::setChatKey(const QString& key, const QString& targetUserName, qint64 keyVer, qint64 hashID,
                          const QString&, qint64 userID, const QString& token, bool useLockThread,
                          DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("key"), key},
                           {QStringLiteral("keyVer"), keyVer},
                           {QStringLiteral("keyId"), hashID},
                           {QStringLiteral("addresseeName"), targetUserName}};
  const QString path = userPath("/brisvane/user/%1/chatkey", userID);
  if (useLockThread)
    sendAndWait(kHttpPost, path, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
  else
    sendCall(kHttpPost, path, params, AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void KeyCalls::getChatKey(const QString& target, qint64 hashID, qint64 userID, const QString& token,
                          DataCompletion completion) {
  sendCall(kHttpGet, userPath("/brisvane/user/%1/chatkey", userID),
           QVariantMap{{QStringLiteral("target"), target}, {QStringLiteral("key"), hashID}},
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void KeyCalls::askChatKey(const QString& targetName, qint64 hashID, const QString& keyOwner, qint64 userID,
                          const QString& token, DataCompletion completion) {
  sendCall(kHttpPut, userPath("/brisvane/user/%1/ask_key", userID),
           QVariantMap{{QStringLiteral("targetName"), targetName},
                       {QStringLiteral("keyId"), hashID},
                       {QStringLiteral("keyOwner"), keyOwner}},
           AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void KeyCalls::getBusinessAccountChatKeyWithAccountName(const QString& accountName, const QString& token,
                                                        qint64 businessAccountId, qint64 businessAccountKeyVer,
                                                        const QString& rsaPublicKey, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(QStringLiteral("public_key"), rsaPublicKey);
  sendCall(kHttpGet,
           QStringLiteral("/user/%1/%2/get_chat_key/%3")
               .arg(url::pathSegment(accountName), QString::number(businessAccountId),
                    QString::number(businessAccountKeyVer)),
           QVariant(), headers, std::move(completion));
}

}  // namespace api
