/*
 * Runs the call window from construction to teardown and keeps what it shows in step with the
 * engine. A one-second timer, alive while the window is shown, posts a refresh to the main queue;
 * updateView() then reads the engine's state and picks the tool bar, backgrounds and status text.
 * The setters store a flag and pass the change on to the buttons, views or engine. The peer's
 * photo may arrive later and is matched by its key before it is shown.
 */
#include "ui/calls/BVCallViewController.h"

#include <QLabel>
#include <QShowEvent>

#include "core/calls/CallTexts.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/calls/BVCallWindowTexts.h"
#include "ui/calls/CallVideoView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

BVCallViewController::BVCallViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), bvCallViewModel_(std::make_unique<calls::BVCallViewModel>()) {
  setupUI();
  setupVideoViews();
  setupViewModelHandler();
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kMinimumWidth, kMinimumHeight);
  // Until this is set, setIsVideoMode() only stores its value, because the buttons it changes may
  // not exist yet.
  viewLoaded_ = true;
  // A hidden widget gets its resize event only when it is about to be shown, so the first layout
  // is asked for directly.
  layoutElements();
}

BVCallViewController::~BVCallViewController() {
  updateTimer_.reset();
  // The tracks feed this window's sinks from media threads: they stop before the views go.
  removeRemoteVideoTrack();
  if (localVideoTrack_ && cameraPreview_) localVideoTrack_->removeSink(cameraPreview_->videoSink());
  localVideoTrack_.reset();
  DLogDebug("%@", bvcallwindow::kDeinitLog);
}

bool BVCallViewController::stagingMode() const {
  return selfAccountName_ && LoginManager::isAccountInWhiteList(*selfAccountName_);
}

bool BVCallViewController::showsStatistics() const {
  // The shipped demo counts as the staging edition: a person trying it sees no addresses.
  return stagingMode() && qEnvironmentVariable(kStatisticsVariable) == QLatin1String("1");
}

void BVCallViewController::setupCallClient(const QList<calls::TurnServerModel>& turnServers,
                                           const std::optional<rtc::SessionDescription>& callerSDP,
                                           const std::optional<calls::BVCallRoomInfo>& roomInfo,
                                           const std::optional<calls::BVCallAgoraInfo>& agoraRoomInfo) {
  const auto empty = [](const std::optional<QString>& text) { return !text || text->isEmpty(); };
  // Without both account names and the token nothing is set up, and the caller is not told. The
  // creator has to set all three before this call.
  if (empty(selfAccountName_) || empty(jwt_) || empty(remoteAccountName_)) return;
  bvCallViewModel_->setupCallClient(selfAccountName_, jwt_, remoteAccountName_, isVideoMode_, isOutgoingCall_,
                                    turnServers, callerSDP, roomInfo, agoraRoomInfo);
}

// --- Observers ---

void BVCallViewController::setIsVideoMode(bool video) {
  isVideoMode_ = video;
  if (!viewLoaded_) return;
  const QString image = video ? bvcallwindow::kCameraVideo : bvcallwindow::kCameraPhone;
  QPointer<BVCallViewController> self(this);
  // The flag changes at once, the widgets only when the main queue gets to this block. The picture
  // was chosen at the call, while updateView() reads the flag as it is by then. The guarded
  // pointer covers a window deleted in between.
  platform::DispatchQueue::main()->async([self, image] {
    if (!self) return;
    self->setButtonImage(self->callingCameraButton_, image);
    self->setButtonImage(self->incomingCameraButton_, image);
    self->updateView();
  });
}

void BVCallViewController::setIsVideoModeCameraOff(bool off) {
  isVideoModeCameraOff_ = off;
  setButtonImage(callingCameraButton_, off ? bvcallwindow::kCameraVideoOff : bvcallwindow::kCameraVideo);
  if (cameraPreview_) cameraPreview_->setHidden(off);
  // The engine stops or resumes video, but isVideoMode_ stays as it is, so the window keeps its
  // video arrangement while the camera is off.
  if (calls::BVCallClient* engine = callClient()) engine->setIsVideoMode(!off);
}

void BVCallViewController::setIsMute(bool mute) {
  // Changes the flag and the picture only; nothing in this setter reaches the engine.
  isMute_ = mute;
  setButtonImage(callingMuteButton_, mute ? bvcallwindow::kMicMuted : bvcallwindow::kMic);
}

void BVCallViewController::setIsVideoModeRemoteIsSmall(bool small) {
  const bool changed = small != isVideoModeRemoteIsSmall_;
  // Takes the old value on every call, changed or not: after true is set twice, both fields are
  // true. The views are laid out again only on a real change.
  wasVideoModeRemoteIsSmall_ = isVideoModeRemoteIsSmall_;
  isVideoModeRemoteIsSmall_ = small;
  if (changed) layoutVideoViews();
}

// --- Appearing and the refresh ---

void BVCallViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Coming back from a minimized state is a spontaneous event; the timer is still running then, so
  // nothing needs starting again.
  if (event->spontaneous()) return;
  updateContactInfo();
  updateView();
  // hideEvent() drops the timer, so a later showing makes a new one. The duration is not reset and
  // goes on from where it stood.
  if (!updateTimer_) {
    updateTimer_ = std::make_unique<QTimer>();
    updateTimer_->setInterval(kUpdateIntervalMs);
    connect(updateTimer_.get(), &QTimer::timeout, this, &BVCallViewController::updateInfo);
    updateTimer_->start();
  }
}

void BVCallViewController::hideEvent(QHideEvent* event) {
  // A minimized window is still on show.
  if (!event->spontaneous()) {
    setIsVideoMode(false);
    updateTimer_.reset();
  }
  DNMRAlertBaseViewController::hideEvent(event);
}

void BVCallViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutElements();
}

void BVCallViewController::updateInfo() {
  if (!callClient()) return;
  QPointer<BVCallViewController> self(this);
  platform::DispatchQueue::main()->async([self] {
    // The block runs later than the tick, so both the window and the engine are looked up again.
    if (!self) return;
    calls::BVCallClient* engine = self->callClient();
    // Counts ticks spent connected, one per second, so ringing and connecting add nothing to the
    // duration shown.
    if (engine && engine->callState() == calls::BVCallState::connected) ++self->timeDuration_;
    self->updateView();
  });
}

void BVCallViewController::updateView() {
  calls::BVCallClient* engine = callClient();
  if (!engine) return;
  const calls::BVCallState state = engine->callState();
  const bool ringing = state == calls::BVCallState::ringing;
  // Only an incoming call that still rings gets the answer and decline bar; every other state,
  // ended ones included, shows the calling bar.
  const bool incomingRinging = !isOutgoingCall_ && ringing;
  callingToolBarView_->setHidden(incomingRinging);
  incomingToolBarView_->setHidden(!incomingRinging);

  const auto showPeer = [this] {
    contactAvatarImageView_->show();
    contactDisplayNameLabel_->show();
    callStateLabel_->show();
  };
  if (isVideoMode_) {
    if (ringing) {
      voiceCallBackgroundView_->hide();
      videoCallBackgroundView_->show();
      showPeer();
    } else if (state == calls::BVCallState::connected) {
      videoCallSmallView_->show();
      videoCallBackgroundView_->show();
      voiceCallBackgroundView_->hide();
    } else {
      // Connecting and the ended states leave the backgrounds alone, so a video call that was
      // ringing keeps the video background while it connects.
      showPeer();
    }
  } else {
    // A call that was voice from the start may never pass through setIsVideoMode(), so the picture
    // is also set here, at each refresh.
    if (state == calls::BVCallState::connected) setButtonImage(callingCameraButton_, bvcallwindow::kCameraPhone);
    showPeer();
  }
  updateCallStateLabel();
  layoutElements();
}

void BVCallViewController::updateCallStateLabel() {
  calls::BVCallClient* engine = callClient();
  if (!engine) return;
  switch (engine->callState()) {
    case calls::BVCallState::ringing:
      if (isOutgoingCall_) {
        callStateLabel_->setText(foundation::localized(calls::texts::kStatusRinging));
      } else {
        callStateLabel_->setText(
            foundation::localized(isVideoMode_ ? calls::texts::kStatusVideoIncoming : calls::texts::kStatusIncoming));
      }
      return;
    case calls::BVCallState::connecting:
      callStateLabel_->setText(foundation::localized(calls::texts::kStatusEncrypt));
      return;
    case calls::BVCallState::connected:
      callStateLabel_->setText(StyleUtil::getTimeStringByDuration(timeDuration_));
      return;
    case calls::BVCallState::endTimeout:
    case calls::BVCallState::end:
      // The text stays as it was, so a finished call still shows its last duration.
      return;
  }
}

// --- The peer ---

void BVCallViewController::updateContactInfo() {
  if (!currentUser_) {
    contactDisplayNameLabel_->setText(foundation::localized(bvcallwindow::kUnknownName));
    return;
  }
  const Contact& contact = *currentUser_;
  // Forgets any photo still on its way, so that a late answer for an earlier contact fails the key
  // check in photoLoaded().
  pendingPhotoKey_.clear();
  const QImage avatar = contact.avatarImage();
  if (!avatar.isNull()) {
    showCircularImage(contactAvatarImageView_, avatar);
    contactAvatarNameLabel_->hide();
  } else {
    showCircularColor(contactAvatarImageView_, StyleUtil::getAvatarBGColorByAccountName(contact.accountName));
    // The letter every other window shows for the account.
    contactAvatarNameLabel_->setText(foundation::personInitials(currentUser_->searchKey()));
    // A key of "0" counts as no photo, like an empty one, and the initial is shown straight away.
    if (!contact.photoKey.isEmpty() && contact.photoKey != QStringLiteral("0")) {
      // While the photo loads only the coloured circle shows; photoLoaded() brings the initial
      // back if no picture comes.
      contactAvatarNameLabel_->hide();
      pendingPhotoKey_ = contact.photoKey;
      // The photo is read and decoded off the GUI thread; a window gone meanwhile takes nothing.
      QPointer<BVCallViewController> self(this);
      const QString key = contact.photoKey;
      filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(key, [self, key](const QImage& image) {
        // The window is touched only on the main queue, whichever thread the loader answers on;
        // self is checked there, just before use.
        platform::DispatchQueue::main()->async([self, key, image] {
          if (self) self->photoLoaded(key, image);
        });
      });
    } else {
      contactAvatarNameLabel_->show();
    }
  }
  // The first name that is not empty wins: the edited one, then the display name, then the account
  // name.
  const QString name = !contact.editDisplayName.isEmpty() ? contact.editDisplayName
                       : !contact.displayName.isEmpty()   ? contact.displayName
                                                          : contact.accountName;
  contactDisplayNameLabel_->setText(name);
  layoutElements();
}

void BVCallViewController::photoLoaded(const QString& photoKey, const QImage& image) {
  // If the contact changes from one with key A to one with key B while A loads, A's picture
  // arrives here, does not match B and is dropped.
  if (photoKey != pendingPhotoKey_) return;
  pendingPhotoKey_.clear();
  if (image.isNull()) {
    // No picture to be had for the key: the initial stands in, not an empty circle.
    contactAvatarNameLabel_->show();
    return;
  }
  showCircularImage(contactAvatarImageView_, image);
}
