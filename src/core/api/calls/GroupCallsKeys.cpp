// Group key calls.
#include "core/api/AccountSysAPI.h"
#include "core/api/calls/GroupCalls.h"

namespace api {

namespace {

const QString kXUserNameHeader = QStringLiteral("x-username");

CallRequest keyCall(int method, const QString& path, const QString& userName, const QString& token,
                    const QVariant& params = QVariant()) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.headers = AccountSysAPI::tokenHeaders(token);
  request.headers.insert(kXUserNameHeader, userName);
  request.params = params;
  request.logCondition = kLogUnlessOk;
  return request;
}

}  // namespace

void GroupCalls::chatroom_getGroupPublicKeyWithUserName(const QString& userName, const QString& token,
                                                        DataCompletion completion) {
  AccountSysAPI::send(keyCall(kHttpGet, QStringLiteral("/api/v4/chatroom/public-key"), userName, token),
                      std::move(completion));
}

void GroupCalls::chatroom_lockUpdateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                        bool isAnonymous, DataCompletion completion) {
  CallRequest request = keyCall(kHttpPost, QStringLiteral("/api/v4/chatroom/lock-update-chat-key"), userName, token,
                                QVariantMap{{QStringLiteral("roomId"), roomId}});
  markAnonymous(request.headers, isAnonymous, roomId);
  AccountSysAPI::send(request, std::move(completion));
}

void GroupCalls::chatroom_updateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                    const QVariant& requestId, qint64 keyVer,
                                                    const QString& encryptedChatKey, bool isAnonymous,
                                                    DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("roomId"), roomId},
                           {QStringLiteral("requestId"), requestId},
                           {QStringLiteral("keyVer"), keyVer},
                           {QStringLiteral("encryptedChatKey"), encryptedChatKey}};
  CallRequest request = keyCall(kHttpPut, QStringLiteral("/api/v4/chatroom/chat-key"), userName, token, params);
  markAnonymous(request.headers, isAnonymous, roomId);
  AccountSysAPI::send(request, std::move(completion));
}

void GroupCalls::chatroom_clearChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                   bool isAnonymous, DataCompletion completion) {
  CallRequest request = keyCall(kHttpPut, QStringLiteral("/api/v4/chatroom/clear-chat-key"), userName, token,
                                QVariantMap{{QStringLiteral("roomId"), roomId}});
  markAnonymous(request.headers, isAnonymous, roomId);
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace api
