// Group key calls.
#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"
#include "core/api/calls/GroupCalls.h"

namespace api {

namespace {

using calls::markAnonymous;

CallRequest keyCall(int method, const QString& path, const QString& userName, const QString& token,
                    const QVariant& params = QVariant()) {
  return calls::makeCall(method, path, calls::xUserNameHeaders(userName, token), params, kContentJson, kLogUnlessOk);
}

// A key call about one group, marked when the group is anonymous.
void sendRoomKeyCall(int method, const QString& path, const QString& userName, const QString& token, qint64 roomId,
                     bool isAnonymous, QVariantMap params, DataCompletion completion) {
  params.insert(QStringLiteral("roomId"), roomId);
  CallRequest request = keyCall(method, path, userName, token, params);
  markAnonymous(request.headers, isAnonymous, roomId);
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace

void GroupCalls::chatroom_getGroupPublicKeyWithUserName(const QString& userName, const QString& token,
                                                        DataCompletion completion) {
  AccountSysAPI::send(keyCall(kHttpGet, QStringLiteral("/api/v4/chatroom/public-key"), userName, token),
                      std::move(completion));
}

void GroupCalls::chatroom_lockUpdateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                        bool isAnonymous, DataCompletion completion) {
  sendRoomKeyCall(kHttpPost, QStringLiteral("/api/v4/chatroom/lock-update-chat-key"), userName, token, roomId,
                  isAnonymous, {}, std::move(completion));
}

void GroupCalls::chatroom_updateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                    const QVariant& requestId, qint64 keyVer,
                                                    const QString& encryptedChatKey, bool isAnonymous,
                                                    DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("requestId"), requestId},
                           {QStringLiteral("keyVer"), keyVer},
                           {QStringLiteral("encryptedChatKey"), encryptedChatKey}};
  sendRoomKeyCall(kHttpPut, QStringLiteral("/api/v4/chatroom/chat-key"), userName, token, roomId, isAnonymous, params,
                  std::move(completion));
}

void GroupCalls::chatroom_clearChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                   bool isAnonymous, DataCompletion completion) {
  sendRoomKeyCall(kHttpPut, QStringLiteral("/api/v4/chatroom/clear-chat-key"), userName, token, roomId, isAnonymous, {},
                  std::move(completion));
}

}  // namespace api
