// The newer call window's reactions to its view model, its buttons, the camera question, the
// another-call banner and the swap of the two pictures.
#include <QLabel>
#include <QMetaMethod>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/calls/BVCallWindowTexts.h"
#include "ui/calls/CallVideoView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/PopupAlertViewController.h"

namespace {

// Runs `step` on a later turn of the main queue while the window lives.
void onMain(const QPointer<BVCallViewController>& self, std::function<void(BVCallViewController&)> step) {
  // The window pointer is tested when the step runs, not when it is queued, so a window destroyed
  // in between simply drops its step.
  platform::DispatchQueue::main()->async([self, step = std::move(step)] {
    if (self) step(*self);
  });
}

}  // namespace

// Every handler stored in the model captures a QPointer, not the bare window, because the model
// may call one after the window has gone. Handlers that pass through onMain leave the check to it;
// the ones that touch the window directly test the pointer themselves.
void BVCallViewController::setupViewModelHandler() {
  calls::BVCallViewModel& model = *bvCallViewModel_;
  QPointer<BVCallViewController> self(this);
  model.receiveRemoteVideoTrack = [self](const rtc::VideoTrackPtr& track) {
    onMain(self, [track](BVCallViewController& w) { w.attachRemoteVideoTrack(track); });
  };
  model.receiveLocalVideoTrack = [self](const rtc::VideoTrackPtr& track) {
    onMain(self, [track](BVCallViewController& w) { w.attachLocalVideoTrack(track); });
  };
  // The call client is released before the view is closed. closeView queues its own turn, so the
  // window is still there when this step ends.
  model.callDidHangup = [self] {
    onMain(self, [](BVCallViewController& w) {
      w.bvCallViewModel_->releaseCallClient();
      w.closeView();
    });
  };
  // The mute button can be used before the call connects. Once the state is connected, the
  // window's mute choice is handed to the engine again, so a caller who muted while it rang starts
  // muted.
  model.callStateChanged = [self] {
    onMain(self, [](BVCallViewController& w) {
      w.updateView();
      calls::BVCallClient* engine = w.callClient();
      if (engine && engine->callState() == calls::BVCallState::connected) engine->setMicEnable(!w.isMute_);
    });
  };
  model.callTypeChangedToVideo = [self] { onMain(self, [](BVCallViewController& w) { w.askToTurnOnCamera(); }); };
  // The text decides whether the panel is shown: an empty one hides it. The layout is run again
  // because the panel's height follows the text.
  model.receiveCallStatsString = [self](const QString& text) {
    if (self && self->showsStatistics()) {
      self->detailsLabel_->setText(text);
      self->detailsView_->setHidden(text.isEmpty());
      self->layoutElements();
    }
  };
  // An empty string clears the tip once the stream is back. The new layout is needed because the
  // tip is placed by its measured height.
  model.streamingLostUpdated = [self](bool lost) {
    if (!self) return;
    self->tipLabel_->setText(lost ? foundation::localized(bvcallwindow::kUnstableConnection) : QString());
    self->layoutElements();
  };
  model.hasAnotherCallChanged = [self] {
    if (self) self->refreshAnotherCallToast();
  };
  // The model reports a microphone state already in force, so only the flag and the icon follow;
  // the engine is not called from here.
  model.micEnabledChanged = [self](bool enabled) {
    onMain(self, [enabled](BVCallViewController& w) {
      w.isMute_ = !enabled;
      w.setButtonImage(w.callingMuteButton_, enabled ? bvcallwindow::kMic : bvcallwindow::kMicMuted);
    });
  };
}

// --- Video ---

void BVCallViewController::removeRemoteVideoTrack() {
  // Without a track there is nothing to detach, so calling this twice does no harm.
  if (!remoteVideoTrack_) return;
  if (rtcRemoteVideoView_) {
    // The sink comes off before the picture is cleared; in the other order a frame arriving in
    // between could bring the old picture back.
    remoteVideoTrack_->removeSink(rtcRemoteVideoView_->videoSink());
    rtcRemoteVideoView_->clearFrame();
  }
  remoteVideoTrack_.reset();
}

void BVCallViewController::attachRemoteVideoTrack(const rtc::VideoTrackPtr& track) {
  // The old track is detached first, even when the same one is passed again, so the view's sink is
  // not added to it twice. A null track therefore just clears the remote picture.
  removeRemoteVideoTrack();
  remoteVideoTrack_ = track;
  if (track && rtcRemoteVideoView_) track->addSink(rtcRemoteVideoView_->videoSink());
  // The engine has its own camera track by the time the remote one comes; a preview not yet
  // told about it shows it now.
  if (!localVideoTrack_) {
    calls::BVCallClient* engine = callClient();
    if (engine && engine->peerController && engine->peerController->localVideoTrack)
      attachLocalVideoTrack(engine->peerController->localVideoTrack);
  }
}

void BVCallViewController::attachLocalVideoTrack(const rtc::VideoTrackPtr& track) {
  // The same track again changes nothing, which keeps the preview from being added to it as a sink
  // a second time. A null track detaches the current one.
  if (localVideoTrack_ == track) return;
  if (localVideoTrack_ && cameraPreview_) {
    localVideoTrack_->removeSink(cameraPreview_->videoSink());
    cameraPreview_->clearFrame();
  }
  localVideoTrack_ = track;
  if (track && cameraPreview_) track->addSink(cameraPreview_->videoSink());
}

void BVCallViewController::onVideoCallSmallView() {
  setIsVideoModeRemoteIsSmall(!isVideoModeRemoteIsSmall_);
}

// --- Buttons ---

void BVCallViewController::onMuteButton() {
  // The engine gets the opposite of the flag as it stands after the setter, since its switch means
  // enabled, not muted.
  setIsMute(!isMute_);
  if (calls::BVCallClient* engine = callClient()) engine->setMicEnable(!isMute_);
}

void BVCallViewController::onCameraButton() {
  // In a video call the button only turns the camera on or off. In a voice call it makes the call
  // a video call, in the window first and then in the engine.
  if (isVideoMode_) {
    setIsVideoModeCameraOff(!isVideoModeCameraOff_);
    return;
  }
  setIsVideoMode(true);
  if (calls::BVCallClient* engine = callClient()) {
    engine->changeToVideoCall();
    engine->setIsVideoMode(true);
  }
}

void BVCallViewController::onAnswerButton() {
  if (calls::BVCallClient* engine = callClient()) engine->answerCall();
}

void BVCallViewController::onHangUpButton() {
  if (calls::BVCallClient* engine = callClient()) {
    // Set before the state becomes end, so that whatever reacts to the state change already finds
    // it set.
    engine->selfHangup = true;
    engine->setCallState(calls::BVCallState::end);
  }
  // Runs without an engine too, so the button still closes a window whose call client is gone.
  closeView();
}

void BVCallViewController::closeView() {
  // Closing waits for a later turn, so the button handler or model callback that asked for it can
  // return first.
  onMain(this, [](BVCallViewController& w) {
    // A hang-up closes the view and so does the engine's report of it: the creator hears once.
    if (w.dismissed_) return;
    // The flag is set before the creator is told, so a second queued closing stops at the check
    // above. The creator's callback must leave the window alive, because closeWindow is called on
    // it next.
    w.dismissed_ = true;
    if (w.callDidDismiss) w.callDidDismiss();
    w.closeWindow();
  });
}

void BVCallViewController::closeWindow() {
  // A connected listener takes over the closing and nothing else happens here. Without one, the
  // top-level window that holds this view is closed.
  if (isSignalConnected(QMetaMethod::fromSignal(&BVCallViewController::windowCloseRequested))) {
    Q_EMIT windowCloseRequested();
    return;
  }
  if (QWidget* top = window(); top && top != this) top->close();
}

// --- The camera question ---

void BVCallViewController::askToTurnOnCamera() {
  if (isVideoMode_) return;
  // Video mode is set before the question is asked, so another report during the question ends at
  // the check above.
  setIsVideoMode(true);
  QPointer<BVCallViewController> self(this);
  showConfirmWithAlertStr(foundation::localized(bvcallwindow::kTurnOnCameraQuestion),
                          foundation::localized(bvcallwindow::kTurnOn), foundation::localized(bvcallwindow::kClose),
                          [self](qint32 index) {
                            if (!self) return;
                            // Index 0 is the first button, which turns the camera on, and 1 is the
                            // second, which keeps it off. Any other index leaves the camera
                            // setting alone.
                            if (index == 1) {
                              self->setIsVideoModeCameraOff(true);
                            } else if (index == 0) {
                              self->setIsVideoModeCameraOff(false);
                              if (calls::BVCallClient* engine = self->callClient()) engine->setIsVideoMode(true);
                            }
                          });
}

void BVCallViewController::showConfirmWithAlertStr(const QString& message, const QString& btn0, const QString& btn1,
                                                   std::function<void(qint32 index)> completion) {
  // Adapts a callback that wants only the index to one that also receives the alert controller.
  // The completion may be empty.
  showConfirm(message, btn0, btn1, [completion = std::move(completion)](PopupAlertViewController*, qint32 index) {
    if (completion) completion(index);
  });
}

// --- Another caller ---

void BVCallViewController::showAnotherCallToastViewWithContact(const std::shared_ptr<Contact>& contact) {
  onMain(this, [contact](BVCallViewController& w) { w.showAnotherCallToast(contact); });
}

void BVCallViewController::showAnotherCallToast(const std::shared_ptr<Contact>& contact) {
  // A missing contact leaves the banner as it was.
  if (!contact) return;
  anotherCallToastView_->show();
  // A contact without a display name is shown by account name.
  const QString name = contact->displayName.isEmpty() ? contact->accountName : contact->displayName;
  anotherCallToastLabel_->setText(
      foundation::shownFormat(foundation::localized(bvcallwindow::kAnotherCallFormat), name));
  const QImage avatar = contact->avatarImage();
  if (!avatar.isNull()) {
    showCircularImage(anotherCallToastAvatarImageView_, avatar);
  } else {
    showCircularColor(anotherCallToastAvatarImageView_, StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
  }
  layoutElements();
}

void BVCallViewController::refreshAnotherCallToast() {
  if (bvCallViewModel_->checkAnotherCallRoomIds.isEmpty()) {
    onMain(this, [](BVCallViewController& w) { w.anotherCallToastView_->hide(); });
    return;
  }
  const QString roomId = bvCallViewModel_->checkAnotherCallRoomIds.first();
  // The caller is the part of the room id before the first hyphen: "anna-ben-1" gives "anna". An
  // id without a hyphen is taken whole.
  const QString caller = roomId.section(QLatin1Char('-'), 0, 0);
  // The contact is read off the GUI thread; a window gone meanwhile takes nothing.
  QPointer<BVCallViewController> self(this);
  platform::DispatchQueue::global()->async([self, caller] {
    const std::shared_ptr<Contact> contact = Contact::readByAccountName(caller);
    // An unknown caller brings up no banner.
    if (!contact) return;
    onMain(self, [contact](BVCallViewController& w) { w.showAnotherCallToast(contact); });
  });
}

void BVCallViewController::onAnotherCallToastCloseButton() {
  // Only hides the banner. The model's list of rooms is untouched, so its next change shows the
  // banner again if a room is still listed.
  anotherCallToastView_->hide();
}
