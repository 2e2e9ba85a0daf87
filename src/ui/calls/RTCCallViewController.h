#pragma once
// The older call window's controller: the engine's delegate, the ring while the call is set up
// and the sound at its end, the one-second duration clock (which also counts the engine's call
// duration for the call record), and the buttons' actions. It owns its engine from
// setupRTCClient on and lets it go once the engine reports the call closed.
#include <QObject>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <memory>

#include "core/calls/older/DNMRRTCClient.h"
#include "ui/calls/RTCCallView.h"
#include "ui/calls/ReturnCallScreenView.h"

class Contact;

// The call manager's side.
class RTCCallViewControllerDelegate {
 public:
  virtual ~RTCCallViewControllerDelegate() = default;
  virtual void onHandUp() = 0;
  virtual void onAnswer() = 0;
  // Hang-up pressed before the engine came: the window goes and the call is given up.
  virtual void onHandUpWithoutEngine() = 0;
};

class RTCCallViewController : public QObject,
                              public RTCCallViewDelegate,
                              public calls::DNMRRTCClientDelegate,
                              public ReturnCallScreenViewDelegate {
  Q_OBJECT

 public:
  // The ring's pause before each sound.
  static constexpr int kRingPauseMs = 2000;
  static constexpr int kClockMs = 1000;

  RTCCallViewController();
  ~RTCCallViewController() override;

  RTCCallView* mainView() const { return mainView_; }
  void setDelegate(RTCCallViewControllerDelegate* delegate) { delegate_ = delegate; }
  void setCurrentUser(const std::shared_ptr<Contact>& contact);
  void setupRTCClient(calls::DNMRRTCClient* client);
  calls::DNMRRTCClient* webrtcClient() const { return webrtcClient_; }
  // The engine's call-state callback (it may call from any thread).
  void callStateUpdated(qint64 state);
  // The window closes while its engine still runs: the call is hung up, and the engine goes
  // once it has ended.
  void releaseEngine();

  // Read by tests.
  bool isRingPending() const { return clickClack_.isActive(); }
  bool ringStopped() const { return streamRunning_; }
  bool ringPlayerExists() const { return voicePlayer_ != nullptr; }
  int ringPlays() const { return ringPlays_; }
  bool clockRunning() const { return updateTimer_.isActive(); }

  // RTCCallViewDelegate
  void onMuteButton() override;
  void onSpeakerButton() override;
  void onCameraButton() override;
  void onHandUpButton() override;
  void onAnswerButton() override;

  // ReturnCallScreenViewDelegate: the window is already in front; nothing to lead back to.
  void returnViewTap(QObject*) override {}

  // DNMRRTCClientDelegate
  void appClientDidReceiveLocalVideoTrack(calls::DNMRRTCClient* client, const rtc::VideoTrackPtr& track) override;
  void appClientDidReceiveRemoteVideoTrack(calls::DNMRRTCClient* client, const rtc::VideoTrackPtr& track) override;
  void appClientDidCreateLocalCapturer(calls::DNMRRTCClient* client,
                                       const rtc::CameraVideoCapturerPtr& capturer) override;
  void appClientDidReceiveOfferWithUserName(calls::DNMRRTCClient* client, const QString& userName) override;
  void appClientDidGetStatsString(calls::DNMRRTCClient* client, const QString& stats) override;
  bool answersStatsString() const override { return false; }
  void appClientDidChangeConnectionState(calls::DNMRRTCClient* client, rtc::IceConnectionState state) override;
  void appClientDidStreamRuningCheckState(calls::DNMRRTCClient* client, bool streamingLost) override;
  void appClientDidClose(calls::DNMRRTCClient* client, bool isTimeOut) override;
  void appClientDidCallerJoinRoom(calls::DNMRRTCClient* client) override;
  void appClientCallTypeCahngeFromRemote(calls::DNMRRTCClient* client) override;

 private:
  void applyCallState(qint64 state);
  void startCallStreaming();
  void labelUpdate();
  void playRingBack();
  void ringTimerFired();
  void stopVoicePlayer();
  void detachTracks();
  void showStatusKey(const QString& key);

  RTCCallView* mainView_ = nullptr;  // owned by the window once shown there
  QPointer<RTCCallView> viewGuard_;
  RTCCallViewControllerDelegate* delegate_ = nullptr;
  QPointer<calls::DNMRRTCClient> webrtcClient_;
  std::shared_ptr<Contact> currentUser_;
  rtc::VideoTrackPtr localVideoTrack_;
  rtc::VideoTrackPtr remoteVideoTrack_;
  QTimer updateTimer_;
  bool startCall_ = false;
  QSoundEffect* voicePlayer_ = nullptr;
  QTimer clickClack_;
  bool streamRunning_ = false;
  int ringPlays_ = 0;
  bool ended_ = false;
};
