#include "core/api/calls/KeyCalls.h"

#include <QVariantMap>
#include <future>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::tokenCall;
using calls::userPath;

// Sends and returns only once the completion has returned. The transport calls every completion
// exactly once (at the latest when the request times out), so the wait ends.
void sendAndWait(const CallRequest& request, DataCompletion completion) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  AccountSysAPI::send(request,
                      [completion = std::move(completion), done](const ReplyData& data, const HttpResponse& response,
                                                                 const std::optional<platform::Error>& error) {
                        if (completion) completion(data, response, error);
                        done->set_value();
                      });
  finished.wait();
}

}  // namespace

void KeyCalls::setDefaultKey(const QString& key, qint64 userID, const QString& token, DataCompletion completion) {
  sendAndWait(tokenCall(kHttpPost, userPath("/brisvane/user/%1/defaultkey", userID), token,
                        QVariantMap{{QStringLiteral("key"), key}}),
              std::move(completion));
}

void KeyCalls::getDefaultKey(const QString& target, qint64 userID, const QString& token, DataCompletion completion) {
  sendAndWait(tokenCall(kHttpGet, userPath("/brisvane/user/%1/defaultkey", userID), token,
                        QVariantMap{{QStringLiteral("target"), target}}),
              std::move(completion));
}

void KeyCalls::async_getDefaultKey(const QString& target, qint64 userID, const QString& token,
                                   DataCompletion completion) {
  AccountSysAPI::send(tokenCall(kHttpGet, userPath("/brisvane/user/%1/defaultkey", userID), token,
                                QVariantMap{{QStringLiteral("target"), target}}),
                      std::move(completion));
}

void KeyCalls::setChatKey(const QString& key, const QString& targetUserName, qint64 keyVer, qint64 hashID,
                          const QString&, qint64 userID, const QString& token, bool useLockThread,
                          DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("key"), key},
                           {QStringLiteral("keyVer"), keyVer},
                           {QStringLiteral("keyId"), hashID},
                           {QStringLiteral("addresseeName"), targetUserName}};
  const CallRequest request = tokenCall(kHttpPost, userPath("/brisvane/user/%1/chatkey", userID), token, params);
  if (useLockThread)
    sendAndWait(request, std::move(completion));
  else
    AccountSysAPI::send(request, std::move(completion));
}

void KeyCalls::getChatKey(const QString& target, qint64 hashID, qint64 userID, const QString& token,
                          DataCompletion completion) {
  AccountSysAPI::send(tokenCall(kHttpGet, userPath("/brisvane/user/%1/chatkey", userID), token,
                                QVariantMap{{QStringLiteral("target"), target}, {QStringLiteral("key"), hashID}}),
                      std::move(completion));
}

void KeyCalls::askChatKey(const QString& targetName, qint64 hashID, const QString& keyOwner, qint64 userID,
                          const QString& token, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("targetName"), targetName},
                           {QStringLiteral("keyId"), hashID},
                           {QStringLiteral("keyOwner"), keyOwner}};
  AccountSysAPI::send(tokenCall(kHttpPut, userPath("/brisvane/user/%1/ask_key", userID), token, params),
                      std::move(completion));
}

void KeyCalls::getBusinessAccountChatKeyWithAccountName(const QString& accountName, const QString& token,
                                                        qint64 businessAccountId, qint64 businessAccountKeyVer,
                                                        const QString& rsaPublicKey, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(QStringLiteral("public_key"), rsaPublicKey);
  calls::sendCall(kHttpGet,
                  QStringLiteral("/user/%1/%2/get_chat_key/%3")
                      .arg(url::pathSegment(accountName), QString::number(businessAccountId),
                           QString::number(businessAccountKeyVer)),
                  headers, QVariant(), std::move(completion));
}

}  // namespace api
