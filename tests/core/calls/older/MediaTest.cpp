// The older engine's local media with the test sources as devices: one microphone state for
// every peer and every path, the video switch below and in the call, the camera choices.
#include "CaptureSources.h"
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/calls/DNMRAudioSessionManager.h"

#include <gtest/gtest.h>

using calls::DNMRRTCClient;
using calls::DNMRRTCClientTestAccess;
using namespace enginetest;

namespace {

class OlderEngineMedia : public TestSourcesTest {
 protected:
  static std::unique_ptr<DNMRRTCClient> callee(int callType = 0) {
    return makeEngine(false, stunList(), stunList(), rtc::PeerConnectionFactory::create(), callType);
  }
  // Whether each of the engine's peers sends its microphone.
  static QList<bool> sending(const DNMRRTCClient& engine) {
    QList<bool> result;
    for (const auto& peer : {engine.mainPeer(), engine.subPeer()}) {
      const auto track = audioSenderTrack(peer);
      EXPECT_TRUE(track) << "a peer without its audio sender";
      result.append(track && track->isEnabled());
    }
    return result;
  }
};

rtc::CaptureFormat format(int width, int height, const char* pixelFormat, QList<double> rates = {30.0}) {
  return rtc::CaptureFormat{QSize(width, height), QString::fromLatin1(pixelFormat), rates};
}

}  // namespace

// Mute silences every peer, also the sub peer whose audio is the one played.
TEST_F(OlderEngineMedia, MuteSilencesEveryPeer) {
  auto engine = callee();
  ASSERT_TRUE(engine->mainPeer() && engine->subPeer());
  engine->switchPeer(2);
  EXPECT_EQ(sending(*engine), (QList<bool>{true, true}));
  engine->setMicEnable(false);
  EXPECT_EQ(sending(*engine), (QList<bool>{false, false}));
  EXPECT_FALSE(engine->micEnable());
  engine->setMicEnable(true);
  EXPECT_EQ(sending(*engine), (QList<bool>{true, true}));
}

// Once the user has muted, neither the answer nor the connected peer switches the microphone
// back on, and the state shown is the one the engine keeps.
TEST_F(OlderEngineMedia, TheConnectingPathsKeepTheUsersMute) {
  auto engine = callee();
  engine->setMicEnable(false);
  engine->answerCall();
  ASSERT_EQ(engine->callState, calls::DNMRRTCClientStateConnecting);
  EXPECT_FALSE(engine->micEnable());
  EXPECT_EQ(sending(*engine), (QList<bool>{false, false}));
  DNMRRTCClientTestAccess::iceStateChanged(*engine, engine->mainPeer().get(), rtc::IceConnectionState::Connected);
  ASSERT_EQ(engine->callState, calls::DNMRRTCClientStateInCall);
  EXPECT_TRUE(DNMRRTCClientTestAccess::isMicOpenForCall(*engine));
  EXPECT_FALSE(engine->micEnable());
  EXPECT_EQ(sending(*engine), (QList<bool>{false, false}));
  engine->setMicEnable(true);
  EXPECT_EQ(sending(*engine), (QList<bool>{true, true}));

  // Without a mute the answer holds the microphone until a peer connects, and the state
  // shown stays the user's.
  auto unmuted = callee();
  unmuted->answerCall();
  EXPECT_TRUE(unmuted->micEnable());
  EXPECT_EQ(sending(*unmuted), (QList<bool>{false, false}));
  DNMRRTCClientTestAccess::iceStateChanged(*unmuted, unmuted->subPeer().get(), rtc::IceConnectionState::Connected);
  EXPECT_EQ(sending(*unmuted), (QList<bool>{true, true}));
}

// The caller's path: the acceptance of an already connected call, and a main peer built from a
// later offer, keep the mute too.
TEST_F(OlderEngineMedia, TheCallersAcceptanceAndNewPeersKeepTheMute) {
  auto caller = makeEngine(true, stunList(), stunList(), rtc::PeerConnectionFactory::create());
  caller->setMicEnable(false);
  caller->createPeerConnectionWithICEServer(stunList(), false);
  caller->createPeerConnectionWithICEServer(stunList(), true);
  EXPECT_EQ(sending(*caller), (QList<bool>{false, false}));
  DNMRRTCClientTestAccess::setSdpState(*caller, 1);
  caller->setIsCalleeAcceptCall(true);
  ASSERT_EQ(caller->callState, calls::DNMRRTCClientStateInCall);
  EXPECT_EQ(sending(*caller), (QList<bool>{false, false}));
  EXPECT_FALSE(caller->micEnable());
}

// An incoming call opens neither microphone nor camera while it rings, whatever the window
// switches meanwhile; the answer opens the microphone on both peers and, in a video call, the
// camera on the main peer.
TEST_F(OlderEngineMedia, MicrophoneAndCameraStartOnlyWhenAnswered) {
  for (const int callType : {1, 0}) {
    SCOPED_TRACE(callType == 1 ? "video call" : "voice call");
    auto engine = callee(callType);
    ASSERT_TRUE(engine->mainPeer() && engine->subPeer());
    engine->setVideoEnable(callType == 1);  // as the window does when it gets the engine
    engine->switchCamera();
    EXPECT_EQ(testsupport::runningCaptureSources(engine->mainPeer()), QStringList());
    EXPECT_EQ(testsupport::runningCaptureSources(engine->subPeer()), QStringList());
    EXPECT_FALSE(engine->isCapturing());
    EXPECT_FALSE(engine->getCameraVideoCapture()->isCapturing());

    engine->answerCall();
    const qsizetype mainSources = callType == 1 ? 2 : 1;
    EXPECT_TRUE(testsupport::spinUntil([&] {
      return testsupport::runningCaptureSources(engine->mainPeer()).size() == mainSources &&
             testsupport::runningCaptureSources(engine->subPeer()).size() == 1;
    })) << testsupport::runningCaptureSources(engine->mainPeer()).join(' ').toStdString();
    EXPECT_EQ(engine->getCameraVideoCapture()->isCapturing(), callType == 1);
  }
  // The caller chose to call: its microphone runs from the start.
  auto caller = makeEngine(true, stunList(), stunList(), rtc::PeerConnectionFactory::create());
  caller->createPeerConnectionWithICEServer(stunList(), true);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return testsupport::runningCaptureSources(caller->subPeer()) == QStringList{"audiotestsrc"}; }));
}

// Below the in-call state the video switch changes only the track; in the call it starts and
// stops the camera.
TEST_F(OlderEngineMedia, TheVideoSwitchBelowAndInTheCall) {
  auto engine = callee(1);
  const auto track = videoSenderTrack(engine->mainPeer());
  ASSERT_TRUE(track);
  engine->openLocalMedia();            // as the answer does
  ASSERT_TRUE(engine->isCapturing());  // a video call's track starts the camera
  engine->setCallState(calls::DNMRRTCClientStateConnecting);
  engine->setVideoEnable(false);
  EXPECT_FALSE(track->isEnabled());
  EXPECT_TRUE(engine->isCapturing());
  EXPECT_TRUE(engine->getCameraVideoCapture()->isCapturing());

  engine->setCallState(calls::DNMRRTCClientStateInCall);
  engine->setVideoEnable(false);
  EXPECT_FALSE(engine->isCapturing());
  EXPECT_FALSE(engine->getCameraVideoCapture()->isCapturing());
  engine->setVideoEnable(true);
  EXPECT_TRUE(track->isEnabled());
  EXPECT_TRUE(engine->isCapturing());
  EXPECT_TRUE(engine->getCameraVideoCapture()->isCapturing());

  // A voice call's camera stays off when the camera is switched.
  auto voice = callee(0);
  EXPECT_FALSE(voice->isCapturing());
  voice->switchCamera();
  EXPECT_FALSE(voice->isCapturing());
  EXPECT_FALSE(voice->getCameraVideoCapture()->isCapturing());
}

TEST_F(OlderEngineMedia, WithoutAVideoSenderTheSwitchIsOnlyStored) {
  testlog::LogCapture log;
  auto caller = makeEngine(true, {}, {}, rtc::PeerConnectionFactory::create());
  caller->setVideoEnable(true);
  EXPECT_TRUE(caller->videoEnable());
  EXPECT_TRUE(log.contains(QStringLiteral("Set video enable 1 fail, Track is nil")));
  caller->setSpeakerEnable(true);
  EXPECT_TRUE(caller->speakerEnable());
  EXPECT_TRUE(calls::DNMRAudioSessionManager::instance().speakerEnabled());
  caller->setSpeakerEnable(false);
}

TEST_F(OlderEngineMedia, FormatAndFrameRateChoice) {
  auto engine = callee(0);
  ASSERT_TRUE(engine->getCameraVideoCapture());
  ASSERT_EQ(engine->getCameraVideoCapture()->preferredOutputPixelFormat(), QStringLiteral("I420"));
  struct Case {
    const char* name;
    QList<rtc::CaptureFormat> formats;
    std::optional<QString> chosen;  // "WxH pixel format"
  };
  const QList<Case> cases = {
      {"nearest 1280x720",
       {format(640, 480, "YUY2"), format(1280, 720, "YUY2"), format(1920, 1080, "YUY2")},
       QStringLiteral("1280x720 YUY2")},
      {"a later equal one in the preferred format",
       {format(1280, 720, "NV12"), format(1280, 720, "I420")},
       QStringLiteral("1280x720 I420")},
      {"equal ones, none preferred: the first",
       {format(1280, 720, "NV12"), format(1280, 720, "YUY2")},
       QStringLiteral("1280x720 NV12")},
      {"distance 240 beats 500",
       {format(1280, 960, "YUY2"), format(960, 540, "YUY2")},
       QStringLiteral("1280x960 YUY2")},
      {"no formats", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtc::CaptureDevice device;
    device.formats = c.formats;
    const auto chosen = engine->selectFormatForDevice(device);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(QStringLiteral("%1x%2 %3")
                    .arg(chosen->dimensions.width())
                    .arg(chosen->dimensions.height())
                    .arg(chosen->pixelFormat),
                *c.chosen);
    }
  }
  EXPECT_EQ(DNMRRTCClient::selectFpsForFormat(format(1280, 720, "I420", {30.0, 60.0})), 60);
  EXPECT_EQ(DNMRRTCClient::selectFpsForFormat(format(1280, 720, "I420", {29.97})), 29);
  EXPECT_EQ(DNMRRTCClient::selectFpsForFormat(format(1280, 720, "I420", {})), 0);
}
