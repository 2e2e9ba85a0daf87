// The controller's local media: tracks, camera capture and its choices, audio switches and the
// senders' bit-rate caps.
#include "core/calls/BVRTCUtil.h"
#include "core/calls/RTCPeerController.h"
#include "core/foundation/Log.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace calls {

namespace {

QString trueFalse(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Trace lines of the log: the terminal shows warnings and errors only.
void traceLine(const QString& line) {
  // The text goes in as an argument of "%@", not as the format itself, so a percent sign in a
  // device description is printed as it is.
  DLogDebug("%@", line);
}

// Gives null both for a null track and for a track of the other kind, so callers need a single
// null check.
rtc::MediaStreamTrackPtr trackOfKind(const rtc::MediaStreamTrackPtr& track, rtc::MediaKind kind) {
  return track && track->kind() == kind ? track : nullptr;
}

}  // namespace

// Audio is added before video, and a failure to make the video track leaves the audio sender in
// place. Without a factory or a connection nothing is created.
void RTCPeerController::createMediaSenders() {
  if (!factory || !peerConnection) return;
  const QStringList streamIds{QString::fromLatin1(kARDMediaStreamId)};
  audioSource = factory->audioSource(BVRTCUtil::defaultMediaAudioConstraints());
  // The hold is set before the track is made and added. The source stays in a member because
  // openLocalMedia() must release this same object later.
  if (localMediaHeld) rtc::holdAudioCapture(audioSource);
  peerConnection->addTrack(factory->audioTrack(audioSource, QString::fromLatin1(kARDAudioTrackId)), streamIds);

  // A track made earlier is reused; a new one would also replace `videoCapturer`.
  if (!localVideoTrack) localVideoTrack = createLocalVideoTrack();
  if (!localVideoTrack) return;
  // The owner sets its callbacks after construction; the track reaches it later.
  QTimer::singleShot(kDelayedCallbackMs, Qt::PreciseTimer, this, [this] {
    // The callback is tested when the timer fires, not when it is set, so an owner that assigns it
    // within the delay still gets the track. With `this` as the timer's context, nothing fires
    // once the controller is destroyed.
    if (receiveLocalVideoTrack) receiveLocalVideoTrack(localVideoTrack);
  });
  printLog({QStringLiteral("createMediaSenders()"), QStringLiteral("create localVideoTrack success")});
  peerConnection->addTrack(localVideoTrack, streamIds);

  const rtc::VideoTrackPtr remote = remoteVideoTrack();
  if (!remote) return;
  // An owner that is already listening gets the remote track inside this call. Otherwise there is
  // one later try, and the lambda's copy of the pointer keeps the track alive until then.
  if (receiveRemoteVideoTrack) {
    receiveRemoteVideoTrack(remote);
    return;
  }
  QTimer::singleShot(kDelayedCallbackMs, Qt::PreciseTimer, this, [this, remote] {
    if (receiveRemoteVideoTrack) receiveRemoteVideoTrack(remote);
  });
}

// Source, capturer and track are made for voice calls too; only the start of the capture depends
// on `isVideoEnable`. A capturer that could not be made is logged, and the track is returned all
// the same.
rtc::VideoTrackPtr RTCPeerController::createLocalVideoTrack() {
  if (!factory) {
    printLog({QStringLiteral("createLocalVideoTrack()"), QStringLiteral("factory nil")});
    return nullptr;
  }
  const rtc::VideoSourcePtr source = factory->videoSource();
  videoCapturer = factory->cameraCapturer(source);
  // Must follow the assignment of `videoCapturer`, because startCapture() picks the format and
  // starts the camera through that member.
  if (isVideoEnable) startCapture();
  if (videoCapturer) {
    QTimer::singleShot(kDelayedCallbackMs, Qt::PreciseTimer, this, [this] {
      if (createLocalCapturerSuccess) createLocalCapturerSuccess(videoCapturer);
    });
  } else {
    printLog({QStringLiteral("createLocalVideoTrack()"), QStringLiteral("capturer create failed")});
  }
  return factory->videoTrack(source, QString::fromLatin1(kARDVideoTrackId));
}

void RTCPeerController::startCapture() {
  // Set even when no camera can be started: it records the wish for video.
  isVideoCapturing = true;
  // While media is held only the wish is recorded; openLocalMedia() lifts the hold and calls this
  // method again.
  if (localMediaHeld) return;
  const rtc::CameraPosition position = usingFrontCamera ? rtc::CameraPosition::Front : rtc::CameraPosition::Back;
  const std::optional<rtc::CaptureDevice> device = findDeviceFor(position);
  if (!device) {
    traceLine(QStringLiteral("No device found for position %1").arg(static_cast<int>(position)));
    return;
  }
  // A missing capturer yields no format, so the test below also guards the use of `videoCapturer`
  // at the end.
  const std::optional<rtc::CaptureFormat> format =
      videoCapturer ? selectFormatFor(*device, videoCapturer) : std::nullopt;
  if (!format) {
    traceLine(QStringLiteral("No valid formats for device ") + device->description);
    return;
  }
  videoCapturer->startCapture(*device, *format, selectFpsFor(*format));
}

// Acts once per hold; a call without a hold changes nothing. The flag has to be cleared before
// startCapture(), which returns early while it is set. Senders created afterwards see the cleared
// flag and skip the audio hold.
void RTCPeerController::openLocalMedia() {
  if (!localMediaHeld) return;
  localMediaHeld = false;
  printLog({QStringLiteral("openLocalMedia()"), isVideoCapturing ? QStringLiteral("camera") : QString()});
  rtc::openAudioCapture(audioSource);
  if (isVideoCapturing) startCapture();
}

// Clearing the wish matters even when no camera runs: openLocalMedia() would otherwise start it
// when the hold ends.
void RTCPeerController::stopCapture() {
  isVideoCapturing = false;
  if (videoCapturer) videoCapturer->stopCapture();
}

void RTCPeerController::switchCamera() {
  usingFrontCamera = !usingFrontCamera;
  // The capturer restarts on the other camera; a voice call only remembers the choice.
  if (isVideoEnable) startCapture();
}

// The position is a preference. If no camera reports it, the first one listed is used, so the
// result is empty only when there is no camera at all.
std::optional<rtc::CaptureDevice> RTCPeerController::findDeviceFor(rtc::CameraPosition position) {
  const QList<rtc::CaptureDevice> devices = rtc::CameraVideoCapturer::captureDevices();
  for (const rtc::CaptureDevice& device : devices) {
    if (device.position == position) return device;
  }
  if (devices.isEmpty()) return std::nullopt;
  return devices.first();
}

// Without a capturer the preferred pixel format is empty, which switches off the tie-break in the
// overload below.
std::optional<rtc::CaptureFormat> RTCPeerController::selectFormatFor(const rtc::CaptureDevice& device,
                                                                     const rtc::CameraVideoCapturerPtr& capturer) {
  return selectFormatFor(rtc::CameraVideoCapturer::supportedFormats(device),
                         capturer ? capturer->preferredOutputPixelFormat() : QString());
}

// Picks the format closest to 1280x720, adding the differences in width and height. For example
// 1920x1080 scores 640 + 360 = 1000 and 640x480 scores 640 + 240 = 880, so 640x480 wins. An empty
// list gives no format.
std::optional<rtc::CaptureFormat> RTCPeerController::selectFormatFor(const QList<rtc::CaptureFormat>& formats,
                                                                     const QString& preferredPixelFormat) {
  std::optional<rtc::CaptureFormat> chosen;
  int chosenDistance = std::numeric_limits<int>::max();
  for (const rtc::CaptureFormat& format : formats) {
    const int distance = std::abs(format.dimensions.width() - 1280) + std::abs(format.dimensions.height() - 720);
    // On equal distance the earlier format stays, unless the later one has the preferred pixel
    // format.
    if (distance < chosenDistance ||
        (distance == chosenDistance && !preferredPixelFormat.isEmpty() && format.pixelFormat == preferredPixelFormat)) {
      chosen = format;
      chosenDistance = distance;
    }
  }
  return chosen;
}

// Takes the highest rate of all the format's ranges and cuts off the fraction: 15.0 and 29.97 give
// 29. A format without ranges gives 0.
int RTCPeerController::selectFpsFor(const rtc::CaptureFormat& format) {
  double maxRate = 0.0;
  for (const double rate : format.maxFrameRates) maxRate = std::max(maxRate, rate);
  return static_cast<int>(maxRate);
}

void RTCPeerController::setPeerAudioSenderEnable(bool enable) {
  const QString item = QStringLiteral("setPeerAudioSenderEnable(_:)");
  // Tested here only to log the more exact reason; localAudioTrack() would return null without a
  // connection as well.
  if (!peerConnection) {
    printLog({item, QStringLiteral("peerConnection is nil")});
    return;
  }
  switchTrack(item, localAudioTrack(), QStringLiteral("localAudioTrack is nil"), enable);
}

// Without a connection remoteAudioTrack() is null, so that case is logged as a missing track.
void RTCPeerController::setPeerAudioReceiverEnable(bool enable) {
  switchTrack(QStringLiteral("setPeerAudioReceiverEnable(_:)"), remoteAudioTrack(),
              QStringLiteral("remoteAudioTrack is nil"), enable);
}

void RTCPeerController::switchTrack(const QString& item, const rtc::MediaStreamTrackPtr& track, const QString& missing,
                                    bool enable) {
  if (!track) {
    printLog({item, missing});
    return;
  }
  // A track already in the wanted state is left alone, so repeated calls only add a log line.
  if (track->isEnabled() == enable) {
    printLog({item, QStringLiteral("enable is already ") + trueFalse(enable)});
    return;
  }
  track->setEnabled(enable);
  printLog({item, QStringLiteral("enable:") + trueFalse(enable)});
}

void RTCPeerController::setMaxBitrateForPeerConnectionVideoSender() {
  if (!peerConnection) {
    printLog({QStringLiteral("setMaxBitrateForPeerConnectionVideoSender()"), QStringLiteral("peerConnection is nil")});
    return;
  }
  setMaxBitrateForSenders(rtc::MediaKind::Video, kVideoSenderMaxBps);
}

void RTCPeerController::setMaxBitrateForPeerConnectionAudioSender(std::optional<int> kbps) {
  const QString item = QStringLiteral("setMaxBitrateForPeerConnectionAudioSender(_:)");
  if (!peerConnection) {
    printLog({item, QStringLiteral("peerConnection is nil")});
    return;
  }
  const int value = kbps.value_or(kAudioSenderDefaultKbps);
  printLog({item, QStringLiteral("kbps: %1").arg(value)});
  // Zero and negative values are logged but leave the senders' present caps as they are.
  if (value < 1) return;
  // One kbps counts as 1024 bits per second here: 32 becomes 32768.
  setMaxBitrateForSenders(rtc::MediaKind::Audio, value * 1024);
}

// Uses `peerConnection` unchecked, so callers must test it first, as both setters above do. Only
// senders that exist at the time of the call are capped; one added later needs another call.
void RTCPeerController::setMaxBitrateForSenders(rtc::MediaKind kind, int maxBps) {
  for (const rtc::RtpSenderPtr& sender : peerConnection->senders()) {
    const rtc::MediaStreamTrackPtr track = sender->track();
    if (!track || track->kind() != kind) continue;
    // The edits are made on a local copy and take effect through setParameters() below.
    rtc::RtpParameters parameters = sender->parameters();
    for (rtc::RtpEncodingParameters& encoding : parameters.encodings) {
      encoding.maxBitrateBps = maxBps;
      encoding.minBitrateBps = kSenderMinBps;
    }
    sender->setParameters(parameters);
  }
}

// Each missing link on the way (connection, transceiver, receiver, track) ends in null. The kind
// is tested before the cast, and casting a null pointer gives null again.
rtc::VideoTrackPtr RTCPeerController::remoteVideoTrack() const {
  if (!peerConnection) return nullptr;
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::videoTransceiver(*peerConnection);
  if (!transceiver || !transceiver->receiver()) return nullptr;
  return std::dynamic_pointer_cast<rtc::VideoTrack>(
      trackOfKind(transceiver->receiver()->track(), rtc::MediaKind::Video));
}

// Local and remote audio share one transceiver: this side's track hangs on the sender, the peer's
// on the receiver. Switching one therefore leaves the other as it is.
rtc::MediaStreamTrackPtr RTCPeerController::localAudioTrack() const {
  if (!peerConnection) return nullptr;
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::audioTransceiver(*peerConnection);
  if (!transceiver || !transceiver->sender()) return nullptr;
  return trackOfKind(transceiver->sender()->track(), rtc::MediaKind::Audio);
}

rtc::MediaStreamTrackPtr RTCPeerController::remoteAudioTrack() const {
  if (!peerConnection) return nullptr;
  const rtc::RtpTransceiverPtr transceiver = BVRTCUtil::audioTransceiver(*peerConnection);
  if (!transceiver || !transceiver->receiver()) return nullptr;
  return trackOfKind(transceiver->receiver()->track(), rtc::MediaKind::Audio);
}

}  // namespace calls
