// The older engine's local media: the camera with its choice of device, format and frame rate,
// the video, speaker and microphone switches and the per-peer audio switches.
#include "core/calls/BVRTCUtil.h"
#include "core/calls/DNMRAudioSessionManager.h"
#include "core/calls/RTCPeerController.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"

#include <QFileInfo>

namespace calls {

namespace {

// Gives nullptr when the transceiver, its sender or the track is missing, so callers need to test
// only the result.
rtc::MediaStreamTrackPtr senderTrack(const rtc::RtpTransceiverPtr& transceiver) {
  return transceiver && transceiver->sender() ? transceiver->sender()->track() : nullptr;
}

}  // namespace

void DNMRRTCClient::startCapture() {
  DLogInfo("%s", __func__);
  // While media is held the request is dropped, not queued: openLocalMedia starts the camera later
  // if videoEnable_ is still set.
  if (localMediaHeld_) {
    DLogInfo("%s held until the call is answered", __func__);
    return;
  }
  const rtc::CameraPosition position = usingFrontCamera ? rtc::CameraPosition::Front : rtc::CameraPosition::Back;
  const std::optional<rtc::CaptureDevice> device = findDeviceForPosition(position);
  if (!device) {
    DLogError("%s no camera: nothing is captured", __func__);
    return;
  }
  const std::optional<rtc::CaptureFormat> format = selectFormatForDevice(*device);
  if (!format || !capturer) {
    DLogError("(%@:%d %s): No valid formats for device %@", QFileInfo(QString::fromUtf8(__FILE__)).fileName(), __LINE__,
              __func__, device->description);
    return;
  }
  // Each choice rests on the one before: the position picks the device, the device the format, and
  // the format the frame rate.
  capturer->startCapture(*device, *format, static_cast<int>(selectFpsForFormat(*format)));
  isCapturing_ = true;
}

void DNMRRTCClient::openLocalMedia() {
  if (!localMediaHeld_) return;
  DLogInfo("%s video:%d", __func__, videoEnable_);
  // Cleared before the startCapture call below, which would otherwise return at its own held
  // check. The guard above makes a second call do nothing.
  localMediaHeld_ = false;
  rtc::openAudioCapture(audioSource);
  if (videoEnable_ && !isCapturing_) startCapture();
}

void DNMRRTCClient::stopCapture() {
  DLogInfo("%s", __func__);
  if (capturer) capturer->stopCapture();
  isCapturing_ = false;
}

void DNMRRTCClient::switchCamera() {
  DLogInfo("%s", __func__);
  // The choice flips even with video off, so the next startCapture opens the other camera.
  usingFrontCamera = !usingFrontCamera;
  // The capturer restarts on the other camera without a stop in between.
  if (videoEnable_) startCapture();
}

std::optional<rtc::CaptureDevice> DNMRRTCClient::findDeviceForPosition(rtc::CameraPosition position) const {
  return RTCPeerController::findDeviceFor(position);
}

std::optional<rtc::CaptureFormat> DNMRRTCClient::selectFormatForDevice(const rtc::CaptureDevice& device) const {
  return RTCPeerController::selectFormatFor(device, capturer);
}

qint64 DNMRRTCClient::selectFpsForFormat(const rtc::CaptureFormat& format) {
  return RTCPeerController::selectFpsFor(format);
}

void DNMRRTCClient::setVideoEnable(bool enable) {
  // Stored before the track lookup: with no track yet the call returns early, but openLocalMedia
  // and switchCamera still follow the new value.
  videoEnable_ = enable;
  const rtc::MediaStreamTrackPtr track =
      peerConnection ? senderTrack(BVRTCUtil::videoTransceiver(*peerConnection)) : nullptr;
  if (!track) {
    DLogWarn("Set video enable %d fail, Track is nil", enable);
    return;
  }
  track->setEnabled(enable);
  // Below the in-call state only the track's flag changes; the camera is left as it is.
  if (callState < DNMRRTCClientStateInCall) return;
  if (videoEnable_) {
    startCapture();
  } else {
    stopCapture();
  }
}

void DNMRRTCClient::setSpeakerEnable(bool enable) {
  DLogInfo("%s %d", __func__, enable);
  speakerEnable_ = enable;
  DNMRAudioSessionManager::instance().setSpeakerEnabled(enable);
}

// A peer sends the microphone only when the user's switch and the call's own gate are both on.
// With micEnable_ true and callMicOpen_ false the tracks stay disabled until
// setCallMicrophoneOpen(true) works out the same pair again.
void DNMRRTCClient::setMicEnable(bool enable) {
  micEnable_ = enable;
  // Every peer: the sub peer too would otherwise keep sending the microphone.
  setPeerAudioSenderEnable(micEnable_ && callMicOpen_, peerConnection);
  setPeerAudioSenderEnable(micEnable_ && callMicOpen_, subPeerConnection);
}

// Moves only the call's gate and leaves micEnable_ alone, so a user who muted earlier stays muted
// when the gate opens: false && true is false.
void DNMRRTCClient::setCallMicrophoneOpen(bool open) {
  DLogInfo("%s %d (user switch %d)", __func__, open, micEnable_);
  callMicOpen_ = open;
  setPeerAudioSenderEnable(micEnable_ && callMicOpen_, peerConnection);
  setPeerAudioSenderEnable(micEnable_ && callMicOpen_, subPeerConnection);
}

// Changes the track's enabled flag only, so no new offer is made here. A null peer is normal, as
// the sub peer may not exist.
void DNMRRTCClient::setPeerAudioSenderEnable(bool enable, const rtc::PeerConnectionPtr& peer) {
  if (!peer) return;
  const rtc::MediaStreamTrackPtr track = senderTrack(BVRTCUtil::audioTransceiver(*peer));
  if (!track) {
    DLogWarn("Set mic enable %d fail, Track is nil", enable);
    return;
  }
  DLogInfo("set mic enable %d", enable);
  track->setEnabled(enable);
}

// Works on the receiver's track, so it switches what is heard from this peer and leaves the
// microphone sent to it unchanged.
void DNMRRTCClient::setPeerAudioReceiverEnable(bool enable, const rtc::PeerConnectionPtr& peer) {
  if (!peer) return;
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::audioTransceiver(*peer);
  const rtc::MediaStreamTrackPtr track =
      transceiver && transceiver->receiver() ? transceiver->receiver()->track() : nullptr;
  if (track) track->setEnabled(enable);
}

}  // namespace calls
