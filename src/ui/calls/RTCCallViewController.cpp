/*
 * Turns engine callbacks, view signals, button presses and two timers into the state of one call
 * window. The view's aboutToAppear arms the ring, and engine states reach applyCallState on the
 * main queue, where they change the status text, stop the ring and start the duration clock. Two
 * flags only ever go up: streamRunning_ once the ring is silenced and ended_ once the call is
 * over, and playRingBack obeys both. The engine leaves by one of two ways: appClientDidClose when
 * it reports the end itself, or releaseEngine when the window goes first.
 */
#include "ui/calls/RTCCallViewController.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QtEndian>

#include "core/calls/CallTexts.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QUrl soundUrl(const QString& name) {
  return QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(name));
}

// The end sound outlives the window it belongs to: one player for the process.
void playEndSound() {
  // Built on first use and parented to the application object, so the application must exist by
  // then.
  static QSoundEffect* effect = [] {
    auto* e = new QSoundEffect(qApp);
    e->setSource(soundUrl(calls::texts::kEndSound));
    return e;
  }();
  if (effect->status() == QSoundEffect::Error) {
    DLogInfo("Failed to load the sound");
    return;
  }
  effect->play();
}

// How long one ring sound lasts, from its WAV header: the next pause starts when it has played,
// whether or not an audio output reports the end.
int ringSoundMs() {
  // Read once and kept. The fixed offsets hold for a plain 44-byte header, with the byte rate at
  // 28 and the data size at 40, so a ring file with extra chunks before its data would give a
  // wrong length. An unreadable or short file gives 0, which leaves just the pause between sounds.
  static const int ms = [] {
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(calls::texts::kRingSound));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(44);
    if (header.size() < 44) return 0;
    const quint32 byteRate = qFromLittleEndian<quint32>(header.constData() + 28);
    const quint32 dataBytes = qFromLittleEndian<quint32>(header.constData() + 40);
    // Widened to 64 bits because the size times 1000 overflows 32 bits from about 4.3 MB. For
    // example, 132300 data bytes at 88200 bytes per second last 1500 ms.
    return byteRate ? int(qint64(dataBytes) * 1000 / byteRate) : 0;
  }();
  return ms;
}

}  // namespace

RTCCallViewController::RTCCallViewController() {
  DLogInfo("%s", __func__);
  mainView_ = new RTCCallView;
  // mainView_ keeps its address after the window deletes the view, while this guard turns null;
  // teardown code has to test the guard.
  viewGuard_ = mainView_;
  mainView_->setDelegate(this);
  updateTimer_.setInterval(kClockMs);
  connect(&updateTimer_, &QTimer::timeout, this, &RTCCallViewController::labelUpdate);
  // Single shot, because the first wait is the pause alone and later ones add the sound's length;
  // ringTimerFired rearms it.
  clickClack_.setSingleShot(true);
  connect(&clickClack_, &QTimer::timeout, this, &RTCCallViewController::ringTimerFired);
  connect(mainView_, &RTCCallView::aboutToAppear, this, &RTCCallViewController::playRingBack);
  // Hiding the window silences the ring for good, since stopVoicePlayer sets a flag that is not
  // cleared again.
  connect(mainView_, &RTCCallView::aboutToDisappear, this, [this] {
    updateTimer_.stop();
    stopVoicePlayer();
  });
}

RTCCallViewController::~RTCCallViewController() {
  DLogInfo("%s", __func__);
  stopVoicePlayer();
  updateTimer_.stop();
  // Must come before the view is deleted: it takes the view's sinks off the tracks. A view that
  // has a parent is left to that parent.
  releaseEngine();
  if (viewGuard_ && !viewGuard_->parent()) delete viewGuard_.data();
}

void RTCCallViewController::setCurrentUser(const std::shared_ptr<Contact>& contact) {
  currentUser_ = contact;
  mainView_->setCurrentUser(contact);
}

void RTCCallViewController::setupRTCClient(calls::DNMRRTCClient* client) {
  if (!client) return;
  // The speaker is switched on just for the first engine handed over, and just when its callType
  // is 1; a later engine leaves the speaker alone.
  const bool first = webrtcClient_ == nullptr;
  webrtcClient_ = client;
  client->setParent(this);
  client->setDelegate(this, this);
  DLogInfo("set webrtc client");
  if (first && client->callType == 1) client->setSpeakerEnable(true);
  if (const rtc::VideoTrackPtr remote = client->getRemoteVideoTrack()) remoteVideoTrack_ = remote;
  if (const rtc::VideoTrackPtr local = client->getLocalVideoTrack()) {
    localVideoTrack_ = local;
    local->addSink(mainView_->localVideoView()->videoSink());
  }
  mainView_->setCallType(client->callType);
  if (client->callDirect == 1) {
    showStatusKey(client->callType != 0 ? calls::texts::kStatusVideoCalling : calls::texts::kStatusCalling);
  } else {
    showStatusKey(client->callType == 1 ? calls::texts::kStatusVideoIncoming : calls::texts::kStatusIncoming);
  }
  // The state callback can outlive this object and can run on another thread, so it holds a
  // guarded pointer and touches the controller only after the hop to the main queue.
  QPointer<RTCCallViewController> self(this);
  client->callStateUpdate = [self](qint64 state) {
    platform::DispatchQueue::main()->async([self, state] {
      if (self) self->applyCallState(state);
    });
  };
}

void RTCCallViewController::callStateUpdated(qint64 state) {
  // Goes through the engine's own callback, so a state delivered here takes the same hop to the
  // main queue. Without an engine it is dropped.
  if (webrtcClient_ && webrtcClient_->callStateUpdate) webrtcClient_->callStateUpdate(state);
}

void RTCCallViewController::showStatusKey(const QString& key) {
  mainView_->setStatusText(foundation::localized(key));
}

void RTCCallViewController::applyCallState(qint64 state) {
  // A state queued before the engine was let go may arrive afterwards and is ignored.
  if (!webrtcClient_) return;
  const bool outgoing = webrtcClient_->callDirect == 1;
  switch (state) {
    case calls::DNMRRTCClientStateRemoteRinging:
      if (outgoing) showStatusKey(calls::texts::kStatusRinging);
      break;
    case calls::DNMRRTCClientStateConnecting:
      // An incoming call stops ringing as soon as it connects. An outgoing one keeps its ring
      // until InCall, so the caller hears no gap.
      if (!outgoing) {
        showStatusKey(calls::texts::kStatusEncrypt);
        stopVoicePlayer();
      }
      break;
    case calls::DNMRRTCClientStateInCall:
      startCallStreaming();
      mainView_->checkAndHideMenu();
      stopVoicePlayer();
      break;
    case calls::DNMRRTCClientStateEndedAbnormally:
    case calls::DNMRRTCClientStateEnded:
      // Nothing of the call keeps running once it ended.
      ended_ = true;
      stopVoicePlayer();
      updateTimer_.stop();
      break;
    default:
      break;
  }
}

void RTCCallViewController::startCallStreaming() {
  // A repeated InCall must not add another tick to the duration, so this runs once per controller.
  if (startCall_) return;
  startCall_ = true;
  if (updateTimer_.isActive()) return;
  // One tick is taken at once, so the duration replaces the status text without waiting for the
  // first interval.
  labelUpdate();
  updateTimer_.start();
}

void RTCCallViewController::labelUpdate() {
  if (!webrtcClient_) return;
  // The engine's field is the only counter; the label is drawn from it, and each tick adds one
  // second.
  webrtcClient_->timeDuration += 1;
  mainView_->setStatusText(StyleUtil::getTimeStringByDuration(webrtcClient_->timeDuration));
}

// --- ring ---

void RTCCallViewController::playRingBack() {
  // Once stopped, or once the call ended, the ring never sounds again in this window.
  if (streamRunning_ || ended_) return;
  if (!voicePlayer_) {
    voicePlayer_ = new QSoundEffect(this);
    voicePlayer_->setSource(soundUrl(calls::texts::kRingSound));
    voicePlayer_->setVolume(1.0);
  }
  // The ring starts with a pause, so a call answered within 2000 ms makes no ring sound. A view
  // that appears again during a wait does not restart it.
  if (!clickClack_.isActive()) clickClack_.start(kRingPauseMs);
}

void RTCCallViewController::ringTimerFired() {
  if (streamRunning_) {
    stopVoicePlayer();
    return;
  }
  if (voicePlayer_) {
    // With a 1500 ms sound the timer is rearmed for 3500 ms, so sounds begin 2000, 5500 and 9000
    // ms after the window appears.
    ++ringPlays_;
    voicePlayer_->play();
    // The next sound comes a pause after this one has played.
    clickClack_.start(ringSoundMs() + kRingPauseMs);
  }
}

void RTCCallViewController::stopVoicePlayer() {
  if (!streamRunning_) DLogInfo("stop fake ring");
  // Set even when no player was ever made, so a ring that has not begun cannot begin later.
  // Repeated calls are harmless: the timer stop has no further effect and the player is already
  // null.
  streamRunning_ = true;
  clickClack_.stop();
  if (voicePlayer_) {
    QSoundEffect* player = voicePlayer_;
    voicePlayer_ = nullptr;
    player->stop();
    player->deleteLater();
  }
}

// --- buttons ---

void RTCCallViewController::onMuteButton() {
  DLogInfo("onMuteButton");
  if (webrtcClient_) webrtcClient_->setMicEnable(!webrtcClient_->micEnable());
}

void RTCCallViewController::onSpeakerButton() {
  DLogInfo("onSpeakerButton");
}

void RTCCallViewController::onCameraButton() {
  DLogInfo("onCameraButton");
  if (!webrtcClient_) return;
  webrtcClient_->setVideoEnable(!webrtcClient_->videoEnable());
  // Reads the state back after the toggle, so the request carries the new one: 1 with video, 0
  // without.
  webrtcClient_->sendChangeRoomCallTypeRequest(webrtcClient_->videoEnable() ? 1 : 0);
}

void RTCCallViewController::onHandUpButton() {
  DLogInfo("onHandUpButton");
  stopVoicePlayer();
  if (webrtcClient_) {
    // The delegate is not told here; its onHandUp follows when the engine reports the close.
    webrtcClient_->hangupCall();
  } else if (delegate_) {
    delegate_->onHandUpWithoutEngine();
  }
}

void RTCCallViewController::onAnswerButton() {
  stopVoicePlayer();
  // Hidden before the delegate is called, so a second click cannot answer again.
  mainView_->setAnswerButtonHidden(true);
  if (delegate_) delegate_->onAnswer();
}

// --- engine reports ---

void RTCCallViewController::detachTracks() {
  // The window may have taken the view with it already.
  if (viewGuard_) {
    if (remoteVideoTrack_) remoteVideoTrack_->removeSink(viewGuard_->remoteVideoView()->videoSink());
    if (localVideoTrack_) localVideoTrack_->removeSink(viewGuard_->localVideoView()->videoSink());
  }
  // The references are dropped even when the view is gone and there is no sink left to remove.
  remoteVideoTrack_.reset();
  localVideoTrack_.reset();
}

void RTCCallViewController::appClientDidReceiveLocalVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr& track) {
  DLogInfo("%s", __func__);
  CallVideoView* view = mainView_->localVideoView();
  if (localVideoTrack_) {
    // The old track is unhooked before the frame is cleared, or it could draw one more picture. A
    // null track therefore leaves an empty view.
    localVideoTrack_->removeSink(view->videoSink());
    localVideoTrack_.reset();
    view->clearFrame();
  }
  localVideoTrack_ = track;
  if (track) track->addSink(view->videoSink());
}

void RTCCallViewController::appClientDidReceiveRemoteVideoTrack(calls::DNMRRTCClient* client,
                                                                const rtc::VideoTrackPtr& track) {
  DLogInfo("%s", __func__);
  // The engine never reports its own camera track; it exists once the main peer has its
  // senders, which is when the remote one first comes. The picture-in-picture shows it then.
  if (client && !localVideoTrack_) {
    if (const rtc::VideoTrackPtr local = client->getLocalVideoTrack()) {
      localVideoTrack_ = local;
      local->addSink(mainView_->localVideoView()->videoSink());
    }
  }
  CallVideoView* view = mainView_->remoteVideoView();
  if (remoteVideoTrack_) {
    // The same order as for the local view: unhook, clear, then attach the new track.
    remoteVideoTrack_->removeSink(view->videoSink());
    remoteVideoTrack_.reset();
    view->clearFrame();
  }
  remoteVideoTrack_ = track;
  if (track) track->addSink(view->videoSink());
}

void RTCCallViewController::appClientDidCreateLocalCapturer(calls::DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientDidReceiveOfferWithUserName(calls::DNMRRTCClient*, const QString&) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientDidGetStatsString(calls::DNMRRTCClient*, const QString&) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientDidChangeConnectionState(calls::DNMRRTCClient*, rtc::IceConnectionState) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientDidStreamRuningCheckState(calls::DNMRRTCClient*, bool) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientDidCallerJoinRoom(calls::DNMRRTCClient*) {
  DLogInfo("%s", __func__);
}

void RTCCallViewController::appClientCallTypeCahngeFromRemote(calls::DNMRRTCClient*) {
  QPointer<RTCCallViewController> self(this);
  platform::DispatchQueue::main()->async([self] {
    // Both the controller and its engine may have gone while the block was queued. callType is
    // read here, so the latest value counts.
    if (!self || !self->webrtcClient_) return;
    calls::DNMRRTCClient* client = self->webrtcClient_;
    client->setVideoEnable(client->callType == 1);
    self->mainView_->setCallType(client->callType);
    self->mainView_->checkAndHideMenu();
  });
}

void RTCCallViewController::appClientDidClose(calls::DNMRRTCClient* client, bool) {
  ended_ = true;
  stopVoicePlayer();
  updateTimer_.stop();
  detachTracks();
  // The engine is still running this callback, so its deletion is deferred. A client other than
  // the current one is left alone.
  if (client && client == webrtcClient_) {
    client->deleteLater();
    webrtcClient_ = nullptr;
  }
  // Comes after the engine pointer is cleared, so the delegate sees no engine. No member may be
  // used after this call, as the delegate may drop the controller; the queued end sound captures
  // nothing for that reason.
  if (delegate_) delegate_->onHandUp();
  platform::DispatchQueue::main()->async([] { playEndSound(); });
}

void RTCCallViewController::releaseEngine() {
  calls::DNMRRTCClient* client = webrtcClient_;
  if (!client) return;
  // Cleared first, so states still queued for this controller find no engine and do nothing.
  webrtcClient_ = nullptr;
  detachTracks();
  client->setDelegate(nullptr, nullptr);
  // Without this the engine would be destroyed together with the controller, before its hang-up is
  // finished.
  client->setParent(nullptr);
  // Relies on the enumeration's order: the ended states must stay at its upper end.
  if (client->callState >= calls::DNMRRTCClientStateEndedAbnormally) {
    client->deleteLater();
    return;
  }
  // The other side would ring on: the call is hung up, and the engine goes once it ended.
  QPointer<calls::DNMRRTCClient> guard(client);
  // Replaces the callback that pointed at this controller and must be in place before hangupCall,
  // which might report the end straight away.
  client->callStateUpdate = [guard](qint64 state) {
    if (state >= calls::DNMRRTCClientStateEndedAbnormally && guard) guard->deleteLater();
  };
  client->hangupCall();
}
