#pragma once
// The call engine of the older call generation: one object per call. It keeps the call's
// Socket.IO signalling connection, a main peer connection (every candidate kind, audio and
// video) beside a relay-only sub peer (audio only), the local media, the negotiation, the call
// state and the watchdog timers, and reports to its delegate, the call window.
//
// Where each area lives:
//   DNMRRTCClient.cpp             construction, release, peers and senders, bit rates, the
//                                 ICE state and the logging callbacks, the call-state setters
//   DNMRRTCClientNegotiation.cpp  offers, answers, remote descriptions, candidates and batches
//   DNMRRTCClientMedia.cpp        camera, video, microphone, speaker, per-peer audio switches
//   DNMRRTCClientSocket.cpp       the Socket.IO connection, its events and the room requests
//   DNMRRTCClientEmit.cpp         the reliable emit: serial ids, resend buffer, duplicate filter
//   DNMRRTCClientLifecycle.cpp    answer, hang-up, end, timers, status tick, peer switching
//
// Threads: the engine lives on the main thread, which runs a Qt event loop. The peer
// connections and the Socket.IO client deliver every event there too; service completions
// arrive on the global queue and are carried back to the engine's thread before they touch it.
// Deferred work holds the engine through a QPointer and does nothing once it is gone.
#include "core/calls/ARDStatsBuilder.h"
#include "core/calls/SignalInviteResponse.h"
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace socketio {
class SocketManager;
class SocketIOClient;
}  // namespace socketio

namespace calls {

class DNMRRTCClient;

enum DNMRRTCClientState : qint64 {
  DNMRRTCClientStateIncoming = 1,
  DNMRRTCClientStateOutgoing = 2,
  DNMRRTCClientStateRemoteRinging = 3,
  DNMRRTCClientStateConnecting = 4,
  DNMRRTCClientStateInCall = 5,
  DNMRRTCClientStateEndedAbnormally = 6,
  DNMRRTCClientStateEnded = 7,
};

// The call window. Every operation is required; the engine is always the first argument.
class DNMRRTCClientDelegate {
 public:
  virtual ~DNMRRTCClientDelegate() = default;
  virtual void appClientDidReceiveLocalVideoTrack(DNMRRTCClient* client, const rtc::VideoTrackPtr& track) = 0;
  virtual void appClientDidReceiveRemoteVideoTrack(DNMRRTCClient* client, const rtc::VideoTrackPtr& track) = 0;
  virtual void appClientDidCreateLocalCapturer(DNMRRTCClient* client, const rtc::CameraVideoCapturerPtr& capturer) = 0;
  virtual void appClientDidReceiveOfferWithUserName(DNMRRTCClient* client, const QString& userName) = 0;
  // Asked only when `answersStatsString()` is true.
  virtual void appClientDidGetStatsString(DNMRRTCClient* client, const QString& stats) = 0;
  virtual bool answersStatsString() const { return true; }
  virtual void appClientDidChangeConnectionState(DNMRRTCClient* client, rtc::IceConnectionState state) = 0;
  virtual void appClientDidStreamRuningCheckState(DNMRRTCClient* client, bool streamingLost) = 0;
  virtual void appClientDidClose(DNMRRTCClient* client, bool isTimeOut) = 0;
  virtual void appClientDidCallerJoinRoom(DNMRRTCClient* client) = 0;
  virtual void appClientCallTypeCahngeFromRemote(DNMRRTCClient* client) = 0;
};

class DNMRRTCClient : public QObject, private rtc::PeerConnectionObserver {
  Q_OBJECT
 public:
  // --- construction and release (DNMRRTCClient.cpp) ---
  DNMRRTCClient(const QString& signalServerURL, const QList<SignalICEServer>& iceServers, const QString& roomID,
                const QString& callerName, const QString& token, const QString& remoteUserId, int callType,
                int callDirect, const QList<SignalICEServer>& iceServers2);
  // For tests: the factory in place of the default one (null: a machine without GStreamer).
  DNMRRTCClient(const QString& signalServerURL, const QList<SignalICEServer>& iceServers, const QString& roomID,
                const QString& callerName, const QString& token, const QString& remoteUserId, int callType,
                int callDirect, const QList<SignalICEServer>& iceServers2, rtc::PeerConnectionFactoryPtr factory);
  ~DNMRRTCClient() override;

  void startConnect();
  void disconnect();
  void applicationWillTerminate();

  // The durations of the watchdogs. Only tests shorten them (`setTimingsForTesting`).
  struct Timings {
    int remoteRingingTimeoutMs = 60000;
    int sdpConnectingTimeoutMs = 15000;
    int tickMs = 1000;  // status, streaming-lost, hang-up and Socket.IO checks
    int candidateBatchMs = 100;
  };
  static void setTimingsForTesting(const Timings& timings);
  static Timings timings();

  // The call record of an ended call, written by the call manager:
  // (status, peer account, incoming, start time, signal key, duration s, call type, own account).
  using CallHistoryWriter =
      std::function<void(int reasonStatus, const QString& accountName, bool isIncomingCall, const QDateTime& sendTime,
                         const QString& signalKey, int callDuration, int callType, const QString& dbAccountName)>;
  static void setCallHistoryWriter(CallHistoryWriter writer);

  // --- peers and media (DNMRRTCClient.cpp) ---
  void createPeerConnectionWithICEServer(const QList<SignalICEServer>& iceServers, bool isSub);
  void createMediaSenders(const rtc::PeerConnectionPtr& peer);
  void createSubPeerMediaSenders(const rtc::PeerConnectionPtr& peer);
  rtc::VideoTrackPtr createLocalVideoTrack();
  rtc::VideoTrackPtr getLocalVideoTrack() const;
  rtc::VideoTrackPtr getRemoteVideoTrack() const;
  rtc::CameraVideoCapturerPtr getCameraVideoCapture() const;
  void setMaxBitrateForPeerConnectionVideoSender(const rtc::PeerConnectionPtr& peer);
  void setMaxBitrateForPeerConnectionAudioSender(std::optional<int> kbps, const rtc::PeerConnectionPtr& peer);
  void setMaxBitrate(int kbps, const rtc::RtpSenderPtr& sender);

  // --- call state (DNMRRTCClient.cpp) ---
  void setCallState(qint64 callState);
  void setIsCalleeJoinRoom(bool joined);
  void setIsCallerJoinRoom(bool joined);
  void setIsCalleeAcceptCall(bool accepted);
  bool isSameUUID(const QString& uuid);

  // --- negotiation and candidates (DNMRRTCClientNegotiation.cpp) ---
  void offerSDPByNetworkChangeOrSocketConnect();
  void offerSDP();
  void checkRTCSignalingState();
  void answerSDP(const rtc::PeerConnectionPtr& peer);
  void setRemoteSDP(const rtc::SessionDescription& description,
                    std::function<void(const std::optional<rtc::RtcError>&)> completion,
                    const rtc::PeerConnectionPtr& peer);
  void handleRTCData(const QJsonObject& dict);
  void handleRTCDataTypeSDP(const QJsonObject& dict);
  void handleOfferSDP(const rtc::SessionDescription& offer);
  void handleRTCDataTypeCandidate(const QJsonObject& dict);
  void handleSubPeerData(const QJsonObject& dict);
  // The offer serial check of received main-peer payloads: false (logged) for an older offer's.
  bool acceptOfferSerialNumber(const QJsonObject& dict);
  // The entries of a "candidates" list that are candidate objects with a candidate line.
  static QList<rtc::IceCandidate> candidatesFromJSON(const QJsonValue& candidates);
  void addIceCandidate(const rtc::IceCandidate& candidate);
  void addIceCandidates(const QList<rtc::IceCandidate>& candidates);
  void removeIceCandidate(const rtc::IceCandidate& candidate);
  void removeIceCandidates(const QList<rtc::IceCandidate>& candidates);
  void sendCandidates(const QList<rtc::IceCandidate>& candidates, bool isSub);
  void handleSendAckMsg(const QJsonObject& dict, bool isMainPeer);

  // --- local media (DNMRRTCClientMedia.cpp) ---
  void startCapture();
  void stopCapture();
  void switchCamera();
  std::optional<rtc::CaptureDevice> findDeviceForPosition(rtc::CameraPosition position) const;
  std::optional<rtc::CaptureFormat> selectFormatForDevice(const rtc::CaptureDevice& device) const;
  static qint64 selectFpsForFormat(const rtc::CaptureFormat& format);
  void setVideoEnable(bool enable);
  void setSpeakerEnable(bool enable);
  // The user's microphone switch (the mute button): the one microphone state, for every peer.
  void setMicEnable(bool enable);
  bool micEnable() const { return micEnable_; }
  // The answer and connect paths: whether the call lets the microphone send yet. The audio
  // senders send only while this is open and the user has not muted.
  void setCallMicrophoneOpen(bool open);
  // An incoming call holds microphone and camera closed until it is answered; the answer opens
  // them (the camera when video is wanted).
  void openLocalMedia();
  bool localMediaHeld() const { return localMediaHeld_; }
  bool videoEnable() const { return videoEnable_; }
  bool speakerEnable() const { return speakerEnable_; }
  bool isCapturing() const { return isCapturing_; }
  void setIsCapturing(bool capturing) { isCapturing_ = capturing; }
  bool remoteVideoEnable() const { return remoteVideoEnable_; }
  void setRemoteVideoEnable(bool enable) { remoteVideoEnable_ = enable; }
  void setPeerAudioSenderEnable(bool enable, const rtc::PeerConnectionPtr& peer);
  void setPeerAudioReceiverEnable(bool enable, const rtc::PeerConnectionPtr& peer);

  // --- Socket.IO connection (DNMRRTCClientSocket.cpp) ---
  void configSocketIOWithRoomID(const QString& roomID, const QString& token, const QString& userName);
  void configSocketIOCallback();
  void socketIOConnect();
  void socketIODisconnect();
  void socketIOReconnect();
  bool socketConnected() const;  // the Socket.IO client reports connected
  void getCurrentRoomInfo();
  void handleReceiveHangUP(const QJsonValue& data);
  void handleReceiveRoomForceDisconnect(const QJsonValue& data);
  void handleReceiveRoomTimeOut(const QJsonValue& data);
  void handleReceiveMsg(const QJsonValue& data);
  void handleReceiveRemoteMsg(const QJsonValue& data);
  void handleRemotePeerInfo(const QJsonArray& data);
  void sendHello();

  // --- reliable emit (DNMRRTCClientEmit.cpp) ---
  // `payload` is sent only when it is an object; `peerNum` goes into the envelope.
  void emit_emitToSockerIO(const QJsonValue& payload, const QString& key, bool needAck, int peerNum);
  QJsonObject deviceInfo() const;
  bool emit_checkExitAndStoreEmitIsProcess(const QJsonObject& dict);
  void emit_getMessage(int from, int to);
  void emit_handleGetMsg(const QJsonObject& dict);
  void emit_handleHelloMsg(const QJsonObject& dict);
  void doResendMessage(int from, int to);
  // A payload on one line for the log, its "sdp" texts without ICE passwords.
  static QString payloadForLog(const QJsonValue& payload);
  // Test only: gets every payload (with its envelope) as the emit hands it to the socket, and
  // stands in for the socket where there is none. It must not call back into the engine at once.
  using EmitTap = std::function<void(DNMRRTCClient* client, const QString& key, const QJsonObject& payload)>;
  static void setEmitTapForTesting(EmitTap tap);

  // --- lifecycle (DNMRRTCClientLifecycle.cpp) ---
  void answerCall();
  void hangupCall();
  void endCallByType(int type);
  void setEnableStatusCheck(bool enable);
  void checkStatus();
  void streamingTick();
  void startRemoteRingingTimeoutCheck();
  void startSDPConnectingTimeoutCheck();
  void startStreamingLostTimer();
  void closeStreamingLostTimer();
  void startUserHangupTimer();
  void closeUserHangupTimer();
  void startSocketIOCheckTimer();
  void closeSocketIOCheckTimer();
  void closeBitRateCheckTimer();
  bool checkSwitchPeer();
  void switchPeer(int peerNum);
  bool isBadCallNeedShowRating() const;
  void sendChangeRoomCallTypeRequest(int callType);
  // The end status of the call record for an end type, direction and the state the end began in.
  // An outgoing call the ringing check ended counts as not answered by the callee (3), as the
  // service's own call-history message records it.
  static int callHistoryStatus(int endType, int callDirect, qint64 stateAtEnd, bool ringingTimedOut = false);
  // The call-quality record, once per engine.
  void savePhoneRecordToServer(qint64 callState);

  // --- public properties ---
  bool isCalleeJoinRoom = false;
  bool isCallerJoinRoom = false;
  bool isCalleeAcceptCall = false;
  QDateTime roomCloseTime;
  QDateTime startCallTime;
  int timeDuration = 0;
  bool recordSaved = false;
  QString roomID;
  QString callerName;
  QString uuid;
  QString token;  // never logged
  QString remoteUserId;
  QString signalDataKey;
  bool enableStatusCheck = false;
  qint64 callState = 0;
  std::function<void(qint64)> callStateUpdate;
  int callDirect = 0;
  int callType = 0;
  QPointer<QObject> delegateObject;  // keeps the delegate weak: set through setDelegate
  DNMRRTCClientDelegate* delegate() const;
  void setDelegate(DNMRRTCClientDelegate* delegate, QObject* delegateObject);
  QList<SignalICEServer> tempSignalIceServers;
  int currentSendEmitSN = 0;
  int currentReceiveEmitSN = 0;
  QHash<QString, QJsonObject> emitSendDicts;  // {"sendDict", "key"}
  QStringList emitSendSNArray;
  QHash<QString, int> emitAckDicts;
  std::mutex checkExistLock;
  socketio::SocketIOClient* socket = nullptr;

  // Read by tests and the call window.
  rtc::PeerConnectionPtr mainPeer() const { return peerConnection; }
  rtc::PeerConnectionPtr subPeer() const { return subPeerConnection; }
  qint64 mediaState() const { return sdpState; }
  int currentPeer() const { return currentPeerNum; }
  int offerSerialNumber() const { return currentOfferSerialNumber; }
  const ARDStatsBuilder& mainStats() const { return statsBuilder; }
  const ARDStatsBuilder& subStats() const { return subStatsBuilder; }

 private:
  // Peer-connection events (the engine observes both peers).
  void onNegotiationNeeded(rtc::PeerConnection* peer) override;
  void onIceCandidate(rtc::PeerConnection* peer, const rtc::IceCandidate& candidate) override;
  void onIceCandidatesRemoved(rtc::PeerConnection* peer, const QList<rtc::IceCandidate>& candidates) override;
  void onSignalingStateChanged(rtc::PeerConnection* peer, rtc::SignalingState state) override;
  void onIceGatheringStateChanged(rtc::PeerConnection* peer, rtc::IceGatheringState state) override;
  void onIceConnectionStateChanged(rtc::PeerConnection* peer, rtc::IceConnectionState state) override;
  void onStartReceiving(rtc::PeerConnection* peer, const rtc::RtpTransceiverPtr& transceiver) override;
  // The completions of created and set local descriptions (negotiation).
  void didCreateSessionDescription(const rtc::PeerConnectionPtr& peer,
                                   const std::optional<rtc::SessionDescription>& description,
                                   const std::optional<rtc::RtcError>& error);
  void didSetSessionDescription(const rtc::PeerConnectionPtr& peer, const std::optional<rtc::RtcError>& error);
  // 1 main, 2 sub, 0 neither.
  int peerNumberOf(const rtc::PeerConnection* peer) const;
  // The REST hang-up of this side of the room.
  void sendHangupRequest();
  // The hang-up a watchdog sends before it ends the call: on the socket while it is up, and
  // over REST, because the end lets the socket go at once and the server drops an event that
  // arrives together with the socket's leaving.
  void hangupBeforeWatchdogEnd();

  qint64 sdpState = 0;
  rtc::PeerConnectionPtr peerConnection;
  rtc::PeerConnectionPtr subPeerConnection;
  rtc::PeerConnectionFactoryPtr factory;
  QList<SignalICEServer> iceServers;
  QList<SignalICEServer> iceServers2;
  bool isCapturing_ = false;
  bool needResendAnswer = false;
  QList<rtc::IceCandidate> keepIceCandidateArray;
  QList<rtc::IceCandidate> subKeepIceCandidateArray;
  int currentOfferSerialNumber = 0;
  int currentPeerNum = 1;
  int currentPeerLostCount = 0;
  int peer1LostCount = 0;
  int peer2LostCount = 0;
  int rttOver300MsCount = 0;
  bool peer1Ok = false;
  bool peer2Ok = false;

  QString url;
  std::unique_ptr<socketio::SocketManager> manager;
  rtc::CameraVideoCapturerPtr capturer;
  rtc::VideoSourcePtr videoSource;
  rtc::MediaStreamTrackPtr audioTrack;  // shared by both peers' senders
  rtc::AudioSourcePtr audioSource;
  bool usingFrontCamera = true;
  bool videoEnable_ = false;
  bool speakerEnable_ = false;
  bool micEnable_ = true;
  bool callMicOpen_ = true;
  bool localMediaHeld_ = false;
  bool remoteVideoEnable_ = false;
  rtc::VideoTrackPtr localVideoTrack;
  int streaminglostSecCount = 0;
  // Consecutive silent streaming ticks, whatever the switches did: two dead paths that both
  // still read connected would otherwise be switched between for ever.
  int silentTicksSinceAudio = 0;
  QTimer* streamingCheckTimer = nullptr;
  bool userHanguped = false;
  bool remoteRingingTimedOut = false;  // the ringing check is ending the call
  QTimer* userHangupTimer = nullptr;
  int userHangupCount = 0;
  QTimer* bitRateCheckTimer = nullptr;
  QTimer* socketIOCheckTimer = nullptr;
  int socketIOLostCount = 0;
  ARDStatsBuilder statsBuilder;
  ARDStatsBuilder subStatsBuilder;
  int socketReconnectcount = 0;
  int audioOouputLevelZeroCount = 0;
  int switchPeerCount = 0;
  DNMRRTCClientDelegate* delegate_ = nullptr;
  // Guards the send buffer and counters of the emit (the object lock).
  std::recursive_mutex emitLock;
  QMetaObject::Connection willTerminateConnection;

  friend class DNMRRTCClientTestAccess;
};

}  // namespace calls
