// The older engine's negotiation: the callee offers on both peers, the caller answers; the offer
// serial keeps an older offer's payloads out; local candidates go out singly at once and again
// in a batch per peer, and received candidate payloads are acknowledged.
#include "core/calls/BVRTCUtil.h"
#include "core/calls/SdpEdits.h"
#include "core/calls/SignalingJson.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"

#include <QTimer>

namespace calls {

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kToKey = QStringLiteral("to");
const QString kSnKey = QStringLiteral("sn");
const QString kCandidatesKey = QStringLiteral("candidates");
const QString kRealTypeKey = QStringLiteral("realType");
const QString kPeerNumKey = QStringLiteral("peerNum");
const QString kOffer = QStringLiteral("offer");
const QString kAnswer = QStringLiteral("answer");
const QString kCandidate = QStringLiteral("candidate");
const QString kSdpEvent = QStringLiteral("sdp");
// Same text as kCandidate but another role: this one names the socket event, the other is a value
// inside the payload.
const QString kCandidateEvent = QStringLiteral("candidate");
const QString kPeerInfoEvent = QStringLiteral("remotePeerInfo");
// Removal and batch stand in "type" for the main peer. For the sub peer "type" is kPeerInfoSubPeer
// and the same two numbers move to "realType".
constexpr int kPeerInfoRemoval = 1;
constexpr int kPeerInfoBatch = 2;
constexpr int kPeerInfoSubPeer = 4;
constexpr int kPeerInfoAck = 7;
constexpr int kSenderVideoKbps = 2000;
constexpr int kSenderAudioKbps = 16;

// Candidates with empty text are left out, so the list can be shorter than the input, or empty.
QJsonArray candidatesJSON(const QList<rtc::IceCandidate>& candidates) {
  QJsonArray list;
  for (const rtc::IceCandidate& candidate : candidates) {
    if (candidate.candidate.isEmpty()) continue;
    list.append(JSONDictionary(candidate));
  }
  return list;
}

}  // namespace

// Tolerates malformed input: a value that is not an array gives an empty list, and entries without
// a non-empty "candidate" string are skipped. Of three entries, one valid, one a bare number and
// one with empty text, a single candidate is returned.
QList<rtc::IceCandidate> DNMRRTCClient::candidatesFromJSON(const QJsonValue& candidates) {
  QList<rtc::IceCandidate> parsed;
  for (const QJsonValue& entry : candidates.toArray()) {
    const QJsonObject object = entry.toObject();
    if (!object.value(kCandidate).isString() || object.value(kCandidate).toString().isEmpty()) continue;
    parsed.append(candidateFromJSONDictionary(object));
  }
  return parsed;
}

// --- offers and answers ---

void DNMRRTCClient::offerSDPByNetworkChangeOrSocketConnect() {
  DLogInfo("%s", __func__);
  // callDirect picks whose arrival counts: the callee's when it is 1, the caller's otherwise.
  // Until that side has joined there is nobody to offer to.
  const bool otherSideJoined = callDirect == 1 ? isCalleeJoinRoom : isCallerJoinRoom;
  if (!otherSideJoined) return;
  if (socketConnected()) {
    offerSDP();
  } else {
    // Without a socket the offer could not be delivered, so only the reconnect is started here and
    // no offer is made.
    socketIOReconnect();
  }
}

void DNMRRTCClient::offerSDP() {
  DLogInfo("%s", __func__);
  // Raised before the offers are created, so both peers' payloads carry the new number and
  // acceptOfferSerialNumber turns away main-peer payloads numbered below it.
  ++currentOfferSerialNumber;
  const rtc::MediaConstraints constraints = BVRTCUtil::defaultOfferConstraints();
  if (peerConnection && peerConnection->signalingState() == rtc::SignalingState::HaveLocalOffer) {
    // An unanswered offer on a connected main peer ends the whole call, so the sub peer gets no
    // new offer either. In any other ICE state the main peer is rebuilt first and offers afresh.
    if (peerConnection->iceConnectionState() == rtc::IceConnectionState::Connected) {
      DLogInfo("return offer sdp becacuse have local offer && icestate is connected");
      return;
    }
    checkRTCSignalingState();
  }
  QPointer<DNMRRTCClient> self(this);
  // The list is built after the possible rebuild above, so it holds the new main peer and not the
  // closed one.
  for (const rtc::PeerConnectionPtr& peer : {peerConnection, subPeerConnection}) {
    if (!peer) continue;
    // The callback holds the peer weakly, so a pending offer does not keep a replaced peer alive.
    // If either the client or the peer is gone, the result is dropped.
    const std::weak_ptr<rtc::PeerConnection> weakPeer = peer;
    peer->createOffer(constraints, [self, weakPeer](const std::optional<rtc::SessionDescription>& description,
                                                    const std::optional<rtc::RtcError>& error) {
      const rtc::PeerConnectionPtr creator = weakPeer.lock();
      if (self && creator) self->didCreateSessionDescription(creator, description, error);
    });
  }
}

// Does nothing unless the main peer is waiting for an answer to its own offer. The sub peer is not
// touched.
void DNMRRTCClient::checkRTCSignalingState() {
  if (!peerConnection || peerConnection->signalingState() != rtc::SignalingState::HaveLocalOffer) return;
  DLogInfo("Recreate peerconnection by signalingState error");
  // The observer is detached before the close, so the old peer's closing events do not reach this
  // client as if they came from the current one.
  peerConnection->setObserver(nullptr);
  peerConnection->close();
  peerConnection.reset();
  createPeerConnectionWithICEServer(iceServers, false);
}

// Shared end of offerSDP and answerSDP for both peers. The work is queued to this object's thread,
// where the peer is looked up again, because it may have been replaced while the description was
// being made. The description is then edited, set locally and sent.
void DNMRRTCClient::didCreateSessionDescription(const rtc::PeerConnectionPtr& peer,
                                                const std::optional<rtc::SessionDescription>& description,
                                                const std::optional<rtc::RtcError>& error) {
  QPointer<DNMRRTCClient> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, peer, description, error] {
        if (!self) return;
        // The result is 1 for the main peer, 2 for the sub peer and 0 for one that is neither. The
        // lambda's strong pointer keeps the peer alive, but only this lookup tells whether it is
        // still in use.
        const int number = self->peerNumberOf(peer.get());
        if (number == 0) return;  // replaced meanwhile
        if (error || !description) {
          const QString reason = error ? error->localizedDescription : QStringLiteral("no description");
          // The call depends on the main peer, so its failure hangs up. A sub-peer failure is only
          // logged and the call goes on.
          if (number == 1) {
            DLogError("Failed to create session description. Error: %@", reason);
            self->hangupCall();
          } else {
            DLogError("Failed to create sub session description. Error: %@", reason);
          }
          return;
        }
        const rtc::SessionDescription edited = SdpEdits::changeLocalSDP(*description);
        const std::weak_ptr<rtc::PeerConnection> weakPeer = peer;
        // The payload below is sent without waiting for this result. A failure comes back through
        // didSetSessionDescription, which hangs up for the main peer.
        peer->setLocalDescription(edited, [self, weakPeer](const std::optional<rtc::RtcError>& setError) {
          const rtc::PeerConnectionPtr setter = weakPeer.lock();
          if (self && setter) self->didSetSessionDescription(setter, setError);
        });
        // Built from the edited description, so the other side gets the same text that was set
        // locally.
        QJsonObject payload = JSONDict(edited);
        payload.insert(kToKey, self->remoteUserId);
        // An answer carries this number too. It equals the offer's serial because the receiving
        // handlers raise the counter to that serial before answering.
        payload.insert(kSnKey, self->currentOfferSerialNumber);
        if (number == 1) {
          DLogInfo("Send Offer SDP over socket io");
          self->emit_emitToSockerIO(payload, kSdpEvent, true, 1);
        } else {
          DLogInfo("Send sub Offer SDP over socket io");
          // "type" is overwritten with the sub-peer number two lines below, so "realType" has to
          // tell an offer from an answer. handleSubPeerData reverses this on the receiving side.
          payload.insert(kRealTypeKey, edited.type == rtc::SdpType::Offer ? kOffer : kAnswer);
          payload.insert(kPeerNumKey, 2);
          payload.insert(kTypeKey, kPeerInfoSubPeer);
          self->emit_emitToSockerIO(payload, kPeerInfoEvent, true, 2);
        }
        self->setMaxBitrateForPeerConnectionVideoSender(peer);
        self->setMaxBitrateForPeerConnectionAudioSender(kSenderAudioKbps, peer);
      },
      Qt::QueuedConnection);
}

// Only failures matter here, since the description was already sent when it was set. The peer is
// looked up again on this object's thread, so an error from a replaced peer (number 0) is ignored.
void DNMRRTCClient::didSetSessionDescription(const rtc::PeerConnectionPtr& peer,
                                             const std::optional<rtc::RtcError>& error) {
  QPointer<DNMRRTCClient> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, peer, error] {
        if (!self) return;
        const int number = self->peerNumberOf(peer.get());
        if (!error) return;  // the local description is in place: nothing more to make
        if (number == 1) {
          DLogError("Failed to set session description. Error: %@", error->localizedDescription);
          self->hangupCall();
        } else if (number == 2) {
          DLogError("Failed to set sub session description. Error: %@", error->localizedDescription);
        }
      },
      Qt::QueuedConnection);
}

void DNMRRTCClient::answerSDP(const rtc::PeerConnectionPtr& peer) {
  if (!peer) {
    DLogError("Peerconnection is nil return, %s", __func__);
    return;
  }
  QPointer<DNMRRTCClient> self(this);
  const std::weak_ptr<rtc::PeerConnection> weakPeer = peer;
  peer->createAnswer(BVRTCUtil::defaultOfferConstraints(),
                     [self, weakPeer](const std::optional<rtc::SessionDescription>& description,
                                      const std::optional<rtc::RtcError>& error) {
                       const rtc::PeerConnectionPtr creator = weakPeer.lock();
                       if (!self || !creator) return;
                       // Stays empty when creation failed. didCreateSessionDescription then takes
                       // its error path, so failed answers and failed offers are treated alike.
                       std::optional<rtc::SessionDescription> edited;
                       if (description) edited = SdpEdits::changeLocalSDP(*description);
                       self->didCreateSessionDescription(creator, edited, error);
                     });
}

void DNMRRTCClient::setRemoteSDP(const rtc::SessionDescription& description,
                                 std::function<void(const std::optional<rtc::RtcError>&)> completion,
                                 const rtc::PeerConnectionPtr& peer) {
  // The completion is not called for a null peer, so a caller must not count on it running every
  // time.
  if (!peer) {
    DLogError("PeerConnection nil");
    return;
  }
  peer->setRemoteDescription(SdpEdits::changeLocalSDP(description),
                             [completion = std::move(completion)](const std::optional<rtc::RtcError>& error) {
                               if (completion) completion(error);
                             });
}

// --- received main-peer payloads ---

bool DNMRRTCClient::acceptOfferSerialNumber(const QJsonObject& dict) {
  const int sn = dict.value(kSnKey).toInt(0);
  if (sn > 0 && sn < currentOfferSerialNumber) {
    DLogInfo("not current offer SN");
    return false;
  }
  currentOfferSerialNumber = std::max(currentOfferSerialNumber, sn);
  return true;
}

void DNMRRTCClient::handleRTCData(const QJsonObject& dict) {
  const QJsonValue to = dict.value(kToKey);
  // A payload without a string "to" is let through and only one naming somebody else is dropped.
  // handleSubPeerData is stricter and requires the field.
  if (to.isString() && to.toString() != callerName) return;
  // Checked after the addressee, so a payload meant for somebody else cannot raise the serial.
  if (!acceptOfferSerialNumber(dict)) return;
  const QJsonValue type = dict.value(kTypeKey);
  if (!type.isString()) return;
  const QString typeText = type.toString();
  if (typeText == kOffer || typeText == kAnswer) {
    handleRTCDataTypeSDP(dict);
  } else if (typeText == kCandidate) {
    handleRTCDataTypeCandidate(dict);
  } else {
    DLogInfo("handle RTC Data unknow type %@", typeText);
  }
}

void DNMRRTCClient::handleRTCDataTypeSDP(const QJsonObject& dict) {
  DLogInfo("receive SDP %@", payloadForLog(dict));
  const std::optional<rtc::SessionDescription> description = descriptionFromJSONDictionary(dict);
  if (!description) return;
  if (description->type == rtc::SdpType::Offer) {
    handleOfferSDP(*description);
  } else if (description->type == rtc::SdpType::Answer) {
    // An answer goes to the existing main peer, whose offer it completes. An offer, by contrast,
    // replaces that peer in handleOfferSDP.
    setRemoteSDP(
        *description,
        [](const std::optional<rtc::RtcError>& error) {
          if (error) DLogError("set answer sdp error %@", error->localizedDescription);
        },
        peerConnection);
  }
}

void DNMRRTCClient::handleOfferSDP(const rtc::SessionDescription& offer) {
  // Every offer starts from a fresh main peer.
  if (peerConnection) {
    peerConnection->setObserver(nullptr);
    peerConnection->close();
    peerConnection.reset();
  }
  createPeerConnectionWithICEServer(iceServers, false);
  QPointer<DNMRRTCClient> self(this);
  // Taken from the peer just created. Should another offer replace it before the remote
  // description is set, the comparison in the callback fails and no answer is made for the
  // outdated one.
  const std::weak_ptr<rtc::PeerConnection> weakPeer = peerConnection;
  setRemoteSDP(
      offer,
      [self, weakPeer](const std::optional<rtc::RtcError>& error) {
        if (error) {
          DLogError("%@", error->localizedDescription);
          return;
        }
        // Answered only while it is still the main peer.
        const rtc::PeerConnectionPtr peer = weakPeer.lock();
        if (self && peer && peer == self->peerConnection) self->answerSDP(peer);
      },
      peerConnection);
}

void DNMRRTCClient::handleRTCDataTypeCandidate(const QJsonObject& dict) {
  DLogInfo("receive candidate %@ %@", payloadForLog(dict), "QJsonObject");
  const QJsonValue to = dict.value(kToKey);
  if (to.isString() && to.toString() != callerName) return;
  addIceCandidate(candidateFromJSONDictionary(dict));
  // The acknowledgement follows the receipt of the candidate, whether or not a main peer was there
  // to take it.
  handleSendAckMsg(dict, true);
}

// --- sub-peer payloads ---

void DNMRRTCClient::handleSubPeerData(const QJsonObject& dict) {
  const QJsonValue to = dict.value(kToKey);
  if (!to.isString() || to.toString() != callerName) return;
  const QJsonValue realType = dict.value(kRealTypeKey);
  if (realType.isString()) {
    const QString text = realType.toString();
    if (text == kOffer || text == kAnswer) {
      // A sub payload has the peer-info number in "type", so the offer or answer text from
      // "realType" is put there before parsing. The copy leaves the received dict unchanged.
      QJsonObject copy = dict;
      copy.insert(kTypeKey, text);
      const std::optional<rtc::SessionDescription> description = descriptionFromJSONDictionary(copy);
      if (!description) return;
      if (description->type == rtc::SdpType::Answer) {
        setRemoteSDP(
            *description,
            [](const std::optional<rtc::RtcError>& error) {
              if (error) DLogError("set answer sdp error %@", error->localizedDescription);
            },
            subPeerConnection);
        return;
      }
      // The sub offer may arrive before the main one: its serial is adopted here, so that the
      // sub answer carries the serial of the offer it answers.
      currentOfferSerialNumber = std::max(currentOfferSerialNumber, dict.value(kSnKey).toInt(0));
      if (subPeerConnection) {
        subPeerConnection->setObserver(nullptr);
        subPeerConnection->close();
        subPeerConnection.reset();
      }
      // Without a second server list no sub peer is made and the offer stays unanswered. The
      // former sub peer has already been closed by then.
      if (iceServers2.isEmpty()) return;
      createPeerConnectionWithICEServer(iceServers2, true);
      QPointer<DNMRRTCClient> self(this);
      const std::weak_ptr<rtc::PeerConnection> weakPeer = subPeerConnection;
      setRemoteSDP(
          *description,
          [self, weakPeer](const std::optional<rtc::RtcError>& error) {
            if (error) {
              DLogError("%@", error->localizedDescription);
              return;
            }
            const rtc::PeerConnectionPtr peer = weakPeer.lock();
            if (self && peer && peer == self->subPeerConnection) self->answerSDP(peer);
          },
          subPeerConnection);
    } else if (text == kCandidate) {
      // The single form carries no list: its candidate comes again in the next batch.
      handleSendAckMsg(dict, false);
      for (const rtc::IceCandidate& candidate : candidatesFromJSON(dict.value(kCandidatesKey))) {
        if (subPeerConnection) subPeerConnection->addIceCandidate(candidate);
      }
    }
    return;
  }
  // A text "realType" was handled above. A number selects a candidate operation, and anything else
  // is ignored.
  if (!realType.isDouble()) return;
  const QList<rtc::IceCandidate> candidates = candidatesFromJSON(dict.value(kCandidatesKey));
  switch (realType.toInt()) {
    case kPeerInfoRemoval:
      // Removals are not acknowledged, unlike the batch below.
      if (!candidates.isEmpty() && subPeerConnection) subPeerConnection->removeIceCandidates(candidates);
      break;
    case kPeerInfoBatch:
      // Sent before the candidates are added, and also when there is no sub peer, so it confirms
      // receipt and not use.
      handleSendAckMsg(dict, false);
      for (const rtc::IceCandidate& candidate : candidates) {
        if (subPeerConnection) subPeerConnection->addIceCandidate(candidate);
      }
      break;
    default:
      break;
  }
}

// --- candidates ---

void DNMRRTCClient::addIceCandidate(const rtc::IceCandidate& candidate) {
  DLogInfo("addiccandidate %@", peerConnection ? "main peer" : "no main peer");
  // Without a main peer the candidate is not kept for later.
  if (peerConnection) peerConnection->addIceCandidate(candidate);
}

void DNMRRTCClient::addIceCandidates(const QList<rtc::IceCandidate>& candidates) {
  for (const rtc::IceCandidate& candidate : candidates) addIceCandidate(candidate);
}

void DNMRRTCClient::removeIceCandidate(const rtc::IceCandidate& candidate) {
  DLogInfo("removie icecandidate %@", candidate.sdpMid);
  if (peerConnection) peerConnection->removeIceCandidates({candidate});
}

void DNMRRTCClient::removeIceCandidates(const QList<rtc::IceCandidate>& candidates) {
  if (peerConnection) peerConnection->removeIceCandidates(candidates);
}

// Each candidate leaves twice: at once on its own, and again in the batch sent when its peer's
// window ends. The single send is queued to this object's thread, so it cannot overtake a
// description that didCreateSessionDescription is sending there.
void DNMRRTCClient::onIceCandidate(rtc::PeerConnection* peer, const rtc::IceCandidate& candidate) {
  const int number = peerNumberOf(peer);
  DLogInfo("%s peer:%d mid:%@", __func__, number, candidate.sdpMid);
  if (number == 0) return;
  QPointer<DNMRRTCClient> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, number, candidate] {
        if (!self) return;
        QJsonObject payload = JSONDictionary(candidate);
        payload.insert(kToKey, self->remoteUserId);
        payload.insert(kSnKey, self->currentOfferSerialNumber);
        // The main peer has its own event for a single candidate. The sub peer's goes out as peer
        // info, with the text in "realType".
        if (number == 1) {
          payload.insert(kTypeKey, kCandidate);
          self->emit_emitToSockerIO(payload, kCandidateEvent, true, 1);
        } else {
          payload.insert(kTypeKey, kPeerInfoSubPeer);
          payload.insert(kRealTypeKey, kCandidate);
          self->emit_emitToSockerIO(payload, kPeerInfoEvent, true, 2);
        }
      },
      Qt::QueuedConnection);

  // The first candidate into an empty list opens the batch window of its peer.
  const bool isSub = number == 2;
  QList<rtc::IceCandidate>& pending = isSub ? subKeepIceCandidateArray : keepIceCandidateArray;
  if (pending.isEmpty()) {
    // With this as the timer's context, the callback is not run once the client is destroyed, so
    // the plain capture of this is enough. If A arrives first and B and C come within
    // candidateBatchMs, one timer sends all three, and a later D starts a new window.
    QTimer::singleShot(timings().candidateBatchMs, this, [this, isSub] {
      QList<rtc::IceCandidate>& list = isSub ? subKeepIceCandidateArray : keepIceCandidateArray;
      const QList<rtc::IceCandidate> batch = list;
      // The list has to be emptied here, because an empty list is what makes the next candidate
      // start a timer. Left filled, it would only grow and no further batch would go out.
      list.clear();
      sendCandidates(batch, isSub);
    });
  }
  // Appended after the emptiness test above, which would otherwise never find the list empty.
  pending.append(candidate);
}

// A main batch has "type" 2. A sub batch has "type" 4, "realType" 2 and "peerNum" 2, which leads
// handleSubPeerData to its batch case.
void DNMRRTCClient::sendCandidates(const QList<rtc::IceCandidate>& candidates, bool isSub) {
  QJsonObject payload{{kTypeKey, isSub ? kPeerInfoSubPeer : kPeerInfoBatch},
                      {kToKey, remoteUserId},
                      {kCandidatesKey, candidatesJSON(candidates)},
                      {kSnKey, currentOfferSerialNumber}};
  if (isSub) {
    payload.insert(kRealTypeKey, kPeerInfoBatch);
    payload.insert(kPeerNumKey, 2);
  }
  emit_emitToSockerIO(payload, kPeerInfoEvent, true, isSub ? 2 : 1);
}

void DNMRRTCClient::onIceCandidatesRemoved(rtc::PeerConnection* peer, const QList<rtc::IceCandidate>& candidates) {
  const int number = peerNumberOf(peer);
  DLogInfo("%s peer:%d count:%d", __func__, number, static_cast<int>(candidates.size()));
  if (number == 0) return;
  QPointer<DNMRRTCClient> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, number, candidates] {
        if (!self) return;
        const QJsonArray list = candidatesJSON(candidates);
        // Candidates without text were filtered out, so the list may be empty even if some were
        // reported, and then no message is sent.
        if (list.isEmpty()) return;
        const bool isSub = number == 2;
        // Laid out like the batch, with the removal number 1 in its place: in "type" for the main
        // peer, in "realType" for the sub peer.
        QJsonObject payload{{kTypeKey, isSub ? kPeerInfoSubPeer : kPeerInfoRemoval},
                            {kToKey, self->remoteUserId},
                            {kCandidatesKey, list},
                            {kSnKey, self->currentOfferSerialNumber}};
        if (isSub) {
          payload.insert(kRealTypeKey, kPeerInfoRemoval);
          payload.insert(kPeerNumKey, 2);
        }
        self->emit_emitToSockerIO(payload, kPeerInfoEvent, true, isSub ? 2 : 1);
      },
      Qt::QueuedConnection);
}

// Answers a candidate payload by sending its "id" back as "candidateId", in whatever JSON type it
// came. A payload with a missing or null id cannot be matched by the sender, so it is only logged.
void DNMRRTCClient::handleSendAckMsg(const QJsonObject& dict, bool isMainPeer) {
  const QJsonValue id = dict.value(QStringLiteral("id"));
  if (id.isUndefined() || id.isNull()) {
    DLogInfo("handleSendAckMsg candidateID nil dict: %@", payloadForLog(dict));
    return;
  }
  // Tells the other side which of its two peers the acknowledged candidates belonged to.
  const int peerNum = isMainPeer ? 1 : 2;
  const QJsonObject ack{
      {kToKey, remoteUserId}, {kTypeKey, kPeerInfoAck}, {QStringLiteral("candidateId"), id}, {kPeerNumKey, peerNum}};
  emit_emitToSockerIO(ack, kPeerInfoEvent, false, peerNum);
}

}  // namespace calls
