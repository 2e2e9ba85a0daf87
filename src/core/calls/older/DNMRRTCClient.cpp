// The older engine's object: construction and release, its two peers and their senders, the
// senders' bit rates, the peer-connection callbacks that only track state or log, and the
// call-state setters.
#include "core/calls/older/DNMRRTCClient.h"

#include "core/calls/BVRTCUtil.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/socketio/SocketIOClient.h"

#include <QCoreApplication>
#include <QTimer>

namespace calls {

namespace {

// Runs one call over up to two peer connections, a main one with audio and video and a sub one
// with audio only, both fed by one microphone track. A callee gets its peers in the constructor,
// while a caller starts without them. Entering the call needs two things that may come in either
// order: a peer whose ICE connects, latched in sdpState, and the acceptance; whichever handler
// runs second moves the state on. Call states after the first go through setCallState, which only
// moves forward and starts the timers of the state it enters.
constexpr const char* kAudioTrackId = "ARDAMSa0";
constexpr const char* kVideoTrackId = "ARDAMSv0";
constexpr const char* kMediaStreamId = "ARDAMS";
constexpr int kVideoSenderMaxKbps = 2000;
constexpr int kAudioSenderDefaultKbps = 128;
// Already in bits per second (12 * 1024), unlike the two limits above, which setMaxBitrate
// multiplies by 1024.
constexpr int kSenderMinBps = 12288;

// A function-local static is built on first use, and C++ makes that first use thread-safe, so the
// order in which source files are initialised does not matter.
std::mutex& timingsMutex() {
  static std::mutex mutex;
  return mutex;
}

DNMRRTCClient::Timings& storedTimings() {
  static DNMRRTCClient::Timings timings;
  return timings;
}

QString kindName(rtc::MediaKind kind) {
  return kind == rtc::MediaKind::Video ? QStringLiteral("video") : QStringLiteral("audio");
}

}  // namespace

void DNMRRTCClient::setTimingsForTesting(const Timings& timings) {
  std::lock_guard lock(timingsMutex());
  storedTimings() = timings;
}

// Returns a copy made while the lock is held, so a caller keeps one consistent set even if
// setTimingsForTesting replaces the stored one right after.
DNMRRTCClient::Timings DNMRRTCClient::timings() {
  std::lock_guard lock(timingsMutex());
  return storedTimings();
}

DNMRRTCClient::DNMRRTCClient(const QString& signalServerURL, const QList<SignalICEServer>& iceServers,
                             const QString& roomID, const QString& callerName, const QString& token,
                             const QString& remoteUserId, int callType, int callDirect,
                             const QList<SignalICEServer>& iceServers2)
    : DNMRRTCClient(signalServerURL, iceServers, roomID, callerName, token, remoteUserId, callType, callDirect,
                    iceServers2, rtc::PeerConnectionFactory::create()) {}

// Does the real construction with a factory handed in, which may be null: the engine is then still
// made and its signalling configured, but no peer is created. callType 1 means video. callDirect 1
// is an outgoing call; only the value 0 holds the microphone and makes peers here.
DNMRRTCClient::DNMRRTCClient(const QString& signalServerURL, const QList<SignalICEServer>& iceServers,
                             const QString& roomID, const QString& callerName, const QString& token,
                             const QString& remoteUserId, int callType, int callDirect,
                             const QList<SignalICEServer>& iceServers2, rtc::PeerConnectionFactoryPtr madeFactory) {
  currentPeerNum = 1;
  this->roomID = roomID;
  url = signalServerURL;
  this->remoteUserId = remoteUserId;
  this->callType = callType;
  this->callDirect = callDirect;
  this->callerName = callerName;
  // Read once and kept for the engine's life; isSameUUID compares against this value.
  uuid = AccountPreferenceManager::instance().getUUIDByAccountName(callerName);
  this->token = token;

  videoEnable_ = callType == 1;
  remoteVideoEnable_ = videoEnable_;
  usingFrontCamera = true;
  micEnable_ = true;
  // Written directly rather than through setCallState, so the starting state is not reported to
  // callStateUpdate and starts no timer.
  callState = callDirect == 1 ? DNMRRTCClientStateOutgoing : DNMRRTCClientStateIncoming;
  // This and the media flags above must be set before the peers are made below, because making the
  // senders reads them.
  localMediaHeld_ = callDirect == 0;

  // Of VP8 and VP9, the one later in the encoders' list ends up preferred.
  if (madeFactory) {
    for (const rtc::VideoCodec codec : madeFactory->supportedVideoCodecs()) {
      if (codec == rtc::VideoCodec::VP9 || codec == rtc::VideoCodec::VP8) madeFactory->setPreferredVideoCodec(codec);
    }
  } else {
    DLogError("DNMRClient has no peer-connection factory: no media");
  }
  // Has to come before the peer creation below, which returns at once while the factory member is
  // null.
  factory = std::move(madeFactory);

  // A caller has no peer until the first offer arrives.
  if (!iceServers.isEmpty()) {
    this->iceServers = iceServers;
    if (callDirect == 0) createPeerConnectionWithICEServer(iceServers, false);
  }
  if (!iceServers2.isEmpty()) {
    this->iceServers2 = iceServers2;
    if (callDirect == 0) createPeerConnectionWithICEServer(iceServers2, true);
  }

  configSocketIOWithRoomID(roomID, token, callerName);

  // instance() is null when no application object exists; the engine then simply has no quit hook.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    willTerminateConnection =
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
  }
}

DNMRRTCClient::~DNMRRTCClient() {
  // Qualified because this class has its own disconnect(), which hides QObject's. It goes first so
  // that a quit signal cannot start a hang-up on an engine being taken down.
  QObject::disconnect(willTerminateConnection);
  disconnect();
  socket = nullptr;
  manager.reset();
  closeBitRateCheckTimer();
  // The sub peer goes with the engine.
  if (subPeerConnection) {
    subPeerConnection->setObserver(nullptr);
    subPeerConnection->close();
    subPeerConnection.reset();
  }
  // Released only after both peers have been closed, the main one by disconnect() and the sub one
  // just above.
  factory.reset();
  roomCloseTime = QDateTime();
  closeStreamingLostTimer();
  closeUserHangupTimer();
  closeSocketIOCheckTimer();
  DLogInfo("RTCClient Dealloc");
}

void DNMRRTCClient::startConnect() {
  DLogInfo("DNMRClient Start Connect");
  socketIOConnect();
}

// Closes the signalling, the main peer and the camera, but leaves the sub peer and the shared
// microphone track in place. Peer and capturer are null afterwards, so the destructor's own call
// after an earlier one skips them.
void DNMRRTCClient::disconnect() {
  DLogInfo("DNMRClient disconnect");
  socketIODisconnect();
  if (peerConnection) {
    // Detached before close(), so that state changes caused by closing do not come back into this
    // engine.
    peerConnection->setObserver(nullptr);
    peerConnection->close();
    peerConnection.reset();
  }
  localVideoTrack.reset();
  if (isCapturing_ && capturer) capturer->stopCapture();
  capturer.reset();
}

void DNMRRTCClient::applicationWillTerminate() {
  DLogInfo("%s", __func__);
  hangupCall();
}

DNMRRTCClientDelegate* DNMRRTCClient::delegate() const {
  // With a null delegateObject no delegate is handed out, even if delegate_ still holds a pointer.
  // Setting a delegate without its object therefore has the same effect as setting none.
  return delegateObject ? delegate_ : nullptr;
}

void DNMRRTCClient::setDelegate(DNMRRTCClientDelegate* delegate, QObject* object) {
  delegate_ = delegate;
  delegateObject = object;
}

// Compares addresses only and never reads through the pointer. It gives 1 for the main peer, 2 for
// the sub peer and 0 for null or a peer that is not, or not yet, stored in either member.
int DNMRRTCClient::peerNumberOf(const rtc::PeerConnection* peer) const {
  if (!peer) return 0;
  if (peer == peerConnection.get()) return 1;
  if (peer == subPeerConnection.get()) return 2;
  return 0;
}

// --- peers and senders ---

void DNMRRTCClient::createPeerConnectionWithICEServer(const QList<SignalICEServer>& servers, bool isSub) {
  DLogInfo("%s sub:%d", __func__, isSub);
  if (!factory) return;
  const rtc::Configuration configuration = BVRTCUtil::createConfigutaionWithIceServers(servers, isSub);
  rtc::PeerConnectionPtr peer =
      factory->createPeerConnection(configuration, BVRTCUtil::defaultPeerConnectionConstraints(), this);
  // On failure the member keeps what it held before, and the engine goes on with the other peer,
  // if there is one.
  if (!peer) {
    DLogError("%s the peer connection cannot be made, sub:%d", __func__, isSub);
    return;
  }
  if (isSub) {
    subPeerConnection = peer;
    createSubPeerMediaSenders(peer);
  } else {
    peerConnection = peer;
    createMediaSenders(peer);
  }
  // Either kind of peer starts with its received audio switched off.
  setPeerAudioReceiverEnable(false, peer);
}

void DNMRRTCClient::createSubPeerMediaSenders(const rtc::PeerConnectionPtr& peer) {
  // Despite the name this serves both peers: createMediaSenders calls it for the main peer's audio
  // before adding video.
  if (!peer || !factory) return;
  // One microphone track for both peers, so that the user's mute holds on each of them and on
  // every peer made later.
  if (!audioTrack) {
    audioSource = factory->audioSource(BVRTCUtil::defaultMediaAudioConstraints());
    // An incoming call builds its peers while it is still unanswered, so the source is held before
    // a track is made from it and possibly enabled.
    if (localMediaHeld_) rtc::holdAudioCapture(audioSource);
    audioTrack = factory->audioTrack(audioSource, QString::fromLatin1(kAudioTrackId));
    // Sound needs both the user's switch and the call's own gate: with micEnable_ true and
    // callMicOpen_ false the track starts disabled.
    if (audioTrack) audioTrack->setEnabled(micEnable_ && callMicOpen_);
  }
  if (audioTrack) peer->addTrack(audioTrack, {QString::fromLatin1(kMediaStreamId)});
}

void DNMRRTCClient::createMediaSenders(const rtc::PeerConnectionPtr& peer) {
  if (!peer || !factory) return;
  createSubPeerMediaSenders(peer);
  // Reused when the main peer is made again; disconnect() clears it, after which a new source,
  // capturer and track are made.
  if (!localVideoTrack) localVideoTrack = createLocalVideoTrack();
  if (!localVideoTrack) return;
  peer->addTrack(localVideoTrack, {QString::fromLatin1(kMediaStreamId)});
  // Adding the local track gives the peer a video transceiver, whose receiver can already have a
  // track before any media arrives. onStartReceiving may report a video track later too, so the
  // delegate must accept more than one report.
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::videoTransceiver(*peer);
  const rtc::VideoTrackPtr remote = transceiver && transceiver->receiver()
                                        ? std::dynamic_pointer_cast<rtc::VideoTrack>(transceiver->receiver()->track())
                                        : nullptr;
  DNMRRTCClientDelegate* d = delegate();
  if (remote && d) d->appClientDidReceiveRemoteVideoTrack(this, remote);
}

rtc::VideoTrackPtr DNMRRTCClient::createLocalVideoTrack() {
  if (!factory) return nullptr;
  videoSource = factory->videoSource();
  capturer = factory->cameraCapturer(videoSource);
  // An audio call also gets a source, capturer and track; only the capture is left out, so the
  // main peer has a video sender from the start.
  if (videoEnable_) startCapture();
  if (DNMRRTCClientDelegate* d = delegate()) d->appClientDidCreateLocalCapturer(this, capturer);
  return factory->videoTrack(videoSource, QString::fromLatin1(kVideoTrackId));
}

rtc::VideoTrackPtr DNMRRTCClient::getLocalVideoTrack() const {
  return localVideoTrack;
}

rtc::VideoTrackPtr DNMRRTCClient::getRemoteVideoTrack() const {
  // Only the main peer is asked, as the sub peer is given no video sender. The result is null
  // without a peer, a video transceiver or a receiver.
  if (!peerConnection) return nullptr;
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::videoTransceiver(*peerConnection);
  if (!transceiver || !transceiver->receiver()) return nullptr;
  return std::dynamic_pointer_cast<rtc::VideoTrack>(transceiver->receiver()->track());
}

rtc::CameraVideoCapturerPtr DNMRRTCClient::getCameraVideoCapture() const {
  return capturer;
}

// --- bit rates ---

void DNMRRTCClient::setMaxBitrateForPeerConnectionVideoSender(const rtc::PeerConnectionPtr& peer) {
  if (!peer) return;
  for (const rtc::RtpSenderPtr& sender : peer->senders()) {
    // A sender may have no track, for which no kind can be told; it is skipped.
    const rtc::MediaStreamTrackPtr track = sender ? sender->track() : nullptr;
    if (track && track->kind() == rtc::MediaKind::Video) setMaxBitrate(kVideoSenderMaxKbps, sender);
  }
}

void DNMRRTCClient::setMaxBitrateForPeerConnectionAudioSender(std::optional<int> kbps,
                                                              const rtc::PeerConnectionPtr& peer) {
  // Only an empty value becomes 128. An explicit 0 is passed on, and setMaxBitrate ignores it,
  // leaving the limits as they were.
  const int value = kbps.value_or(kAudioSenderDefaultKbps);
  DLogInfo("%s kbps:%d", __func__, value);
  if (!peer) return;
  for (const rtc::RtpSenderPtr& sender : peer->senders()) {
    const rtc::MediaStreamTrackPtr track = sender ? sender->track() : nullptr;
    if (track && track->kind() == rtc::MediaKind::Audio) setMaxBitrate(value, sender);
  }
}

void DNMRRTCClient::setMaxBitrate(int kbps, const rtc::RtpSenderPtr& sender) {
  if (kbps <= 0 || !sender) return;
  // This is a copy, so the changes take effect only through setParameters below. For 2000 kbps
  // each encoding gets a maximum of 2000 * 1024 = 2048000 bits per second; for 128 it gets 131072.
  rtc::RtpParameters parameters = sender->parameters();
  for (rtc::RtpEncodingParameters& encoding : parameters.encodings) {
    encoding.maxBitrateBps = kbps * 1024;
    encoding.minBitrateBps = kSenderMinBps;
  }
  sender->setParameters(parameters);
}

// --- peer-connection callbacks that track state or only log ---

void DNMRRTCClient::onIceConnectionStateChanged(rtc::PeerConnection* peer, rtc::IceConnectionState state) {
  const int number = peerNumberOf(peer);
  const QString name = BVRTCUtil::getRTCIceConnectionStateString(static_cast<int>(state));
  if (number == 2) {
    DLogInfo("ICE state changed sub: %@", name);
  } else {
    DLogInfo("ICE state changed: %@", name);
  }
  // A peer replaced meanwhile counts for nothing.
  if (number == 0) return;
  if (state == rtc::IceConnectionState::Connected) {
    // The flags are recorded before the sdpState check, so the peer that connects second is still
    // noted although it changes nothing else. Nothing in this handler clears them when a
    // connection drops.
    if (number == 1) peer1Ok = true;
    if (number == 2) peer2Ok = true;
  }
  if ((!peer1Ok && !peer2Ok) || sdpState == 1) return;
  sdpState = 1;
  // The acceptance came first and this connection completes the call. If only the sub peer has
  // connected, peer1Ok is false and switchPeer gets 2; the main peer wins when both flags are set.
  if (callState == DNMRRTCClientStateConnecting) {
    setCallState(DNMRRTCClientStateInCall);
    setCallMicrophoneOpen(true);
    switchPeer(peer1Ok ? 1 : 2);
    if (callType == 1) {
      setVideoEnable(true);
      setSpeakerEnable(true);
    }
  } else if (callState <= DNMRRTCClientStateRemoteRinging) {
    setCallMicrophoneOpen(false);
    setVideoEnable(false);
  }
}

void DNMRRTCClient::onSignalingStateChanged(rtc::PeerConnection*, rtc::SignalingState state) {
  DLogInfo("Signaling state changed: %ld", static_cast<long>(state));
}

void DNMRRTCClient::onIceGatheringStateChanged(rtc::PeerConnection*, rtc::IceGatheringState state) {
  DLogInfo("ICE gathering state changed: %@", BVRTCUtil::getRTCIceGatheringState(static_cast<int>(state)));
}

void DNMRRTCClient::onNegotiationNeeded(rtc::PeerConnection*) {
  // Adding tracks can raise this callback; no offer is made in response.
  DLogWarn("WARNING: Renegotiation needed but unimplemented.");
}

void DNMRRTCClient::onStartReceiving(rtc::PeerConnection*, const rtc::RtpTransceiverPtr& transceiver) {
  const rtc::MediaStreamTrackPtr track =
      transceiver && transceiver->receiver() ? transceiver->receiver()->track() : nullptr;
  if (!track) return;
  DLogInfo("Now receiving %@ on track %@.", kindName(track->kind()), track->trackId());
  // Audio tracks are only logged; just video is handed to the delegate.
  if (track->kind() != rtc::MediaKind::Video) return;
  if (DNMRRTCClientDelegate* d = delegate())
    d->appClientDidReceiveRemoteVideoTrack(this, std::dynamic_pointer_cast<rtc::VideoTrack>(track));
}

// --- call state ---

void DNMRRTCClient::setCallState(qint64 value) {
  // Equal and lower values are dropped, so a late event cannot take the call back to an earlier
  // state, and each timer below is started at most once from here.
  if (value <= callState) return;
  // Stored before the callback runs, so a listener that reads callState sees the new value.
  callState = value;
  if (callStateUpdate) callStateUpdate(value);
  if (value == DNMRRTCClientStateRemoteRinging) {
    startRemoteRingingTimeoutCheck();
  } else if (value == DNMRRTCClientStateConnecting) {
    startSDPConnectingTimeoutCheck();
  } else if (value == DNMRRTCClientStateInCall) {
    setEnableStatusCheck(true);
    startStreamingLostTimer();
  }
}

void DNMRRTCClient::setIsCalleeJoinRoom(bool joined) {
  // One-way: once true, later calls return here, so a repeated join has no effect. Passing false
  // before that changes nothing.
  if (isCalleeJoinRoom) return;
  DLogInfo("%s %d", __func__, joined);
  isCalleeJoinRoom = joined;
  if (joined && callDirect == 1) setCallState(DNMRRTCClientStateRemoteRinging);
}

void DNMRRTCClient::setIsCallerJoinRoom(bool joined) {
  if (isCallerJoinRoom) return;
  DLogInfo("%s %d", __func__, joined);
  isCallerJoinRoom = joined;
  DNMRRTCClientDelegate* d = delegate();
  if (!joined || !d || callDirect != 0) return;
  // The delegate hears of the join before a pending answer is sent again.
  d->appClientDidCallerJoinRoom(this);
  if (needResendAnswer) {
    answerCall();
    needResendAnswer = false;
  }
}

void DNMRRTCClient::setIsCalleeAcceptCall(bool accepted) {
  if (isCalleeAcceptCall) return;
  DLogInfo("%s %d", __func__, accepted);
  isCalleeAcceptCall = accepted;
  // Only an outgoing call that is not yet past Connecting reacts; for others the flag is merely
  // stored.
  if (!accepted || callState > DNMRRTCClientStateConnecting || callDirect != 1) return;
  if (sdpState == 1) {
    setCallState(DNMRRTCClientStateInCall);
    setCallMicrophoneOpen(true);
    switchPeer(1);
    if (callType == 1) {
      setVideoEnable(true);
      setSpeakerEnable(true);
    }
  } else {
    // Accepted before any peer connected: the state waits in Connecting with its timeout running,
    // and onIceConnectionStateChanged opens the media once a peer connects.
    setCallState(DNMRRTCClientStateConnecting);
    setCallMicrophoneOpen(false);
    setVideoEnable(false);
  }
}

// More than a comparison: a mismatch also ends the call, so a caller that gets false should stop
// handling the event. An empty value counts as different unless the stored one is empty too.
bool DNMRRTCClient::isSameUUID(const QString& other) {
  if (other == uuid) return true;
  DLogInfo("%@ - %s - Different UUID", "Call", __func__);
  endCallByType(5);
  return false;
}

}  // namespace calls
