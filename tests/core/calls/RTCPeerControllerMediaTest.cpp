// The controller's local media over the real layer with the test sources as devices: the
// deferred track callbacks, camera choices, the audio switches and the senders' caps.
#include "core/calls/RTCPeerController.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using calls::RTCPeerController;

namespace {

// The switch to test sources is static, not tied to a controller, so it is set before a test body
// builds one and put back afterwards. Controllers local to a test body are destroyed before
// TearDown runs.
class RTCPeerControllerMediaTest : public ::testing::Test {
 protected:
  void SetUp() override { rtc::MediaDevices::setUseTestSourcesForTesting(true); }
  void TearDown() override { rtc::MediaDevices::setUseTestSourcesForTesting(false); }
};

// What the deferred callbacks delivered, in order.
struct Deliveries {
  QStringList order;
  rtc::CameraVideoCapturerPtr capturer;
  rtc::VideoTrackPtr localTrack;

  // The callbacks capture this object's address, so it must not be moved or copied elsewhere after
  // hooking, and must live as long as the controller can still call them.
  void hook(RTCPeerController& controller) {
    controller.createLocalCapturerSuccess = [this](const rtc::CameraVideoCapturerPtr& c) {
      capturer = c;
      order.append(QStringLiteral("capturer"));
    };
    controller.receiveLocalVideoTrack = [this](const rtc::VideoTrackPtr& t) {
      localTrack = t;
      order.append(QStringLiteral("local"));
    };
    // A remote track is only noted in the order; no test here requires one to arrive.
    controller.receiveRemoteVideoTrack = [this](const rtc::VideoTrackPtr&) { order.append(QStringLiteral("remote")); };
  }
  bool localArrived() const { return order.contains(QStringLiteral("local")); }
};

rtc::CaptureFormat format(int width, int height, const char* pixelFormat, QList<double> rates = {30.0}) {
  return rtc::CaptureFormat{QSize(width, height), QString::fromLatin1(pixelFormat), rates};
}

}  // namespace

TEST_F(RTCPeerControllerMediaTest, TracksReachTheOwnerAfterConstructionInVoiceAndVideoCalls) {
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video ? "video call" : "voice call");
    RTCPeerController controller({}, video);
    Deliveries got;
    got.hook(controller);  // set after construction, as the owner does
    // Nothing may be delivered from inside the constructor: an owner can only set its callbacks
    // once it has the object, and an earlier call would be lost.
    EXPECT_TRUE(got.order.isEmpty());
    ASSERT_TRUE(testsupport::spinUntil([&] { return got.localArrived(); }, 10000));
    // Guards the two index reads below. It asks for at least two entries, not exactly two, because
    // a remote delivery may have come in as well.
    ASSERT_GE(got.order.size(), 2);
    EXPECT_EQ(got.order.first(), QStringLiteral("capturer"));
    EXPECT_EQ(got.order.at(1), QStringLiteral("local"));
    // The callbacks must hand over the very objects the controller holds, not second instances of
    // the capturer or track.
    EXPECT_EQ(got.capturer, controller.videoCapturer);
    EXPECT_EQ(got.localTrack, controller.localVideoTrack);
    ASSERT_TRUE(controller.localVideoTrack);
    EXPECT_EQ(controller.localVideoTrack->trackId(), QStringLiteral("ARDAMSv0"));
    ASSERT_TRUE(controller.localAudioTrack());
    EXPECT_EQ(controller.localAudioTrack()->trackId(), QStringLiteral("ARDAMSa0"));
    // Both tracks are sent: one sender each.
    EXPECT_EQ(controller.peerConnection->senders().size(), 2);
    // A voice call has the video track but no camera running.
    EXPECT_EQ(controller.isVideoCapturing, video);
    EXPECT_EQ(controller.videoCapturer->isCapturing(), video);
  }
}

TEST_F(RTCPeerControllerMediaTest, NoDeferredCallbackFiresOnceTheControllerIsReleased) {
  bool releasedFired = false;
  // Held by pointer so that it can be destroyed in the middle of the test, while its deferred
  // callbacks are still pending.
  auto released = std::make_unique<RTCPeerController>(QList<calls::TurnServerModel>{}, true);
  released->createLocalCapturerSuccess = [&](const rtc::CameraVideoCapturerPtr&) { releasedFired = true; };
  released->receiveLocalVideoTrack = [&](const rtc::VideoTrackPtr&) { releasedFired = true; };
  released->receiveRemoteVideoTrack = [&](const rtc::VideoTrackPtr&) { releasedFired = true; };
  // A second controller made afterwards: once its callbacks ran, the first one's are due too.
  RTCPeerController witness({}, false);
  // No events have been processed since construction, so the first controller's callbacks have not
  // run yet when it goes away.
  released.reset();
  Deliveries got;
  got.hook(witness);
  ASSERT_TRUE(testsupport::spinUntil([&] { return got.localArrived(); }, 10000));
  // Lets anything still queued run before the flag is read, so a late callback cannot slip past
  // the check.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(releasedFired);
}

TEST_F(RTCPeerControllerMediaTest, FormatAndFrameRateChoice) {
  // An empty size means that no format may be chosen; preferred is the pixel format used to break
  // ties.
  struct Case {
    const char* name;
    QList<rtc::CaptureFormat> formats;
    QString preferred;
    std::optional<QSize> size;
    QString pixelFormat;
  };
  // Distance from 1280x720 decides first and the pixel format only between equals. In the first
  // case no format is NV12, yet the exact size wins in YUY2. In the fifth, widths 1180 and 1380
  // are both 100 off and neither is preferred, so the earlier one stays.
  const QList<Case> cases = {
      {"nearest to 1280x720",
       {format(640, 480, "YUY2"), format(1280, 720, "YUY2"), format(1920, 1080, "YUY2")},
       "NV12",
       QSize(1280, 720),
       "YUY2"},
      {"a later equal one in the preferred format wins",
       {format(1280, 720, "YUY2"), format(1280, 720, "NV12")},
       "NV12",
       QSize(1280, 720),
       "NV12"},
      {"a later equal one in another format does not",
       {format(1280, 720, "NV12"), format(1280, 720, "MJPG")},
       "YUY2",
       QSize(1280, 720),
       "NV12"},
      {"a farther one never replaces",
       {format(1280, 720, "YUY2"), format(1920, 1080, "NV12")},
       "NV12",
       QSize(1280, 720),
       "YUY2"},
      {"equal distance on both sides keeps the first",
       {format(1180, 720, "YUY2"), format(1380, 720, "YUY2")},
       "NV12",
       QSize(1180, 720),
       "YUY2"},
      {"no formats", {}, "NV12", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<rtc::CaptureFormat> chosen = RTCPeerController::selectFormatFor(c.formats, c.preferred);
    // Both must be present or both absent; after this, the skip below handles the empty list and
    // the reads of the two optionals are valid.
    ASSERT_EQ(chosen.has_value(), c.size.has_value());
    if (!chosen) continue;
    EXPECT_EQ(chosen->dimensions, *c.size);
    EXPECT_EQ(chosen->pixelFormat, c.pixelFormat);
  }

  // The highest rate wins wherever it stands in the list, and the fraction is cut off, not
  // rounded: 29.97 gives 29. No rates give 0, and 240 passes without an upper limit.
  const QList<std::pair<QList<double>, int>> rates = {
      {{30.0, 60.0}, 60}, {{60.0, 30.0}, 60}, {{29.97}, 29}, {{}, 0}, {{240.0}, 240}};
  for (const auto& [maxRates, fps] : rates) {
    EXPECT_EQ(RTCPeerController::selectFpsFor(format(1280, 720, "I420", maxRates)), fps);
  }
}

TEST_F(RTCPeerControllerMediaTest, DesktopCameraHasNoPositionSoTheFirstDeviceServesBoth) {
  const QList<rtc::CaptureDevice> devices = rtc::CameraVideoCapturer::captureDevices();
  ASSERT_FALSE(devices.isEmpty());
  // Neither position matches a device, so both requests must fall back to the first one and not
  // come back empty.
  for (const rtc::CameraPosition position : {rtc::CameraPosition::Front, rtc::CameraPosition::Back}) {
    const std::optional<rtc::CaptureDevice> device = RTCPeerController::findDeviceFor(position);
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->uniqueId, devices.first().uniqueId);
  }
  // The test camera offers 640x480, 1280x720 and 1920x1080.
  RTCPeerController controller({}, false);
  // This overload takes the device and the capturer in place of a format list and a preferred
  // pixel format. Of the three sizes offered, the middle one is exactly the target.
  const std::optional<rtc::CaptureFormat> chosen =
      RTCPeerController::selectFormatFor(devices.first(), controller.videoCapturer);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->dimensions, QSize(1280, 720));

  // The switch flips the choice; a voice call starts no camera.
  controller.switchCamera();
  // One switch leads to false, so a new controller starts out with the front camera chosen.
  EXPECT_FALSE(controller.usingFrontCamera);
  EXPECT_FALSE(controller.isVideoCapturing);
  // An explicit start runs the camera even though the controller was built for a voice call. The
  // controller's own flag changes at once, whereas the capturer's state is waited for.
  controller.startCapture();
  EXPECT_TRUE(controller.isVideoCapturing);
  EXPECT_TRUE(testsupport::spinUntil([&] { return controller.videoCapturer->isCapturing(); }, 10000));
  controller.stopCapture();
  // Stopping needs no wait: both the flag and the capturer must read as stopped when the call
  // returns.
  EXPECT_FALSE(controller.isVideoCapturing);
  EXPECT_FALSE(controller.videoCapturer->isCapturing());
}

TEST_F(RTCPeerControllerMediaTest, AudioSwitchesLogAndChangeTheTracks) {
  // Must be in place before the controller exists, because the muting checked further down is
  // logged during construction.
  testlog::LogCapture log;
  RTCPeerController controller({}, false);
  const rtc::MediaStreamTrackPtr local = controller.localAudioTrack();
  ASSERT_TRUE(local);
  ASSERT_TRUE(local->isEnabled());

  // Asking for the state the track already has only logs that fact; the second call, with false,
  // is a real change and has to reach the track.
  controller.setPeerAudioSenderEnable(true);
  EXPECT_EQ(log.count("RTCPeerController setPeerAudioSenderEnable(_:) enable is already true "), 1);
  EXPECT_TRUE(local->isEnabled());
  controller.setPeerAudioSenderEnable(false);
  EXPECT_EQ(log.count("RTCPeerController setPeerAudioSenderEnable(_:) enable:false "), 1);
  EXPECT_FALSE(local->isEnabled());

  // Construction muted the remote audio when the layer has its track already.
  const rtc::MediaStreamTrackPtr remote = controller.remoteAudioTrack();
  // Whether the remote track exists this early depends on the layer, so either outcome is
  // accepted. With a track, it must start muted and be enabled on request; without one, the
  // constructor's attempt must have logged that it was missing.
  if (remote) {
    EXPECT_TRUE(log.contains("RTCPeerController setPeerAudioReceiverEnable(_:) enable:false "));
    EXPECT_FALSE(remote->isEnabled());
    controller.setPeerAudioReceiverEnable(true);
    EXPECT_TRUE(remote->isEnabled());
    EXPECT_EQ(log.count("RTCPeerController setPeerAudioReceiverEnable(_:) enable:true "), 1);
  } else {
    EXPECT_TRUE(log.contains("RTCPeerController setPeerAudioReceiverEnable(_:) remoteAudioTrack is nil "));
  }
}

TEST_F(RTCPeerControllerMediaTest, BitRateCapsReachTheSenders) {
  testlog::LogCapture log;
  RTCPeerController controller({}, true);
  bool offered = false;
  controller.createOfferSuccess = [&](const rtc::SessionDescription&) { offered = true; };
  controller.createOffer();
  // The video cap is applied as part of making the offer, so the senders are read only after the
  // offer has been delivered.
  ASSERT_TRUE(testsupport::spinUntil([&] { return offered; }, 15000));

  // A sender may have no track, which is why that is tested before its kind. If no sender carries
  // the kind the result is null, and the assertion below ends the test.
  const auto senderOf = [&](rtc::MediaKind kind) -> rtc::RtpSenderPtr {
    for (const rtc::RtpSenderPtr& sender : controller.peerConnection->senders()) {
      if (sender->track() && sender->track()->kind() == kind) return sender;
    }
    return nullptr;
  };
  const rtc::RtpSenderPtr video = senderOf(rtc::MediaKind::Video);
  const rtc::RtpSenderPtr audio = senderOf(rtc::MediaKind::Audio);
  ASSERT_TRUE(video && audio);
  // Rates are given in units of 1024 bits: the video maximum 2048000 is 2000 * 1024 and the
  // minimum 12288 is 12 * 1024.
  const auto expectCaps = [](const rtc::RtpSenderPtr& sender, std::optional<int> max, std::optional<int> min) {
    const rtc::RtpParameters parameters = sender->parameters();
    // Without this, a sender with no encodings would pass, since the loop would have nothing to
    // compare. The assertion leaves only this lambda, not the test.
    ASSERT_FALSE(parameters.encodings.isEmpty());
    for (const rtc::RtpEncodingParameters& encoding : parameters.encodings) {
      EXPECT_EQ(encoding.maxBitrateBps, max);
      EXPECT_EQ(encoding.minBitrateBps, min);
    }
  };
  // The offer capped the video sender only.
  expectCaps(video, 2048000, 12288);
  // A copy of the audio parameters before any audio cap, to compare with after the call with 0.
  const rtc::RtpParameters audioBefore = audio->parameters();

  // Zero is logged but sets no cap: each encoding must keep the maximum it had, be it a number or
  // unset.
  controller.setMaxBitrateForPeerConnectionAudioSender(0);
  EXPECT_TRUE(log.contains("RTCPeerController setMaxBitrateForPeerConnectionAudioSender(_:) kbps: 0 "));
  // The counts must agree before the loop uses one list's index on the other.
  ASSERT_EQ(audio->parameters().encodings.size(), audioBefore.encodings.size());
  for (qsizetype i = 0; i < audioBefore.encodings.size(); ++i) {
    EXPECT_EQ(audio->parameters().encodings[i].maxBitrateBps, audioBefore.encodings[i].maxBitrateBps);
  }

  // No value means the default of 128, unlike 0 above, which changes nothing: 128 * 1024 is the
  // 131072 expected next.
  controller.setMaxBitrateForPeerConnectionAudioSender(std::nullopt);
  EXPECT_TRUE(log.contains("RTCPeerController setMaxBitrateForPeerConnectionAudioSender(_:) kbps: 128 "));
  expectCaps(audio, 131072, 12288);
  // A later call replaces the earlier cap, here with 64 * 1024 = 65536, and the video sender must
  // keep the figures the offer gave it.
  controller.setMaxBitrateForPeerConnectionAudioSender(64);
  expectCaps(audio, 65536, 12288);
  expectCaps(video, 2048000, 12288);
}
