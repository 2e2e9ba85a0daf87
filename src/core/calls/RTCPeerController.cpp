/*
 * Runs one peer connection from creation to close and passes its results to the owner's callbacks.
 * The offering side calls createOffer, stores the edited description in localSDP and applies it;
 * the answering side fills remoteSDP and applies it, which leads to createAnswer by itself.
 * Whether localSDP is set is what tells the two sides apart. Completions arrive later, so they
 * hold the controller through a QPointer. A null peerConnection, before setup, without a factory
 * or after close, turns the operations into no-ops, though createOffer still reports failure.
 */
#include "core/calls/RTCPeerController.h"

#include "core/calls/BVRTCUtil.h"
#include "core/calls/SdpEdits.h"
#include "core/foundation/Log.h"

#include <QPointer>

namespace calls {

RTCPeerController::RTCPeerController(const QList<TurnServerModel>& turnServers, bool isVideoEnable)
    : RTCPeerController(turnServers, isVideoEnable, rtc::PeerConnectionFactory::create()) {}

RTCPeerController::RTCPeerController(const QList<TurnServerModel>& turnServers, bool isVideoEnable,
                                     rtc::PeerConnectionFactoryPtr madeFactory, bool holdLocalMedia)
    : localMediaHeld(holdLocalMedia) {
  // Of VP8 and VP9, the one later in the encoders' list ends up preferred.
  if (madeFactory) {
    for (const rtc::VideoCodec codec : madeFactory->supportedVideoCodecs()) {
      if (codec == rtc::VideoCodec::VP9 || codec == rtc::VideoCodec::VP8) madeFactory->setPreferredVideoCodec(codec);
    }
  }
  factory = std::move(madeFactory);
  if (!factory) {
    // Without a factory the object still exists but has no connection, and the server list and
    // video flag keep their defaults. Callers learn of it through createOfferFailed or the Closed
    // states.
    printLog({QStringLiteral("init(turnServers:isVideoEnable:)"), QStringLiteral("factory nil")});
    return;
  }
  const rtc::Configuration configuration = createRTCConfigurationWithTurnServers(turnServers);
  peerConnection = factory->createPeerConnection(configuration, BVRTCUtil::defaultPeerConnectionConstraints(), this);
  if (peerConnection) peerConnection->setObserver(this);
  this->turnServers = turnServers;
  this->isVideoEnable = isVideoEnable;
  createMediaSenders();
  // Received audio starts switched off; hearing the other side takes a later call with true.
  setPeerAudioReceiverEnable(false);
}

RTCPeerController::~RTCPeerController() {
  // The connection was given a plain pointer to this object, so it is cleared here in case another
  // holder keeps the connection alive. After close() there is nothing left to detach.
  if (peerConnection) peerConnection->setObserver(nullptr);
  DLogDebug("RTCPeerController deinit");
}

bool RTCPeerController::peerReady() const {
  return peerConnection && peerConnection->iceConnectionState() == rtc::IceConnectionState::Connected;
}

bool RTCPeerController::peerOK() const {
  // The bit rate comes from the reports checkStats() feeds to the builder, so this answer is only
  // as fresh as the last of them.
  return peerReady() && statsBuilder.receiveAudioBitrate() > 0.0;
}

rtc::SignalingState RTCPeerController::signalingState() const {
  return peerConnection ? peerConnection->signalingState() : rtc::SignalingState::Closed;
}

rtc::IceConnectionState RTCPeerController::iceConnectionState() const {
  return peerConnection ? peerConnection->iceConnectionState() : rtc::IceConnectionState::Closed;
}

void RTCPeerController::createOffer() {
  printLog({QStringLiteral("createOffer()")});
  if (!peerConnection) {
    printLog({QStringLiteral("createOffer peerConnection nil")});
    // Called before createOffer() returns, unlike the other outcomes, which come through the
    // completion; the callback must be set beforehand.
    if (createOfferFailed) createOfferFailed();
    return;
  }
  QPointer<RTCPeerController> self(this);
  peerConnection->createOffer(
      BVRTCUtil::defaultOfferConstraints(),
      [self](const std::optional<rtc::SessionDescription>& sdp, const std::optional<rtc::RtcError>& error) {
        if (!self) return;
        const QString item = QStringLiteral("createOffer()");
        if (error) {
          printLog({item, QStringLiteral("createOffer failed ") + error->localizedDescription});
          if (self->createOfferFailed) self->createOfferFailed();
        } else if (sdp) {
          printLog({item, QStringLiteral("createOffer success")});
          const rtc::SessionDescription edited = PeerSdpEdits::changeLocalSDP(*sdp);
          self->setMaxBitrateForPeerConnectionVideoSender();
          // The edited offer is handed over but not stored. The owner has to put it in localSDP,
          // or setLocalSDPtoPeerConnection() does nothing and the later remote answer is taken for
          // an offer.
          if (self->createOfferSuccess) self->createOfferSuccess(edited);
        } else {
          printLog({item, QStringLiteral("createOffer sdp nil")});
          if (self->createOfferFailed) self->createOfferFailed();
        }
      });
}

// No failure callback exists for an answer: a missing connection, an error or an empty result is
// only logged, and the owner sees just that createAnswerSuccess never comes.
void RTCPeerController::createAnswer() {
  printLog({QStringLiteral("createAnswer()")});
  if (!peerConnection) {
    printLog({QStringLiteral("createAnswer peerConnection nil")});
    return;
  }
  QPointer<RTCPeerController> self(this);
  peerConnection->createAnswer(
      BVRTCUtil::defaultOfferConstraints(),
      [self](const std::optional<rtc::SessionDescription>& sdp, const std::optional<rtc::RtcError>& error) {
        if (!self) return;
        const QString item = QStringLiteral("createAnswer()");
        if (error) {
          printLog({item, QStringLiteral("createAnswer failed ") + error->localizedDescription});
        } else if (sdp) {
          printLog({item, QStringLiteral("createAnswer success")});
          // Stored before the callback runs, so the owner can call setLocalSDPtoPeerConnection()
          // from inside createAnswerSuccess.
          self->localSDP = PeerSdpEdits::changeLocalSDP(*sdp);
          self->setMaxBitrateForPeerConnectionVideoSender();
          if (self->createAnswerSuccess) self->createAnswerSuccess(*self->localSDP);
        } else {
          printLog({item, QStringLiteral("createAnswer sdp nil")});
        }
      });
}

void RTCPeerController::setLocalSDPtoPeerConnection() {
  if (!localSDP || !peerConnection) return;
  peerConnection->setLocalDescription(*localSDP, [](const std::optional<rtc::RtcError>& error) {
    if (error) printLog({QStringLiteral("setLocalDescription failed ") + error->localizedDescription});
  });
}

void RTCPeerController::setRemoteSDPtoPeerConnection() {
  if (!remoteSDP || !peerConnection) return;
  QPointer<RTCPeerController> self(this);
  peerConnection->setRemoteDescription(*remoteSDP, [self](const std::optional<rtc::RtcError>& error) {
    if (error) {
      printLog({QStringLiteral("setRemoteDescription failed ") + error->localizedDescription});
      return;
    }
    printLog({QStringLiteral("setRemoteDescription success")});
    // An empty localSDP means this side made no offer, so the remote description was one and needs
    // an answer. On the offering side localSDP is already set and negotiation ends here.
    if (self && !self->localSDP) self->createAnswer();
  });
}

void RTCPeerController::addIceCandidate(const rtc::IceCandidate& candidate) {
  printLog({QStringLiteral("addIceCandidate(_:)")});
  // Queued behind the description calls already issued, so candidates keep their order.
  QMetaObject::invokeMethod(
      this,
      [this, candidate] {
        if (peerConnection) peerConnection->addIceCandidate(candidate);
      },
      Qt::QueuedConnection);
}

void RTCPeerController::removeIceCandidates(const QList<rtc::IceCandidate>& candidates) {
  // Takes the same queued hop as addIceCandidate, so a removal cannot overtake an addition issued
  // before it from the same thread. Qt drops the queued call if the controller is destroyed first,
  // and the connection is tested again inside because close() may have run meanwhile.
  QMetaObject::invokeMethod(
      this,
      [this, candidates] {
        if (peerConnection) peerConnection->removeIceCandidates(candidates);
      },
      Qt::QueuedConnection);
}

// Returns before the figures are in: the builder is updated when the reports arrive, so a value
// read right after this call is still the previous one.
void RTCPeerController::checkStats() {
  if (!peerConnection) return;
  QPointer<RTCPeerController> self(this);
  peerConnection->getStats([self](const QList<rtc::StatsReport>& reports) {
    if (!self) return;
    for (const rtc::StatsReport& report : reports) self->statsBuilder.parseStatsReport(report);
  });
}

void RTCPeerController::close() {
  isVideoCapturing = false;
  if (videoCapturer) videoCapturer->stopCapture();
  if (peerConnection) {
    // The observer is detached only after closing, so events delivered during the close can still
    // reach the callbacks. Dropping the pointer last makes a second close() harmless and lets the
    // state getters report Closed.
    peerConnection->close();
    peerConnection->setObserver(nullptr);
  }
  peerConnection.reset();
}

// Static, so a completion can log without holding the controller, as the one in
// setLocalSDPtoPeerConnection() does.
void RTCPeerController::printLog(std::initializer_list<QString> items) {
  QString line = QStringLiteral("RTCPeerController ");
  for (const QString& item : items) line += item + QLatin1Char(' ');
  DLogDebug("%@", line);
}

void RTCPeerController::onNegotiationNeeded(rtc::PeerConnection*) {
  // Only logged: no offer starts from this event, the owner decides when to call createOffer().
  printLog({QStringLiteral("peerConnectionShouldNegotiate(_:)")});
}

void RTCPeerController::onIceCandidate(rtc::PeerConnection* connection, const rtc::IceCandidate& candidate) {
  printLog({QStringLiteral("peerConnection(_:didGenerate:)")});
  // A connection closed and replaced may still report; only the current one counts.
  if (connection != peerConnection.get()) return;
  if (didCandidateGenerated) didCandidateGenerated(candidate);
}

void RTCPeerController::onIceCandidatesRemoved(rtc::PeerConnection*, const QList<rtc::IceCandidate>& candidates) {
  printLog({QStringLiteral("peerConnection(_:didRemove:)"), QStringLiteral("count:%1").arg(candidates.size())});
  if (didCandidateRemoved) didCandidateRemoved(candidates);
}

void RTCPeerController::onSignalingStateChanged(rtc::PeerConnection*, rtc::SignalingState state) {
  printLog({QStringLiteral("peerConnection(_:didChange:)"),
            QStringLiteral("signalingState: %1").arg(static_cast<int>(state))});
}

void RTCPeerController::onIceGatheringStateChanged(rtc::PeerConnection*, rtc::IceGatheringState state) {
  printLog({QStringLiteral("peerConnection(_:didChange:)"),
            QStringLiteral("iceGatheringState: ") + BVRTCUtil::getRTCIceGatheringState(static_cast<int>(state))});
}

void RTCPeerController::onIceConnectionStateChanged(rtc::PeerConnection*, rtc::IceConnectionState state) {
  printLog(
      {QStringLiteral("peerConnection(_:didChange:)"),
       QStringLiteral("iceConnectionState: ") + BVRTCUtil::getRTCIceConnectionStateString(static_cast<int>(state))});
  // The owner gets the state itself, including Completed, for which peerReady() is false.
  if (didIceConnectionStateChanged) didIceConnectionStateChanged(state);
}

void RTCPeerController::onConnectionStateChanged(rtc::PeerConnection*, rtc::PeerConnectionState state) {
  // Not passed on: owners follow the call through the ICE connection state instead.
  printLog({QStringLiteral("peerConnection(_:didChange:)"), QStringLiteral("newState:") + rtc::toString(state)});
}

void RTCPeerController::onStartReceiving(rtc::PeerConnection*, const rtc::RtpTransceiverPtr& transceiver) {
  printLog({QStringLiteral("peerConnection(_:didStartReceivingOn:)")});
  if (didStartReceivingOn) didStartReceivingOn(transceiver);
}

}  // namespace calls
