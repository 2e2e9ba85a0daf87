#pragma once
// The content of the newer call window: the peer's photo or initial, name and call state or
// duration on the voice background, the remote video large and the local camera small (a click
// on the small one swaps them), the tool bar of an outgoing or accepted call (camera, mute, hang
// up) or of a ringing incoming one (answer, camera, decline), the unstable-connection tip, the
// statistics text (staging edition, on a developer's request) and the banner of another caller. It owns its view model,
// which owns the engine; every engine event reaches the window through the view model.
//
// Areas: elements, observers, refresh and contact here (BVCallViewController.cpp); the element
// styling and geometry (BVCallViewControllerLayout.cpp); bindings, actions, the camera question,
// the banner and the video placement (BVCallViewControllerActions.cpp). Main thread only.
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/calls/newer/BVCallView.h"
#include "core/calls/newer/BVCallViewModel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class CallVideoView;
class CursorButton;
class Contact;
class QLabel;

class BVCallViewController : public DNMRAlertBaseViewController, public calls::BVCallView {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 800;
  static constexpr int kMinimumHeight = 600;
  static constexpr int kUpdateIntervalMs = 1000;

  explicit BVCallViewController(QWidget* parent = nullptr);
  ~BVCallViewController() override;
  QSize sizeHint() const override { return QSize(kMinimumWidth, kMinimumHeight); }

  // --- Parameters the creator sets before the window is shown ---
  std::optional<QString> selfAccountName() const override { return selfAccountName_; }
  void setSelfAccountName(const std::optional<QString>& name) { selfAccountName_ = name; }
  void setJwt(const std::optional<QString>& jwt) { jwt_ = jwt; }
  const std::optional<QString>& remoteAccountName() const { return remoteAccountName_; }
  void setRemoteAccountName(const std::optional<QString>& name) { remoteAccountName_ = name; }
  const std::shared_ptr<Contact>& currentUser() const { return currentUser_; }
  void setCurrentUser(const std::shared_ptr<Contact>& contact) { currentUser_ = contact; }
  bool isOutgoingCall() const { return isOutgoingCall_; }
  void setIsOutgoingCall(bool outgoing) { isOutgoingCall_ = outgoing; }
  // Called when the view closes (closeView).
  std::function<void()> callDidDismiss;

  // --- calls::BVCallView ---
  calls::BVCallViewModel& bvCallViewModel() override { return *bvCallViewModel_; }
  void setupCallClient(const QList<calls::TurnServerModel>& turnServers,
                       const std::optional<rtc::SessionDescription>& callerSDP,
                       const std::optional<calls::BVCallRoomInfo>& roomInfo,
                       const std::optional<calls::BVCallAgoraInfo>& agoraRoomInfo) override;
  void showAnotherCallToastViewWithContact(const std::shared_ptr<Contact>& contact) override;
  void closeView() override;

  // The view model's engine, or null.
  calls::BVCallClient* callClient() const { return bvCallViewModel_->callClient(); }
  // The staging edition, for a signed-in account.
  bool stagingMode() const;
  // The statistics panel shows both sides' network addresses: only in the staging edition, and
  // only when a developer asks for it with the environment variable below set to 1.
  static constexpr char kStatisticsVariable[] = "DNMR_CALL_STATISTICS";
  bool showsStatistics() const;

  // --- Observed fields ---
  bool isVideoMode() const { return isVideoMode_; }
  void setIsVideoMode(bool video);
  bool isVideoModeCameraOff() const { return isVideoModeCameraOff_; }
  void setIsVideoModeCameraOff(bool off);
  bool isMute() const { return isMute_; }
  void setIsMute(bool mute);
  bool isVideoModeRemoteIsSmall() const { return isVideoModeRemoteIsSmall_; }
  void setIsVideoModeRemoteIsSmall(bool small);
  qint64 timeDuration() const { return timeDuration_; }

  // --- Operations ---
  void setupViewModelHandler();
  void updateInfo();
  void updateView();
  void updateCallStateLabel();
  void updateContactInfo();
  void onMuteButton();
  void onCameraButton();
  void onAnswerButton();
  void onHangUpButton();
  void onAnotherCallToastCloseButton();
  void onVideoCallSmallView();
  // Two buttons; the completion takes the pressed button's index (0 first, 1 second).
  void showConfirmWithAlertStr(const QString& message, const QString& btn0, const QString& btn1,
                               std::function<void(qint32 index)> completion);

  // --- Elements (read by tests) ---
  QWidget* videoCallBackgroundView() const { return videoCallBackgroundView_; }
  QWidget* videoCallMainView() const { return videoCallMainView_; }
  QWidget* videoCallSmallView() const { return videoCallSmallView_; }
  QWidget* voiceCallBackgroundView() const { return voiceCallBackgroundView_; }
  QLabel* voiceCallBackgroundImageView() const { return voiceCallBackgroundImageView_; }
  QWidget* contactAvatarView() const { return contactAvatarView_; }
  QLabel* contactAvatarImageView() const { return contactAvatarImageView_; }
  QLabel* contactAvatarNameLabel() const { return contactAvatarNameLabel_; }
  QLabel* contactDisplayNameLabel() const { return contactDisplayNameLabel_; }
  QLabel* callStateLabel() const { return callStateLabel_; }
  QWidget* callingToolBarView() const { return callingToolBarView_; }
  CursorButton* callingCameraButton() const { return callingCameraButton_; }
  CursorButton* callingHangUpButton() const { return callingHangUpButton_; }
  CursorButton* callingMuteButton() const { return callingMuteButton_; }
  QWidget* incomingToolBarView() const { return incomingToolBarView_; }
  CursorButton* incomingAnswerButton() const { return incomingAnswerButton_; }
  CursorButton* incomingCameraButton() const { return incomingCameraButton_; }
  CursorButton* incomingHangUpButton() const { return incomingHangUpButton_; }
  QWidget* anotherCallToastView() const { return anotherCallToastView_; }
  QLabel* anotherCallToastAvatarImageView() const { return anotherCallToastAvatarImageView_; }
  QLabel* anotherCallToastLabel() const { return anotherCallToastLabel_; }
  CursorButton* anotherCallToastCloseButton() const { return anotherCallToastCloseButton_; }
  QWidget* detailsView() const { return detailsView_; }
  QLabel* detailsLabel() const { return detailsLabel_; }
  QLabel* tipLabel() const { return tipLabel_; }
  CallVideoView* rtcRemoteVideoView() const { return rtcRemoteVideoView_; }
  CallVideoView* cameraPreview() const { return cameraPreview_; }
  const rtc::VideoTrackPtr& remoteVideoTrack() const { return remoteVideoTrack_; }
  const rtc::VideoTrackPtr& localVideoTrack() const { return localVideoTrack_; }
  QTimer* updateTimer() const { return updateTimer_.get(); }
  QSize remoteVideoSize() const { return remoteVideoSize_; }
  // The image name a button shows now.
  static QString imageNameOf(const CursorButton* button);
  // The photo key whose picture the photo view waits for (empty when none).
  QString pendingPhotoKey() const { return pendingPhotoKey_; }

 Q_SIGNALS:
  // closeView asks for the window to go; the window's host closes it (without a host the view
  // closes its own top-level window).
  void windowCloseRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // BVCallViewControllerLayout.cpp
  void setupUI();
  void setupVideoViews();
  void layoutElements();
  void layoutToolBar(QWidget* bar, const QList<CursorButton*>& buttons);
  void layoutVideoViews();
  void setButtonImage(CursorButton* button, const QString& name);
  void setButtonTitleKey(CursorButton* button, const QString& key);
  void showCircularImage(QLabel* view, const QImage& image);
  void showCircularColor(QLabel* view, const QColor& color);
  CursorButton* makeToolButton(QWidget* bar);

  // BVCallViewControllerActions.cpp
  void removeRemoteVideoTrack();
  void attachRemoteVideoTrack(const rtc::VideoTrackPtr& track);
  void attachLocalVideoTrack(const rtc::VideoTrackPtr& track);
  void askToTurnOnCamera();
  void refreshAnotherCallToast();
  void showAnotherCallToast(const std::shared_ptr<Contact>& contact);
  void closeWindow();

  void photoLoaded(const QString& photoKey, const QImage& image);

  // Parameters
  std::optional<QString> selfAccountName_;
  std::optional<QString> remoteAccountName_;
  std::optional<QString> jwt_;
  std::shared_ptr<Contact> currentUser_;
  bool isOutgoingCall_ = false;

  // Elements
  QWidget* videoCallBackgroundView_ = nullptr;
  QWidget* videoCallMainView_ = nullptr;
  QWidget* videoCallSmallView_ = nullptr;
  QWidget* voiceCallBackgroundView_ = nullptr;
  QLabel* voiceCallBackgroundImageView_ = nullptr;
  QWidget* contactAvatarView_ = nullptr;
  QLabel* contactAvatarImageView_ = nullptr;
  QLabel* contactAvatarNameLabel_ = nullptr;
  QLabel* contactDisplayNameLabel_ = nullptr;
  QLabel* callStateLabel_ = nullptr;
  QWidget* callingToolBarView_ = nullptr;
  CursorButton* callingCameraButton_ = nullptr;
  CursorButton* callingHangUpButton_ = nullptr;
  CursorButton* callingMuteButton_ = nullptr;
  QWidget* incomingToolBarView_ = nullptr;
  CursorButton* incomingAnswerButton_ = nullptr;
  CursorButton* incomingCameraButton_ = nullptr;
  CursorButton* incomingHangUpButton_ = nullptr;
  QWidget* anotherCallToastView_ = nullptr;
  QLabel* anotherCallToastAvatarImageView_ = nullptr;
  QLabel* anotherCallToastLabel_ = nullptr;
  CursorButton* anotherCallToastCloseButton_ = nullptr;
  QWidget* detailsView_ = nullptr;
  QLabel* detailsLabel_ = nullptr;
  QLabel* tipLabel_ = nullptr;

  // Video
  CallVideoView* rtcRemoteVideoView_ = nullptr;
  CallVideoView* cameraPreview_ = nullptr;
  rtc::VideoTrackPtr remoteVideoTrack_;
  rtc::VideoTrackPtr localVideoTrack_;
  QSize remoteVideoSize_;

  // State
  std::unique_ptr<QTimer> updateTimer_;
  qint64 timeDuration_ = 0;
  std::unique_ptr<calls::BVCallViewModel> bvCallViewModel_;
  bool viewLoaded_ = false;
  bool isVideoMode_ = false;
  bool isVideoModeCameraOff_ = false;
  bool isMute_ = false;
  bool wasVideoModeRemoteIsSmall_ = false;
  bool isVideoModeRemoteIsSmall_ = false;
  QString pendingPhotoKey_;
  bool dismissed_ = false;
};
