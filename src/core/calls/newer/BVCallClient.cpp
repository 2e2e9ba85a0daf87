/*
 * Runs one call from construction to teardown, turning peer callbacks and a periodic check into
 * state changes. The constructor makes the peer controller, which creates an offer for an outgoing
 * call or takes the caller's offer for an incoming one, and then starts the check timer. A
 * finished offer leads to the invitation, a finished answer releases an acceptance that was
 * waiting for it, and an ICE connection leads to the connected state. State changes go through
 * setCallState, and reaching the end there runs hangUpCall. The settings shared by all engines sit
 * behind one mutex and are copied out under it.
 */
#include "core/calls/newer/BVCallClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <atomic>
#include <mutex>

#include "core/api/AccountSysAPI.h"
#include "core/calls/SignalingJson.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace calls {

namespace {

// Guards the three settings declared below it. The hang-up counter is atomic instead, because a
// hang-up reply lowers it directly on the thread it arrives on.
std::mutex gSettingsLock;
BVCallClient::Timings gTimings;
std::optional<rtc::PeerConnectionFactoryPtr> gFactory;
BVCallRingToneMaker gRingToneMaker;
std::atomic<int> gHangUpsInFlight{0};

}  // namespace

int BVCallClient::hangUpsInFlight() {
  return gHangUpsInFlight.load();
}

void setBVCallRingToneMaker(BVCallRingToneMaker maker) {
  std::lock_guard lock(gSettingsLock);
  gRingToneMaker = std::move(maker);
}

BVCallRingToneMaker bvCallRingToneMaker() {
  std::lock_guard lock(gSettingsLock);
  return gRingToneMaker;
}

std::optional<BVCallState> bvCallStateFromRaw(int raw) {
  // The bounds are the first and last enumerators: 4 gives end, while 5 and -1 give nullopt. A
  // state added to the enum has to widen this check, or its raw value would be turned away.
  if (raw < 0 || raw > 4) return std::nullopt;
  return static_cast<BVCallState>(raw);
}

void BVCallClient::setTimingsForTesting(const Timings& timings) {
  std::lock_guard lock(gSettingsLock);
  gTimings = timings;
}

BVCallClient::Timings BVCallClient::timings() {
  std::lock_guard lock(gSettingsLock);
  return gTimings;
}

void BVCallClient::setPeerFactoryForTesting(std::optional<rtc::PeerConnectionFactoryPtr> factory) {
  std::lock_guard lock(gSettingsLock);
  gFactory = std::move(factory);
}

BVCallClient::BVCallClient(const std::optional<QString>& selfAccountName, const std::optional<QString>& jwt,
                           const std::optional<QString>& remoteAccountName, bool isVideoMode, bool isOutgoingCall,
                           const QList<TurnServerModel>& turnServers,
                           const std::optional<rtc::SessionDescription>& callerSDP,
                           const std::optional<BVCallRoomInfo>& roomInfo,
                           const std::optional<BVCallAgoraInfo>& agoraRoomInfo)
    : jwt(jwt), selfAccountName(selfAccountName), remoteAccountName(remoteAccountName), isOutgoingCall(isOutgoingCall) {
  isVideoMode_ = isVideoMode;  // plainly: the camera follows when the controller is made
  // For an incoming call this may start the poll timer before roomId is set below. The timer's
  // first tick needs the event loop, so it already sees the room.
  createPeerController(turnServers, callerSDP, isVideoMode);
  if (roomInfo) {
    this->roomInfo = roomInfo;
    roomId = roomInfo->roomId;
  }
  if (agoraRoomInfo) this->agoraRoomInfo = agoraRoomInfo;
  setupCheckingTimer();
  if (isOutgoingCall) playOutgoingRingTone();
}

// Unlike hangUpCall, this sends no hang-up request and deletes the controller and the timers at
// once, so it must not run inside one of their callbacks.
BVCallClient::~BVCallClient() {
  DLogDebug("BVCallClient deinit");
  stopTimers();
  stopOutgoingRingTone();
  if (peerController) {
    peerController->close();
    peerController.reset();
  }
  audioPlayer.reset();
}

std::optional<QString> BVCallClient::deviceID() const {
  if (!selfAccountName) return std::nullopt;
  return AccountPreferenceManager::instance().getUUIDByAccountName(*selfAccountName);
}

std::optional<qint64> BVCallClient::selfUid() const {
  if (!selfAccountName) return std::nullopt;
  return AccountPreferenceManager::instance().getAccountID(*selfAccountName);
}

void BVCallClient::printLog(std::initializer_list<QString> items) {
  QString line = QStringLiteral("BVCallClient ");
  for (const QString& item : items) line += item + QLatin1Char(' ');
  DLogDebug("%@", line);
}

api::DataCompletion BVCallClient::onEngine(
    std::function<void(BVCallClient&, const api::ReplyData&, const api::HttpResponse&,
                       const std::optional<platform::Error>&)>
        step) {
  // The weak pointer is tested inside the main queue block rather than on the arriving thread: the
  // engine lives on the main thread, so it cannot vanish between the test and the step. Data,
  // response and error are captured by value because the references end with the completion call.
  QPointer<BVCallClient> self(this);
  return [self, step = std::move(step)](const api::ReplyData& data, const api::HttpResponse& response,
                                        const std::optional<platform::Error>& error) {
    platform::DispatchQueue::main()->async([self, step, data, response, error] {
      if (self) step(*self, data, response, error);
    });
  };
}

void BVCallClient::later(int ms, std::function<void(BVCallClient&)> step) {
  QPointer<BVCallClient> self(this);
  // Only the engine's destruction cancels a pending step; reaching the end state does not. A step
  // that must not act on an ended call has to look at the state itself, as the ring tone's step
  // does.
  QTimer::singleShot(ms, this, [self, step = std::move(step)] {
    if (self) step(*self);
  });
}

void BVCallClient::createPeerController(const QList<TurnServerModel>& servers,
                                        const std::optional<rtc::SessionDescription>& offer, bool video) {
  std::optional<rtc::PeerConnectionFactoryPtr> factory;
  {
    // The lock is held for the copy alone. The mutex is not recursive, so a call to timings()
    // while it is held would deadlock.
    std::lock_guard lock(gSettingsLock);
    factory = gFactory;
  }
  // An incoming call opens neither microphone nor camera before it is answered.
  peerController = std::make_unique<RTCPeerController>(
      servers, video, factory ? *factory : rtc::PeerConnectionFactory::create(), !isOutgoingCall);
  if (!peerController) return;
  // The handlers go in before an offer is created or a remote description applied, so that no
  // result can arrive while its handler is still empty.
  setupPeerControllerHandler();
  if (isOutgoingCall) {
    peerController->createOffer();
    return;
  }
  if (offer) {
    peerController->remoteSDP = offer;
    peerController->setRemoteSDPtoPeerConnection();
    // An outgoing call has no room to ask about yet and starts its polling in inviteDone instead.
    if (!pollingTimer) setupPollingConnectionInfo();
    return;
  }
  // Without an offer neither a connection nor polling is started here, so such a call stays open
  // until the waiting limit, unless something else ends it first.
  printLog({QStringLiteral("createPeerController no callerSDP")});
}

void BVCallClient::setupPeerControllerHandler() {
  if (!peerController) return;
  // The handlers hold the engine weakly and test peerController again where they use it:
  // hangUpCall clears that pointer but deletes the controller later, so a callback can still come
  // in between.
  QPointer<BVCallClient> self(this);
  peerController->createOfferSuccess = [self](const rtc::SessionDescription& offer) {
    if (!self || !self->remoteAccountName || !self->isOutgoingCall) return;
    const QString text = JSONString(offer);
    if (text.isEmpty()) {
      printLog({QStringLiteral("offer sdp to string failed")});
      return;
    }
    // The offer is only stored here and becomes the local description in inviteDone. Applying it
    // makes WebRTC gather candidates, and uploadCandidateWithRetry drops those that come before
    // the room is known.
    if (self->peerController) self->peerController->localSDP = offer;
    self->bvCallInviteCall(*self->remoteAccountName, self->isVideoMode(), text);
  };
  // A failed offer sends no invitation and leaves the state as it is; the waiting limit then ends
  // the call.
  peerController->createOfferFailed = [self] {
    if (!self || !self->remoteAccountName || !self->isOutgoingCall) return;
    printLog({QStringLiteral("invite call without sdp")});
  };
  peerController->createAnswerSuccess = [self](const rtc::SessionDescription& answer) {
    if (!self || !self->peerController) return;
    self->peerController->localSDP = answer;
    if (self->pendingAcceptance_) {
      // The user answered first: the acceptance goes now, and its reply applies the answer.
      ReplyCompletion completion = std::move(*self->pendingAcceptance_);
      // Cleared before the acceptance is sent, so that a further answer cannot send the same one
      // again.
      self->pendingAcceptance_.reset();
      self->answerCallWithRetry(0, kMaxRetries, std::move(completion));
      return;
    }
    // If the user has not accepted yet, the answer just stays in localSDP: answerCall sends it
    // later and acceptanceDone applies it.
    if (!self->isOutgoingCall && self->selfAccept) self->peerController->setLocalSDPtoPeerConnection();
  };
  peerController->didCandidateGenerated = [self](const rtc::IceCandidate& candidate) {
    if (!self) return;
    const QString text = QString::fromUtf8(JSONData(candidate));
    if (!text.isEmpty()) self->uploadCandidateWithRetry({text}, 0, kMaxRetries);
  };
  peerController->didStartReceivingOn = [](const rtc::RtpTransceiverPtr&) {};
  peerController->didIceConnectionStateChanged = [self](rtc::IceConnectionState state) {
    // Only Connected is acted on. A connection lost later shows up as missing audio in
    // checkPeerState.
    if (!self || state != rtc::IceConnectionState::Connected) return;
    if (self->peerController) self->peerController->setPeerAudioSenderEnable(self->micEnable());
    self->checkPeerIsConnected();
  };
  peerController->createLocalCapturerSuccess = [self](const rtc::CameraVideoCapturerPtr& capturer) {
    if (self && self->receiveLocalVideoCapturer) self->receiveLocalVideoCapturer(capturer);
  };
  peerController->receiveRemoteVideoTrack = [self](const rtc::VideoTrackPtr& track) {
    if (self && self->receiveRemoteVideoTrack) self->receiveRemoteVideoTrack(track);
  };
  peerController->receiveLocalVideoTrack = [self](const rtc::VideoTrackPtr& track) {
    if (self && self->receiveLocalVideoTrack) self->receiveLocalVideoTrack(track);
  };
}

void BVCallClient::setupCheckingTimer() {
  if (checkingTimer) return;
  // Counts ticks, not seconds; the two agree only while checkMs is 1000.
  waitingSec = 0;
  checkingTimer = std::make_unique<QTimer>();
  checkingTimer->setInterval(timings().checkMs);
  QPointer<BVCallClient> self(this);
  QObject::connect(checkingTimer.get(), &QTimer::timeout, this, [self] {
    if (self) self->checkPeerState();
  });
  checkingTimer->start();
}

void BVCallClient::checkPeerState() {
  const Timings t = timings();
  switch (callState_) {
    case BVCallState::ringing:
    case BVCallState::connecting:
      // Ringing and connecting share one count, which is not reset between them. At the defaults
      // the 60th tick ends the call, about a minute after construction, even if it was answered at
      // tick 50 and has not connected.
      if (++waitingSec >= t.waitingLimitTicks) setCallState(BVCallState::end);
      return;
    case BVCallState::connected: {
      // Called on each connected tick, because the room info it needs may only come with a later
      // poll; its own guards turn away repeated calls.
      recordStartTimeToServer();
      if (peerController && peerController->peerConnection) peerController->checkStats();
      const bool hearing =
          peerController && peerController->peerReady() && peerController->statsBuilder.receiveAudioBitrate() > 0;
      if (hearing) {
        streamingLostSec = 0;
        checkSwitchPeer();
      } else {
        ++streamingLostSec;
      }
      // Both comparisons are strict. At the defaults the report turns true on the 4th tick in a
      // row without audio and the call ends on the 16th; one tick with audio sets the count back
      // to 0.
      if (streamingLostUpdated) streamingLostUpdated(streamingLostSec > t.streamingLostReportTicks);
      if (streamingLostSec > t.streamingLostLimitTicks) {
        printLog({QStringLiteral("hangup streamingLostSec > 15")});
        setCallState(BVCallState::end);
        return;
      }
      if (receiveCallStatsString) receiveCallStatsString(getStatsString());
      return;
    }
    case BVCallState::endTimeout:
    case BVCallState::end:
      return;
  }
}

void BVCallClient::checkPeerIsConnected() {
  // ICE can report Connected again in a running call. Without this test connectedTimeStamp would
  // be set anew, and with it the 0 that marks the start time as already reported.
  if (callState_ != BVCallState::ringing && callState_ != BVCallState::connecting) return;
  const bool ok = peerController && peerController->peerReady();
  printLog({QStringLiteral("checkPeerIsConnected()"),
            ok ? QStringLiteral("peerOK: true") : QStringLiteral("peerOK: false")});
  if (ok) {
    setCallState(BVCallState::connected);
    connectedTimeStamp = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  }
  checkSwitchPeer();
}

void BVCallClient::checkSwitchPeer() {
  if (peerController && peerController->peerReady() && currentPeer != BVCallPeer::normal)
    switchPeer(BVCallPeer::normal);
}

void BVCallClient::switchPeer(BVCallPeer peer) {
  currentPeer = peer;
  const QString raw = QString::number(static_cast<int>(peer));
  if (!peerController) {
    printLog({QStringLiteral("switchPeer(_:)"), raw, QStringLiteral("peer1 nil")});
    return;
  }
  printLog({QStringLiteral("switchPeer(_:)"), raw});
  // The receiver is enabled for the normal peer only; none and agora switch it off.
  peerController->setPeerAudioReceiverEnable(peer == BVCallPeer::normal);
}

void BVCallClient::setCallState(BVCallState state) {
  // Compares the enum's numeric values, so their order matters. A late poll asking for connecting
  // (1) in a connected call (2) is dropped, and so is a second end, which keeps hangUpCall to one
  // run.
  if (static_cast<int>(state) <= static_cast<int>(callState_)) return;
  callState_ = state;
  // Runs before the teardown, so a handler told of the end still finds the controller and the
  // room.
  if (callStateChanged) callStateChanged();
  stopOutgoingRingTone();
  // Tests the argument, not callState_: if a handler above ends the call during a change to
  // connected, the inner call has already hung up and the outer one must not do so again.
  if (state == BVCallState::end) hangUpCall();
}

void BVCallClient::stopTimers() {
  if (checkingTimer) checkingTimer->stop();
  if (pollingTimer) pollingTimer->stop();
  checkingTimer.reset();
  pollingTimer.reset();
}

void BVCallClient::hangUpCall() {
  printLog({QStringLiteral("hangUpCall()")});
  if (peerController) {
    peerController->close();
    // A controller callback may be what ended the call: it goes once that call returns.
    peerController.release()->deleteLater();
  }
  agoraPeerController.reset();
  // The timer whose tick ended the call is on the stack: it is let go the same way.
  if (checkingTimer) checkingTimer->stop();
  if (pollingTimer) pollingTimer->stop();
  if (checkingTimer) checkingTimer.release()->deleteLater();
  if (pollingTimer) pollingTimer.release()->deleteLater();
  if (callDidHangup) callDidHangup();
  // Without a room there is nothing to close yet; an invitation still under way closes its own
  // room when the reply arrives.
  if (!selfAccountName || !jwt || !roomId || skipHangupAPI) return;
  // Raised before the request goes out, so that even an immediate reply cannot take the count
  // below zero.
  ++gHangUpsInFlight;
  api::AccountSysAPI::instance().hangUpCall(
      *selfAccountName, *jwt, *roomId, character(),
      [](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // Lowered on failure too, or a waiting program would hold on for good. The completion
        // captures nothing of the engine and so counts even after the engine is gone.
        --gHangUpsInFlight;
        if (!error && data.isObject())
          DLogDebug("%@", QString::fromUtf8(QJsonDocument(data.object()).toJson(QJsonDocument::Compact)));
      });
}

}  // namespace calls
