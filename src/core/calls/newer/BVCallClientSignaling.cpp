// The newer engine's signalling: invitation and acceptance with retries, candidate pushes and
// the connection poll with its reply.
#include <QJsonDocument>

#include "core/api/AccountSysAPI.h"
#include "core/calls/CallTexts.h"
#include "core/calls/SignalingJson.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace calls {

namespace {

constexpr qint64 kNoNetworkCode = -1009;
constexpr qint64 kInvited = 1;
constexpr qint64 kCalleeBusy = 3;
constexpr int kBadRequest = 400;

// The reply object as JSON text; empty when there is no object.
QString replyText(const api::ReplyData& reply) {
  if (!reply.isObject()) return QString();
  return QString::fromUtf8(QJsonDocument(reply.object()).toJson(QJsonDocument::Compact));
}

// The service's answers, as trace lines of the log: the terminal shows warnings and errors only.
void traceLine(const QString& line) {
  DLogDebug("%@", line);
}

// The room an invitation's reply opened, if any.
std::optional<QString> invitedRoom(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  if (error || !reply.isObject()) return std::nullopt;
  const InviteCallResponseModel model(reply.object());
  // An empty room id counts as no room, so that no hang-up request is sent for it.
  if (!model.data || !model.data->roomId || model.data->roomId->isEmpty()) return std::nullopt;
  return model.data->roomId;
}

// The statuses that end the call when a poll fails with code 400. With any other status the poll
// merely counts as failed and polling goes on.
bool callIsOver(qint64 status) {
  return status == 701 || status == 800 || status == 850;
}

}  // namespace

void BVCallClient::bvCallInviteCall(const QString& callee, bool isVideoMode, const std::optional<QString>& sdp) {
  Q_UNUSED(isVideoMode);  // each attempt reads the engine's flag at the moment it is sent
  printLog({QStringLiteral("bvCallInviteCall(callee:isVideoMode:sdp:)")});
  const QString account = LoginManager::instance().loginAccountName();
  // The request's account and token come from the logged-in account, the uuid from
  // selfAccountName, so both must be present. Passing no error to inviteFailed selects its general
  // message.
  if (account.isEmpty() || !selfAccountName) {
    printLog({QStringLiteral("bvCallInviteCall(callee:isVideoMode:sdp:) accountName is nil")});
    inviteFailed(std::nullopt);
    return;
  }
  const QString uuid = AccountPreferenceManager::instance().getUUIDByAccountName(*selfAccountName);
  const QString token = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
  if (token.isEmpty()) {
    printLog({QStringLiteral("bvCallInviteCall(callee:isVideoMode:sdp:) no jwt token")});
    inviteFailed(std::nullopt);
    return;
  }
  // Held weakly, because the completion is copied into each retry and may outlive the engine.
  QPointer<BVCallClient> self(this);
  inviteCallWithRetry(account, token, callee, sdp, uuid, this->isVideoMode() ? "video" : "audio", true, false, 0,
                      kMaxRetries, [self](const api::ReplyData& reply, const std::optional<platform::Error>& error) {
                        if (self) self->inviteDone(reply, error);
                      });
}

// Sends one attempt and, on an error, schedules the next with the count raised by one. Counting
// from 0 with a maximum of 10 makes up to 11 requests: the one with retryCount 10 fails the
// comparison, and its error goes to the completion.
void BVCallClient::inviteCallWithRetry(const QString& accountName, const QString& token, const QString& callee,
                                       const std::optional<QString>& SDP, const QString& uuid, const QString& callType,
                                       bool hasAgora, bool hasLiveKit, int retryCount, int maxRetries,
                                       ReplyCompletion completion) {
  // The type goes out as the engine's flag says now: a retry after a switch to video says so.
  const QString type = isVideoMode() ? QStringLiteral("video") : QStringLiteral("audio");
  QPointer<BVCallClient> self(this);
  // Runs on the main queue, and only after the block below has found the engine alive and its call
  // not ended.
  const auto replied = [=](BVCallClient& engine, const api::ReplyData& reply,
                           const std::optional<platform::Error>& error) {
    if (error) {
      printLog({QStringLiteral("inviteCall Error occurred: ") + error->description()});
      if (retryCount < maxRetries) {
        printLog({QStringLiteral("inviteCall Retrying in 1 second... (%1/%2)").arg(retryCount + 1).arg(maxRetries)});
        engine.later(timings().inviteRetryMs, [=](BVCallClient& again) {
          again.inviteCallWithRetry(accountName, token, callee, SDP, uuid, callType, hasAgora, hasLiveKit,
                                    retryCount + 1, maxRetries, completion);
        });
        return;
      }
      printLog({QStringLiteral("inviteCall Max retries reached. Giving up.")});
      if (completion) completion(reply, error);
      return;
    }
    // Neither error nor reply: nothing to act on; the waiting limit ends the call.
    if (!reply.isNone() && completion) completion(reply, error);
  };
  // Not wrapped in onEngine, which would drop the reply once the engine is gone. Here even such a
  // reply has to be read, since it may name a room that must be closed.
  api::AccountSysAPI::instance().inviteCall(
      accountName, token, callee, SDP, uuid, type, true, false,
      [=](const api::ReplyData& reply, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([=] {
          // Hung up (or let go) before the service opened the room: the room is closed again,
          // as nobody else would end it.
          if (!self || self->callState() == BVCallState::end) {
            // From here on only captured values are used, as the engine may no longer exist. The 0
            // in the request is the value character() gives for an outgoing call.
            const std::optional<QString> room = invitedRoom(reply, error);
            if (room) {
              api::AccountSysAPI::instance().hangUpCall(
                  accountName, token, *room, 0,
                  [](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {});
            }
            return;
          }
          replied(*self, reply, error);
        });
      });
}

void BVCallClient::inviteDone(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  if (error) {
    inviteFailed(error);
    return;
  }
  const QString text = replyText(reply);
  // A reply that is no JSON object fails the call just as an error does, though with the general
  // message.
  if (text.isEmpty()) {
    inviteFailed(std::nullopt);
    return;
  }
  const InviteCallResponseModel model = InviteCallResponseModel::fromJSONString(text);
  traceLine(QStringLiteral("Status: %1").arg(model.status.value_or(0)));
  traceLine(QStringLiteral("Message: %1").arg(model.message.value_or(QStringLiteral("No Message"))));
  if (!model.data) {
    // A refusal (the callee busy, unknown, oneself) opens no room: the call ends now with the
    // reason rather than ringing until the waiting limit.
    if (model.status && *model.status != kInvited) inviteRefused(*model.status);
    // With status 1, or no status at all, but no data, the call is left ringing, and the waiting
    // limit ends it.
    return;
  }
  const InviteCallDataModel& data = *model.data;
  traceLine(QStringLiteral("Room ID: %1").arg(data.roomId.value_or(QStringLiteral("No Room ID"))));
  traceLine(QStringLiteral("Agora App ID: %1")
                .arg(data.agoraInfo && data.agoraInfo->appID ? *data.agoraInfo->appID : QStringLiteral("No App ID")));
  traceLine(QStringLiteral("Server Start Time: %1").arg(data.serverStartTime.value_or(0)));
  if (!peerController) return;
  // Has to precede setLocalSDPtoPeerConnection: that starts the gathering of candidates, and each
  // one generated without a roomId would be dropped by uploadCandidateWithRetry.
  roomId = data.roomId;
  agoraRoomInfo = data.agoraInfo;
  peerController->setLocalSDPtoPeerConnection();
  setupPollingConnectionInfo();
}

void BVCallClient::inviteFailed(const std::optional<platform::Error>& error) {
  printLog({QStringLiteral("hangup because inviteCall failed")});
  // Must be set before setCallState, which reaches hangUpCall and its test of this flag before it
  // returns.
  skipHangupAPI = true;
  setCallState(BVCallState::end);
  QString message = foundation::localized(foundation::textkey::kUnknownError);
  // Code -1009 gives the network text and any other error its own description. The general text
  // remains for failures without an error, such as a missing token or an unreadable reply.
  if (error) {
    message = error->code == kNoNetworkCode
                  ? foundation::localized(QStringLiteral("Unstable network connection. Please try again."))
                  : error->description();
  }
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, {},
                                                     {{QStringLiteral("msg"), message}});
}

void BVCallClient::inviteRefused(qint64 status) {
  printLog({QStringLiteral("hangup because inviteCall was refused, status"), QString::number(status)});
  skipHangupAPI = true;
  setCallState(BVCallState::end);
  const QString message =
      foundation::localized(status == kCalleeBusy ? texts::kCallReasonBusy : foundation::textkey::kUnknownError);
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, {},
                                                     {{QStringLiteral("msg"), message}});
}

void BVCallClient::uploadCandidateWithRetry(const QStringList& candidates, int retryCount, int maxRetries) {
  if (!selfAccountName || !jwt || !roomId) return;  // before the room exists: dropped
  api::AccountSysAPI::instance().uploadCandidate(
      *selfAccountName, *jwt, *roomId, candidates, character(), deviceID().value_or(QString()),
      onEngine([=](BVCallClient& engine, const api::ReplyData& reply, const api::HttpResponse&,
                   const std::optional<platform::Error>& error) {
        // A missing reply is retried as well as an error. After the first request and 10 retries
        // the candidates are given up without touching the call state, since other candidates may
        // still connect the call.
        if ((error || reply.isNone()) && retryCount < maxRetries) {
          engine.later(timings().candidateRetryMs, [=](BVCallClient& again) {
            again.uploadCandidateWithRetry(candidates, retryCount + 1, maxRetries);
          });
        }
      }));
}

void BVCallClient::setupPollingConnectionInfo() {
  // Keeps to one timer, and to none after the end: hangUpCall has already run by then and would
  // not run again to stop a new one.
  if (pollingTimer || callState_ == BVCallState::end) return;
  pollingTimer = std::make_unique<QTimer>();
  pollingTimer->setInterval(timings().pollMs);
  QPointer<BVCallClient> self(this);
  QObject::connect(pollingTimer.get(), &QTimer::timeout, this, [self] {
    if (self) self->pollingConnectionInfo();
  });
  pollingTimer->start();
}

void BVCallClient::pollingConnectionInfo() {
  // Counts up to 3600 and then returns to 0, since 3600 + 1 exceeds the limit. Both 3600 and 0 are
  // divisible by 5, so at the wrap two ticks in a row send a request.
  pollingTimerSec = pollingTimerSec + 1 > kPollWrap ? 0 : pollingTimerSec + 1;
  // After a failed poll each tick asks again, even in a connected call, until a reply without an
  // error clears pollingOccurError.
  if (pollingTimerSec % 5 == 0 || callState_ != BVCallState::connected || pollingOccurError) getConnectionInfo();
}

void BVCallClient::getConnectionInfo() {
  if (!selfAccountName || !jwt || !roomId) return;
  api::AccountSysAPI::instance().getConnectionInfo(
      *selfAccountName, *jwt, *roomId, true, lastCandidateId, character(), deviceID().value_or(QString()),
      onEngine([](BVCallClient& engine, const api::ReplyData& reply, const api::HttpResponse&,
                  const std::optional<platform::Error>& error) { engine.pollDone(reply, error); }));
}

void BVCallClient::pollDone(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  // The body is read before the error is looked at, because a failed request can still carry the
  // status that says the call is over.
  const QString text = replyText(reply);
  if (text.isEmpty()) return;
  const GetConnectionInfoResponse model = GetConnectionInfoResponse::fromJSONString(text);
  if (error) {
    const QString status = model.status ? QString::number(*model.status) : QString();
    if (error->code == kBadRequest) {
      printLog({QStringLiteral("getConnectionInfo()"), model.status ? status : QStringLiteral("status nil")});
      if (model.status && callIsOver(*model.status)) {
        // The service itself has reported the call as over, so no hang-up request follows.
        skipHangupAPI = true;
        setCallState(BVCallState::end);
      }
    } else {
      printLog({QStringLiteral("getConnectionInfo()"), error->description(),
                model.status ? status : QStringLiteral("result nil")});
    }
    pollingOccurError = true;
    return;
  }
  pollingOccurError = false;
  traceLine(QStringLiteral("getConnectionInfo: %1").arg(model.message.value_or(QStringLiteral("fail"))));
  // A reply lacking room info or a candidate list is passed over whole, and so is one that arrives
  // after the hang-up has cleared the controller.
  if (!model.data || !model.data->roomInfo || !model.data->candidates || !peerController) return;
  const GetConnectionInfoDataModel& data = *model.data;
  // Compares the stored room info with the new one, so it has to come before roomInfo is
  // overwritten. After that both would say "video" and the switch would go unnoticed. Without
  // earlier room info nothing is reported.
  if (roomInfo && roomInfo->callType == QStringLiteral("audio") && data.roomInfo->callType == QStringLiteral("video") &&
      callTypeChangedToVideo) {
    callTypeChangedToVideo();
  }
  roomInfo = data.roomInfo;
  // Later polls may carry the same answer, so it is applied only while remoteSDP is empty. It
  // comes before the loop below because WebRTC takes remote candidates only once a remote
  // description is set.
  if (isOutgoingCall && data.calleeSDP && !peerController->remoteSDP) {
    peerController->remoteSDP = data.calleeSDP;
    peerController->setRemoteSDPtoPeerConnection();
  }
  for (const BVCallCandidateModel& entry : *data.candidates) {
    // The controller is tested for each entry, since a callback during the loop may end the call
    // and clear it. The entries belong to the local model and stay valid either way.
    if (!entry.candidate || !peerController) continue;
    traceLine(QStringLiteral("addIceCandidate: ") + entry.candidateDataString.value_or(QString()));
    peerController->addIceCandidate(*entry.candidate);
  }
  // Calling last() needs a non-empty list, and with nothing new lastCandidateId has to keep its
  // value for the next request.
  if (data.candidates->isEmpty()) return;
  // Has no effect if answerCall has already moved the state to connecting or the call has
  // connected.
  if (!isOutgoingCall && selfAccept) setCallState(BVCallState::connecting);
  // Takes the id of the last entry, not the highest one, so it relies on the order of the list.
  // The next poll sends it along.
  lastCandidateId = data.candidates->last().id;
}

void BVCallClient::answerCall() {
  // Set before the media opens, so that an answer finished from here on finds the call accepted in
  // createAnswerSuccess.
  selfAccept = true;
  setCallState(BVCallState::connecting);
  if (peerController) peerController->openLocalMedia();
  // The completion may wait in pendingAcceptance_ or travel through the retries, so it must not
  // keep a plain pointer to the engine.
  QPointer<BVCallClient> self(this);
  answerCallWithRetry(0, kMaxRetries, [self](const api::ReplyData& reply, const std::optional<platform::Error>& error) {
    if (self) self->acceptanceDone(reply, error);
  });
}

void BVCallClient::answerCallWithRetry(int retryCount, int maxRetries, ReplyCompletion completion) {
  if (!peerController) return;
  if (!peerController->localSDP) {
    // Only the first attempt of a call that has not ended is parked. createAnswerSuccess picks it
    // up and starts again from count 0, now with localSDP set.
    if (retryCount == 0 && callState_ != BVCallState::end) pendingAcceptance_ = std::move(completion);
    return;
  }
  // This return and the next one leave without calling the completion, so a caller cannot count on
  // hearing back.
  if (!selfAccountName || !jwt || !roomId) return;
  const QString answer = JSONString(*peerController->localSDP);
  if (answer.isEmpty()) return;
  api::AccountSysAPI::instance().acceptCall(
      *selfAccountName, *jwt, *roomId, answer, deviceID().value_or(QString()), true, true,
      onEngine([=](BVCallClient& engine, const api::ReplyData& reply, const api::HttpResponse&,
                   const std::optional<platform::Error>& error) {
        // Unlike the invitation, a missing reply is retried too. As there, a maximum of 10 allows
        // 11 requests in all.
        if (error || reply.isNone()) {
          if (retryCount < maxRetries) {
            printLog(
                {QStringLiteral("answerCall Retrying in 1 second... (%1/%2)").arg(retryCount + 1).arg(maxRetries)});
            engine.later(timings().acceptRetryMs, [=](BVCallClient& again) {
              again.answerCallWithRetry(retryCount + 1, maxRetries, completion);
            });
            return;
          }
          printLog({QStringLiteral("answerCall Max retries reached. Giving up.")});
        }
        // Reached after a good reply and after the last failed attempt alike, so the completion
        // has to test for the error itself.
        if (completion) completion(reply, error);
      }));
}

void BVCallClient::acceptanceDone(const api::ReplyData& reply, const std::optional<platform::Error>& error) {
  // On a failure the local answer is not applied and the state stays at connecting, where the
  // waiting limit ends the call. On success, applying it starts the gathering of this side's
  // candidates.
  if (error || replyText(reply).isEmpty()) return;
  if (peerController) peerController->setLocalSDPtoPeerConnection();
}

}  // namespace calls
