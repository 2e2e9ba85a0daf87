#include "core/api/calls/MessageStateCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

void sendSigned(const QString& path, const QVariantMap& params, const QString& accountName, const QString& token,
                MessageStateCalls::StateCompletion completion) {
  const CallRequest request = calls::makeCall(kHttpGet, path, PQKeyCalls::pqHeadersWithAccountName(accountName, token),
                                              params, kContentJson, kLogUnlessOk);
  AccountSysAPI::send(request, [completion = std::move(completion)](const ReplyData& data, const HttpResponse&,
                                                                    const std::optional<platform::Error>&) {
    if (completion) completion(data.json);
  });
}

}  // namespace

void MessageStateCalls::getMessageState(const QString& accountName, const QString& token, qint64 serverTime,
                                        StateCompletion completion) {
  sendSigned(QStringLiteral("/api/v4/message/state"), QVariantMap{{QStringLiteral("serverTime"), serverTime}},
             accountName, token, std::move(completion));
}

void MessageStateCalls::getTopicMessage(const QString& accountName, const QString& token, qint64 sequenceId,
                                        const QString& topic, StateCompletion completion) {
  sendSigned(QStringLiteral("/api/v4/message/topic"),
             QVariantMap{{QStringLiteral("sequenceId"), sequenceId}, {QStringLiteral("topic"), topic}}, accountName,
             token, std::move(completion));
}

}  // namespace api
