// Two real webrtcbin connections of one process call each other over host candidates.
#include "CallPeers.h"
#include "TestSupport.h"
#include "core/rtc/GstPeerConnection.h"

#include <gtest/gtest.h>

using namespace rtctest;

namespace {

rtc::Configuration hostOnly() {
  rtc::Configuration configuration;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  return configuration;
}

// Waits until `counter` stays put while `clock` moves on by `span`, then checks it stays put
// over as much again: what stopped stays stopped while the rest of the call goes on.
bool staysStill(const std::function<qint64()>& counter, const std::function<qint64()>& clock, qint64 span) {
  qint64 still = -1;
  const bool settled = testsupport::spinUntil(
      [&] {
        const qint64 before = counter();
        const qint64 start = clock();
        if (!testsupport::spinUntil([&] { return clock() >= start + span; }, 10000)) return false;
        if (counter() != before) return false;
        still = before;
        return true;
      },
      30000);
  if (!settled) return false;
  const qint64 start = clock();
  if (!testsupport::spinUntil([&] { return clock() >= start + span; }, 10000)) return false;
  return counter() == still;
}

void collectElements(GstElement* element, std::vector<GstElement*>& out) {
  out.push_back(element);
  if (!GST_IS_BIN(element)) return;
  for (GList* child = GST_BIN_CHILDREN(element); child; child = child->next)
    collectElements(GST_ELEMENT(child->data), out);
}

}  // namespace

TEST(LoopbackCall, ConnectsAndMediaFlowsBothWays) {
  CallPeers peers(hostOnly());
  ASSERT_TRUE(peers.failure.isEmpty()) << peers.failure.toStdString();
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
  EXPECT_FALSE(peers.caller.localCandidates.isEmpty());
  EXPECT_FALSE(peers.callee.localCandidates.isEmpty());
  for (const auto& candidate : peers.caller.localCandidates) {
    EXPECT_TRUE(candidate.candidate.startsWith(QLatin1String("candidate:"))) << candidate.candidate.toStdString();
    EXPECT_FALSE(candidate.sdpMid.isEmpty());
  }
  // "completed" from webrtcbin reads as connected, once.
  EXPECT_EQ(peers.caller.iceStates.count(rtc::IceConnectionState::Connected), 1);
  EXPECT_FALSE(peers.caller.iceStates.contains(rtc::IceConnectionState::Completed));
  EXPECT_EQ(peers.caller.connection->signalingState(), rtc::SignalingState::Stable);
  // Created descriptions name opus as the SDP edits look for it.
  ASSERT_EQ(peers.descriptions.size(), 2);
  EXPECT_TRUE(peers.descriptions[0].contains(QRegularExpression(QStringLiteral("a=rtpmap:111 opus/48000/2"))));
  EXPECT_TRUE(peers.descriptions[0].contains(QStringLiteral("a=fmtp:111 ")));
  ASSERT_TRUE(peers.mediaFlowsBothWays());
  // Audio bytes count before the audio stream is decoded: its start may come a little later.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return peers.caller.startedReceiving >= 2 && peers.callee.startedReceiving >= 2; }, 10000))
      << peers.caller.startedReceiving << " " << peers.callee.startedReceiving;
}

// A disabled audio track sends silence: the peer goes on receiving packets (its no-audio check
// must not take a muted side for a lost one) but hears nothing until the track is enabled again.
// A stopped camera stops what the peer receives.
TEST(LoopbackCall, DisabledAudioSendsSilenceAndStoppedCameraStopsThePictures) {
  CallPeers peers(hostOnly());
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
  ASSERT_TRUE(peers.mediaFlowsBothWays());
  CallPeer& callee = peers.callee;
  // The test tone, at 0.3 of full scale, and the silence that replaces it.
  constexpr int kHeard = 3000;
  constexpr int kSilent = 100;
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee.receivedAudioLevel() > kHeard; }, 20000))
      << callee.receivedAudioLevel();

  peers.caller.audioTrack->setEnabled(false);
  EXPECT_FALSE(peers.caller.audioTrack->isEnabled());
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee.receivedAudioLevel() < kSilent; }, 20000))
      << callee.receivedAudioLevel();
  // Silent, yet the stream goes on at a rate the engines count as audio (500 bit/s and more).
  const qint64 mutedBytes = callee.receivedBytes(rtc::MediaKind::Audio);
  const int mutedFrames = callee.remoteFrames;
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee.remoteFrames >= mutedFrames + 60; }, 20000));
  EXPECT_GT(callee.receivedBytes(rtc::MediaKind::Audio) - mutedBytes, 2 * 500 / 8);
  EXPECT_LT(callee.receivedAudioLevel(), kSilent);

  peers.caller.audioTrack->setEnabled(true);
  EXPECT_TRUE(testsupport::spinUntil([&] { return callee.receivedAudioLevel() > kHeard; }, 20000))
      << callee.receivedAudioLevel();

  peers.caller.capturer->stopCapture();
  EXPECT_FALSE(peers.caller.capturer->isCapturing());
  EXPECT_TRUE(staysStill([&] { return qint64(callee.remoteFrames); },
                         [&] { return callee.receivedBytes(rtc::MediaKind::Audio); }, 6000));
  // Starting again (the camera switch restarts the capture) brings the frames back.
  const auto camera = rtc::CameraVideoCapturer::captureDevices().value(0);
  peers.caller.capturer->startCapture(camera, camera.formats.value(0), 30);
  const int framesBack = callee.remoteFrames;
  EXPECT_TRUE(testsupport::spinUntil([&] { return callee.remoteFrames > framesBack + 5; }, 20000));
}

TEST(LoopbackCall, CloseReleasesEveryElementAndNoEventFollows) {
  CallPeers peers(hostOnly());
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
  ASSERT_TRUE(peers.mediaFlowsBothWays(3));
  auto* native = dynamic_cast<rtc::GstPeerConnection*>(peers.caller.connection.get());
  ASSERT_NE(native, nullptr);
  std::vector<GstElement*> elements;
  collectElements(native->pipelineForTesting(), elements);
  ASSERT_GT(elements.size(), 10u);
  // Watched without holding them: every element of the call must be freed.
  std::vector<GWeakRef> watched(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) g_weak_ref_init(&watched[i], elements[i]);
  const int candidatesBefore = int(peers.caller.localCandidates.size());
  const int statesBefore = int(peers.caller.iceStates.size());
  peers.caller.connection->close();
  EXPECT_EQ(peers.caller.connection->signalingState(), rtc::SignalingState::Closed);
  EXPECT_EQ(peers.caller.connection->iceConnectionState(), rtc::IceConnectionState::Closed);
  EXPECT_EQ(native->pipelineForTesting(), nullptr);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        for (GWeakRef& ref : watched)
          if (gpointer alive = g_weak_ref_get(&ref)) {
            g_object_unref(alive);
            return false;
          }
        return true;
      },
      20000));
  for (GWeakRef& ref : watched) g_weak_ref_clear(&ref);
  // Its streaming threads are gone with its elements; once what they posted has run, the caller
  // has heard nothing more.
  EXPECT_TRUE(testsupport::drain());
  EXPECT_EQ(peers.caller.localCandidates.size(), candidatesBefore);
  EXPECT_EQ(peers.caller.iceStates.size(), statesBefore);
  // Operations after close do nothing, and their completions still answer.
  peers.caller.connection->addIceCandidate(peers.callee.localCandidates.value(0));
  bool answered = false;
  peers.caller.connection->createOffer(
      {}, [&](const auto& offer, const auto& error) { answered = !offer && error.has_value(); });
  EXPECT_TRUE(testsupport::spinUntil([&] { return answered; }));
}
