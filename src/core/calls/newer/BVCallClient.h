#pragma once
// The newer generation's engine of one one-to-one call: one RTCPeerController, signalled only
// through the REST calls under "/signaling/v4" (invitation and acceptance retried, every local
// candidate pushed, the room polled once a second, every fifth tick while connected and
// healthy), a forward-only state and a 1 s state check with the waiting and audio-lost limits.
//
// Threads: the engine lives on the main thread, and everything that touches it runs there. REST
// completions arrive on the global queue and are carried to the main queue first; they, the
// retry pauses and the timers hold the engine weakly (QPointer) and do nothing once it is gone.
// The outputs may run inside the engine's own calls (a hang-up inside a poll reply): an owner lets
// the engine go with deleteLater, never from an output.
// Areas: construction, peer callbacks, state and teardown here (BVCallClient.cpp); signalling
// (BVCallClientSignaling.cpp); switches, ring tone, statistics text and start time
// (BVCallClientMedia.cpp).
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/calls/BVCallModels.h"
#include "core/calls/RTCPeerController.h"
#include "core/calls/newer/BVCallRingTone.h"

namespace calls {

enum class BVCallState : int { ringing = 0, connecting = 1, connected = 2, endTimeout = 3, end = 4 };
// None outside 0 to 4.
std::optional<BVCallState> bvCallStateFromRaw(int raw);

enum class BVCallPeer : int { none = 0, normal = 1, agora = 2 };

class BVCallClient : public QObject {
 public:
  BVCallClient(const std::optional<QString>& selfAccountName, const std::optional<QString>& jwt,
               const std::optional<QString>& remoteAccountName, bool isVideoMode, bool isOutgoingCall,
               const QList<TurnServerModel>& turnServers, const std::optional<rtc::SessionDescription>& callerSDP,
               const std::optional<BVCallRoomInfo>& roomInfo, const std::optional<BVCallAgoraInfo>& agoraRoomInfo);
  ~BVCallClient() override;

  // Durations; only tests shorten them.
  struct Timings {
    int checkMs = 1000;  // state check tick
    int pollMs = 1000;   // poll tick
    int waitingLimitTicks = 60;
    int streamingLostLimitTicks = 15;
    int streamingLostReportTicks = 3;
    int inviteRetryMs = 1000;
    int acceptRetryMs = 1000;
    int candidateRetryMs = 500;
    int ringStartDelayMs = 500;
  };
  static void setTimingsForTesting(const Timings& timings);
  static Timings timings();
  // The connection factory of the controllers made from now on (tests: test sources, or null for
  // a controller without connection); reset with std::nullopt.
  static void setPeerFactoryForTesting(std::optional<rtc::PeerConnectionFactoryPtr> factory);

  static constexpr int kMaxRetries = 10;
  static constexpr int kPollWrap = 3600;

  // Hang-up requests of every engine sent and not yet answered: the program waits for them
  // before it ends or restarts, so that the peer hears of the end.
  static int hangUpsInFlight();

  // --- Outputs ---
  std::function<void(const rtc::CameraVideoCapturerPtr&)> receiveLocalVideoCapturer;
  std::function<void(const rtc::VideoTrackPtr&)> receiveRemoteVideoTrack;
  std::function<void(const rtc::VideoTrackPtr&)> receiveLocalVideoTrack;
  std::function<void()> callDidHangup;
  std::function<void()> callStateChanged;
  std::function<void()> callTypeChangedToVideo;
  std::function<void(const QString&)> receiveCallStatsString;
  std::function<void(bool)> streamingLostUpdated;
  std::function<void(bool)> speakerEnabledChanged;
  std::function<void(bool)> micEnabledChanged;

  // --- Fields ---
  std::optional<BVCallRoomInfo> roomInfo;
  std::optional<QString> roomId;
  std::optional<QString> jwt;  // never logged
  std::optional<QString> selfAccountName;
  std::optional<QString> remoteAccountName;
  bool isOutgoingCall = false;
  bool selfAccept = false;
  bool selfHangup = false;  // set by the window; not read here
  bool skipHangupAPI = false;
  std::unique_ptr<RTCPeerController> peerController;
  BVCallPeer currentPeer = BVCallPeer::none;
  QList<TurnServerModel> turnServers;  // stays empty: the list goes to the controller
  std::unique_ptr<QTimer> pollingTimer;
  std::unique_ptr<QTimer> checkingTimer;
  qint64 lastCandidateId = 0;
  std::unique_ptr<BVCallRingTone> audioPlayer;
  std::optional<BVCallAgoraInfo> agoraRoomInfo;
  std::unique_ptr<AgoraPeerController> agoraPeerController;
  bool canUseAgora = true;
  qint64 waitingSec = 0;
  qint64 streamingLostSec = 0;
  qint64 pollingTimerSec = 0;
  bool pollingOccurError = false;
  std::optional<double> connectedTimeStamp;  // s since 1970; 0 once reported
  bool isRecordingStartTime = false;

  std::optional<QString> deviceID() const;
  std::optional<qint64> selfUid() const;
  int character() const { return isOutgoingCall ? 0 : 1; }

  BVCallState callState() const { return callState_; }
  // Forward only: a state not above the current one is ignored. Reaching `end` tears down.
  void setCallState(BVCallState state);

  // --- Media (BVCallClientMedia.cpp) ---
  bool isVideoMode() const { return isVideoMode_; }
  void setIsVideoMode(bool video);
  bool speakerEnable() const { return speakerEnable_; }
  void setSpeakerEnable(bool enable);
  bool micEnable() const { return micEnable_; }
  void setMicEnable(bool enable);
  void changeToVideoCall();
  void playOutgoingRingTone();
  void stopOutgoingRingTone();
  void adjustRingtoneVolume() {}
  QString getStatsString();
  void recordStartTimeToServer();

  // --- Peer and state ---
  void setupPeerControllerHandler();
  void setupAgoraPeerControllerHandler() {}
  void setupCheckingTimer();
  void checkPeerState();
  void checkPeerIsConnected();
  void checkSwitchPeer();

  // --- Signalling (BVCallClientSignaling.cpp) ---
  using ReplyCompletion = std::function<void(const api::ReplyData&, const std::optional<platform::Error>&)>;
  void bvCallInviteCall(const QString& callee, bool isVideoMode, const std::optional<QString>& sdp);
  void inviteCallWithRetry(const QString& accountName, const QString& token, const QString& callee,
                           const std::optional<QString>& SDP, const QString& uuid, const QString& callType,
                           bool hasAgora, bool hasLiveKit, int retryCount, int maxRetries, ReplyCompletion completion);
  void uploadCandidateWithRetry(const QStringList& candidates, int retryCount, int maxRetries);
  void setupPollingConnectionInfo();
  void pollingConnectionInfo();
  void getConnectionInfo();
  void answerCall();
  void answerCallWithRetry(int retryCount, int maxRetries, ReplyCompletion completion);
  // What an acceptance's reply does (also the window's answer action).
  void acceptanceDone(const api::ReplyData& reply, const std::optional<platform::Error>& error);

 private:
  void createPeerController(const QList<TurnServerModel>& servers, const std::optional<rtc::SessionDescription>& offer,
                            bool video);
  void switchPeer(BVCallPeer peer);
  void hangUpCall();
  void stopTimers();
  void inviteDone(const api::ReplyData& reply, const std::optional<platform::Error>& error);
  void inviteFailed(const std::optional<platform::Error>& error);
  // The service answered the invitation with a refusal `status` and no room.
  void inviteRefused(qint64 status);
  void pollDone(const api::ReplyData& reply, const std::optional<platform::Error>& error);
  // "BVCallClient " then each item followed by a blank, at debug level.
  static void printLog(std::initializer_list<QString> items);
  // A completion carried to this engine's thread, doing nothing once the engine is gone.
  api::DataCompletion onEngine(std::function<void(BVCallClient&, const api::ReplyData&, const api::HttpResponse&,
                                                  const std::optional<platform::Error>&)>
                                   step);
  // `step` after `ms` on this engine's thread, unless the engine is gone.
  void later(int ms, std::function<void(BVCallClient&)> step);

  BVCallState callState_ = BVCallState::ringing;
  // An acceptance asked for before the local answer existed: sent once the answer is made.
  std::optional<ReplyCompletion> pendingAcceptance_;
  bool isVideoMode_ = false;
  bool speakerEnable_ = false;
  bool micEnable_ = false;
};

}  // namespace calls
