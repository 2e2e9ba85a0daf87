/*
 * Turns each signalling operation into a single HTTP request and passes it to the shared gateway.
 * The public methods differ only in verb, path, body fields and log condition; they gather the
 * body in a QVariantMap whose keys are the JSON field names and hand it to one file-local helper,
 * which adds the headers and forwards the call. The account name and token go into the headers,
 * not into the body maps. No state is kept between calls, so room ids, candidate ids and the order
 * of the call steps are the caller's to track.
 */
#include "core/api/calls/BVCallSignalCalls.h"

#include <QVariantList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

void send(int method, const char* path, const QString& accountName, const QString& token, const QVariant& params,
          int logCondition, DataCompletion completion) {
  // The class qualifier is required: a bare send here would find this helper, not the gateway's
  // function. The headers are built per request because the signature carries a fresh nonce, so a
  // stored set must not be reused.
  AccountSysAPI::send(
      calls::makeCall(method, QString::fromLatin1(path), BVCallSignalCalls::signalingHeaders(accountName, token),
                      params, kContentJson, logCondition),
      std::move(completion));
}

}  // namespace

// Public because the file-local helper, which is not a member, calls it. The signed set is built
// first and the device entry is then added to that same map; the account name serves both steps.
HeaderMap BVCallSignalCalls::signalingHeaders(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::signedJwtHeaders(accountName, token);
  calls::addDeviceUUID(headers, accountName);
  return headers;
}

void BVCallSignalCalls::getConnectionInfo(const QString& accountName, const QString& token, const QString& roomId,
                                          bool isCallerNeedSDP, qint64 candidateId, int character,
                                          const QString& deviceUuid, DataCompletion completion) {
  // The "deviceUuid" field comes from the argument, while the "device_uuid" header is looked up
  // from the account name; nothing here checks that the two agree.
  const QVariantMap body{{QStringLiteral("roomId"), roomId},
                         {QStringLiteral("isCallerNeedSDP"), isCallerNeedSDP},
                         {QStringLiteral("candidateId"), candidateId},
                         {QStringLiteral("character"), character},
                         {QStringLiteral("deviceUuid"), deviceUuid}};
  send(kHttpPost, "/signaling/v4/connection", accountName, token, body, kLogUnlessOk, std::move(completion));
}

void BVCallSignalCalls::getTurnServerList(const QString& accountName, const QString& token, DataCompletion completion) {
  // The invalid QVariant stands for no parameters, so only the headers tell the service which
  // account is asking.
  send(kHttpGet, "/signaling/v4/turn-server-list", accountName, token, QVariant(), kLogAlways, std::move(completion));
}

void BVCallSignalCalls::incomingCall(const QString& accountName, const QString& token, DataCompletion completion) {
  send(kHttpPost, "/signaling/v4/incoming-call", accountName, token, QVariant(), kLogAlways, std::move(completion));
}

void BVCallSignalCalls::uploadCandidate(const QString& accountName, const QString& token, const QString& roomId,
                                        const QStringList& candidates, int character, const QString& deviceUuid,
                                        DataCompletion completion) {
  // Each candidate stays a text inside the list, so its JSON is not parsed or merged into the
  // body. Order and duplicates are kept: two candidates give a list of two strings, and an empty
  // input still sends "candidateData" as an empty list.
  QVariantList data;
  for (const QString& candidate : candidates) data.append(candidate);
  const QVariantMap body{{QStringLiteral("roomId"), roomId},
                         {QStringLiteral("candidateData"), data},
                         {QStringLiteral("character"), character},
                         {QStringLiteral("deviceUuid"), deviceUuid}};
  send(kHttpPost, "/signaling/v4/candidate", accountName, token, body, kLogAlways, std::move(completion));
}

void BVCallSignalCalls::inviteCall(const QString& accountName, const QString& token, const QString& callee,
                                   const std::optional<QString>& SDP, const QString& uuid, const QString& callType,
                                   bool hasAgora, bool hasLiveKit, DataCompletion completion) {
  // The fallback applies only to std::nullopt. An optional that holds an empty text sends that
  // empty text, not "test".
  const QVariantMap body{{QStringLiteral("SDP"), SDP.value_or(QStringLiteral("test"))},
                         {QStringLiteral("callee"), callee},
                         {QStringLiteral("uuid"), uuid},
                         {QStringLiteral("callType"), callType},
                         {QStringLiteral("hasAgora"), hasAgora},
                         {QStringLiteral("hasLiveKit"), hasLiveKit}};
  send(kHttpPost, "/signaling/v4/invite-call", accountName, token, body, kLogAlways, std::move(completion));
}

void BVCallSignalCalls::acceptCall(const QString& accountName, const QString& token, const QString& roomId,
                                   const QString& SDP, const QString& deviceUuid, bool hasAgora, bool hasLiveKit,
                                   DataCompletion completion) {
  // Unlike the invitation, the answer has no fallback text: "SDP" goes out exactly as passed, even
  // when empty.
  const QVariantMap body{{QStringLiteral("roomId"), roomId},
                         {QStringLiteral("SDP"), SDP},
                         {QStringLiteral("deviceUuid"), deviceUuid},
                         {QStringLiteral("hasAgora"), hasAgora},
                         {QStringLiteral("hasLiveKit"), hasLiveKit}};
  send(kHttpPost, "/signaling/v4/accept", accountName, token, body, kLogAlways, std::move(completion));
}

void BVCallSignalCalls::hangUpCall(const QString& accountName, const QString& token, const QString& roomId,
                                   int character, DataCompletion completion) {
  const QVariantMap body{{QStringLiteral("roomId"), roomId}, {QStringLiteral("character"), character}};
  send(kHttpPost, "/signaling/v4/hangup", accountName, token, body, kLogAlways, std::move(completion));
}

void BVCallSignalCalls::changeToVideoCall(const QString& accountName, const QString& token, const QString& roomId,
                                          int character, DataCompletion completion) {
  const QVariantMap body{{QStringLiteral("roomId"), roomId}, {QStringLiteral("character"), character}};
  // Takes the same two fields as a hang-up, but a successful reply leaves no log entry here,
  // whereas a hang-up is logged in every case.
  send(kHttpPut, "/signaling/v4/callType", accountName, token, body, kLogUnlessOk, std::move(completion));
}

void BVCallSignalCalls::recordPhoneStartTime(const QString& accountName, const QString& token, const QString& roomId,
                                             qint64 time, DataCompletion completion) {
  // The number is sent without conversion, so the caller must already have whole seconds: a minute
  // and a half is 90, and 90000 would go out as 90000.
  const QVariantMap body{{QStringLiteral("roomId"), roomId}, {QStringLiteral("time"), time}};
  send(kHttpPost, "/signaling/v4/connection/peer", accountName, token, body, kLogAlways, std::move(completion));
}

}  // namespace api
