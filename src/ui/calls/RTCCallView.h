#pragma once
// The content of the older call window: the remote video filling the middle, the local video
// small in the top-left corner, the other party's name and photo, one status line, and a bar of
// picture buttons (answer, camera, mute, hang-up). The view flips its own camera and mute
// looks; what the buttons do is its delegate's (the call window's controller).
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "ui/calls/CallVideoView.h"

class Contact;

class RTCCallViewDelegate {
 public:
  virtual ~RTCCallViewDelegate() = default;
  virtual void onMuteButton() = 0;
  virtual void onSpeakerButton() = 0;
  virtual void onCameraButton() = 0;
  virtual void onHandUpButton() = 0;
  virtual void onAnswerButton() = 0;
};

class RTCCallView : public QWidget {
  Q_OBJECT

 public:
  enum ButtonTag { kAnswer = 1, kCamera = 2, kMute = 3, kHandUp = 4 };
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 500;

  explicit RTCCallView(QWidget* parent = nullptr);
  ~RTCCallView() override;

  void setDelegate(RTCCallViewDelegate* delegate) { delegate_ = delegate; }
  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

  void setAnswerButtonHidden(bool hidden);
  bool answerButtonHidden() const { return answerButtonHidden_; }
  void setMenuViewHidden(bool hidden);
  bool menuViewHidden() const { return menuViewHidden_; }
  // A video call shows only the video and the buttons.
  void checkAndHideMenu() { setMenuViewHidden(callType_ == 1); }
  void setIsMute(bool mute);
  bool isMute() const { return isMute_; }
  void setCallType(int callType);
  int callType() const { return callType_; }
  void setCurrentUser(const std::shared_ptr<Contact>& contact);
  void setStatusText(const QString& text);
  QString statusText() const;
  QString nameText() const;

  CallVideoView* localVideoView() const { return localVideoView_; }
  CallVideoView* remoteVideoView() const { return remoteVideoView_; }
  QSize remoteVideoSize() const { return remoteVideoSize_; }
  QPushButton* button(ButtonTag tag) const;
  // The name of the picture a button shows now (pointer-over variant included).
  QString buttonImageName(ButtonTag tag) const;
  QWidget* menuView() const { return menuView_; }
  QWidget* buttonsView() const { return buttonsView_; }

 Q_SIGNALS:
  void aboutToAppear();
  void aboutToDisappear();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupViews();
  void setupMenuView();
  void setupButtonsView();
  QPushButton* createButtonWithImage(const QString& image, int tag);
  QLabel* createTextField(int fontSize);
  void updateVideoViewLayout();
  void remoteVideoSizeChanged(const QSize& size);
  void showButtonImage(ButtonTag tag, bool hovered);
  QString plainImageName(ButtonTag tag) const;
  void displayLogMessage(const QString& text) const;

  RTCCallViewDelegate* delegate_ = nullptr;
  QSize localVideoSize_{128, 96};
  QSize remoteVideoSize_{270, 500};
  QLabel* bgView_ = nullptr;
  QWidget* menuView_ = nullptr;
  QWidget* buttonsView_ = nullptr;
  QPushButton* muteButton_ = nullptr;
  QPushButton* cameraButton_ = nullptr;
  QPushButton* handUpButton_ = nullptr;
  QPushButton* answerButton_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* loadingView_ = nullptr;
  QLabel* avatarImageView_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  CallVideoView* localVideoView_ = nullptr;
  CallVideoView* remoteVideoView_ = nullptr;
  std::shared_ptr<Contact> currentUser_;
  bool isMute_ = false;
  bool menuViewHidden_ = false;
  bool answerButtonHidden_ = false;
  int callType_ = 1;
  int hovered_ = 0;
};
