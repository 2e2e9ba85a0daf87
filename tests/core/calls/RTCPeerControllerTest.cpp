// The peer connection controller over the real layer: negotiation, candidates, a loopback call,
// statistics, close and a controller without factory.
#include "core/calls/RTCPeerController.h"
#include "core/calls/SdpEdits.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using calls::RTCPeerController;

namespace {

class RTCPeerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { rtc::MediaDevices::setUseTestSourcesForTesting(true); }
  void TearDown() override { rtc::MediaDevices::setUseTestSourcesForTesting(false); }

  static std::unique_ptr<RTCPeerController> makeController(bool video = false) {
    return std::make_unique<RTCPeerController>(QList<calls::TurnServerModel>{}, video);
  }
};

// Two controllers wired to each other as the call client wires one to the service: offer,
// answer and trickled candidates.
struct LoopbackCall {
  std::unique_ptr<RTCPeerController> caller;
  std::unique_ptr<RTCPeerController> callee;
  int answers = 0;

  LoopbackCall()
      : caller(std::make_unique<RTCPeerController>(QList<calls::TurnServerModel>{}, false)),
        callee(std::make_unique<RTCPeerController>(QList<calls::TurnServerModel>{}, false)) {
    caller->didCandidateGenerated = [this](const rtc::IceCandidate& c) { callee->addIceCandidate(c); };
    callee->didCandidateGenerated = [this](const rtc::IceCandidate& c) { caller->addIceCandidate(c); };
    caller->createOfferSuccess = [this](const rtc::SessionDescription& offer) {
      caller->localSDP = offer;
      caller->setLocalSDPtoPeerConnection();
      callee->remoteSDP = offer;
      callee->setRemoteSDPtoPeerConnection();
    };
    callee->createAnswerSuccess = [this](const rtc::SessionDescription& answer) {
      ++answers;
      // The answer is stored before the owner hears of it.
      EXPECT_TRUE(callee->localSDP.has_value());
      if (callee->localSDP) {
        EXPECT_EQ(callee->localSDP->sdp, answer.sdp);
      }
      EXPECT_EQ(answer.type, rtc::SdpType::Answer);
      callee->setLocalSDPtoPeerConnection();
      caller->remoteSDP = answer;
      caller->setRemoteSDPtoPeerConnection();
    };
  }
};

bool connected(const RTCPeerController& controller) {
  const rtc::IceConnectionState state = controller.iceConnectionState();
  return state == rtc::IceConnectionState::Connected || state == rtc::IceConnectionState::Completed;
}

}  // namespace

TEST_F(RTCPeerControllerTest, WithoutFactoryEveryOperationOnlyLogs) {
  testlog::LogCapture log;
  RTCPeerController controller({}, true, nullptr);
  EXPECT_TRUE(log.contains("RTCPeerController init(turnServers:isVideoEnable:) factory nil "));
  EXPECT_FALSE(controller.peerConnection);
  EXPECT_FALSE(controller.isVideoEnable);  // the flag is not stored without a factory

  int failed = 0;
  controller.createOfferFailed = [&] { ++failed; };
  controller.createOffer();
  EXPECT_EQ(failed, 1);  // at once, inside createOffer
  EXPECT_TRUE(log.contains("RTCPeerController createOffer() "));
  EXPECT_TRUE(log.contains("RTCPeerController createOffer peerConnection nil "));

  int answers = 0;
  controller.createAnswerSuccess = [&](const rtc::SessionDescription&) { ++answers; };
  controller.createAnswer();
  EXPECT_TRUE(log.contains("RTCPeerController createAnswer peerConnection nil "));
  controller.remoteSDP = rtc::SessionDescription{rtc::SdpType::Offer, QStringLiteral("v=0\r\n")};
  controller.localSDP = rtc::SessionDescription{rtc::SdpType::Offer, QStringLiteral("v=0\r\n")};
  controller.setRemoteSDPtoPeerConnection();
  controller.setLocalSDPtoPeerConnection();
  controller.addIceCandidate({QStringLiteral("candidate:1 1 udp 1 127.0.0.1 9 typ host"), QStringLiteral("0"), 0, {}});
  controller.checkStats();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(log.contains("RTCPeerController addIceCandidate(_:) "));
  EXPECT_EQ(log.lines("RTCPeerController setRemoteDescription").size(), 0);
  EXPECT_EQ(controller.signalingState(), rtc::SignalingState::Closed);
  EXPECT_EQ(controller.iceConnectionState(), rtc::IceConnectionState::Closed);
  EXPECT_FALSE(controller.peerReady());
  EXPECT_FALSE(controller.peerOK());

  // The media operations log the missing connection.
  controller.setPeerAudioSenderEnable(true);
  controller.setPeerAudioReceiverEnable(true);
  controller.setMaxBitrateForPeerConnectionAudioSender(std::nullopt);
  EXPECT_TRUE(log.contains("RTCPeerController setPeerAudioSenderEnable(_:) peerConnection is nil "));
  EXPECT_TRUE(log.contains("RTCPeerController setPeerAudioReceiverEnable(_:) remoteAudioTrack is nil "));
  EXPECT_TRUE(log.contains("RTCPeerController setMaxBitrateForPeerConnectionAudioSender(_:) peerConnection is nil "));
  EXPECT_FALSE(controller.createLocalVideoTrack());
  EXPECT_TRUE(log.contains("RTCPeerController createLocalVideoTrack() factory nil "));
}

TEST_F(RTCPeerControllerTest, OfferIsEditedAndLeftForTheOwnerToStore) {
  auto controller = makeController();
  std::optional<rtc::SessionDescription> offer;
  controller->createOfferSuccess = [&](const rtc::SessionDescription& sdp) { offer = sdp; };
  controller->createOffer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return offer.has_value(); }, 15000));
  EXPECT_EQ(offer->type, rtc::SdpType::Offer);
  EXPECT_FALSE(controller->localSDP.has_value());
  // The opus cap and opus first in the audio line.
  EXPECT_TRUE(offer->sdp.contains(QStringLiteral("maxaveragebitrate=16000"))) << offer->sdp.toStdString();
  // Already edited: editing again changes nothing.
  EXPECT_EQ(offer->sdp, calls::PeerSdpEdits::changeLocalSDP(*offer).sdp);
}

TEST_F(RTCPeerControllerTest, RemoteOfferGivesOneAnswerAndRemoteAnswerNone) {
  testlog::LogCapture log;
  LoopbackCall call;
  call.caller->createOffer();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        // Each side's description result comes after its state change: both are waited for.
        return call.answers == 1 && call.caller->signalingState() == rtc::SignalingState::Stable &&
               call.callee->signalingState() == rtc::SignalingState::Stable &&
               log.count("RTCPeerController setRemoteDescription success ") == 2;
      },
      15000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(call.answers, 1);
  // One answer in all: the caller, whose offer is stored, makes none.
  EXPECT_EQ(log.count("RTCPeerController createAnswer() "), 1);
  EXPECT_EQ(log.count("RTCPeerController setRemoteDescription success "), 2);
  EXPECT_TRUE(log.lines().filter(QStringLiteral("a=ice-pwd")).isEmpty());
}

TEST_F(RTCPeerControllerTest, LoopbackCallConnectsAndStatisticsShowReceivedAudio) {
  LoopbackCall call;
  QList<rtc::IceConnectionState> callerStates;
  call.caller->didIceConnectionStateChanged = [&](rtc::IceConnectionState s) { callerStates.append(s); };
  int receiving = 0;
  call.callee->didStartReceivingOn = [&](const rtc::RtpTransceiverPtr& t) { receiving += t ? 1 : 0; };
  call.caller->createOffer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return connected(*call.caller) && connected(*call.callee); }, 20000));
  EXPECT_TRUE(callerStates.contains(rtc::IceConnectionState::Connected));
  // peerReady follows the state the layer reports: connected only.
  EXPECT_EQ(call.caller->peerReady(), call.caller->iceConnectionState() == rtc::IceConnectionState::Connected);
  ASSERT_TRUE(call.caller->peerReady()) << "the layer reports ICE state "
                                        << static_cast<int>(call.caller->iceConnectionState());

  // The remote audio plays only once enabled; statistics then show it arriving.
  call.caller->setPeerAudioReceiverEnable(true);
  EXPECT_FALSE(call.caller->peerOK());  // no statistics read yet
  // One round of statistics at a time: a second request after checkStats completes after it.
  bool inFlight = false;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        if (call.caller->peerOK()) return true;
        if (!inFlight) {
          inFlight = true;
          call.caller->checkStats();
          call.caller->peerConnection->getStats([&](const QList<rtc::StatsReport>&) { inFlight = false; });
        }
        return false;
      },
      20000));
  EXPECT_GT(call.caller->statsBuilder.receiveAudioBitrate(), 0.0);
  EXPECT_GT(receiving, 0);
}

TEST_F(RTCPeerControllerTest, CloseTwiceAndCandidatesAfterCloseAreDropped) {
  testlog::LogCapture log;
  LoopbackCall call;
  QList<rtc::IceCandidate> candidates;
  call.caller->didCandidateGenerated = [&](const rtc::IceCandidate& c) { candidates.append(c); };
  // Only this test hands candidates on, so the log counts its own calls.
  call.callee->didCandidateGenerated = nullptr;
  call.caller->createOffer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !candidates.isEmpty(); }, 15000));

  // Queued before close, handed on after it: the closed connection never sees it.
  call.callee->addIceCandidate(candidates.first());
  call.callee->close();
  EXPECT_FALSE(call.callee->peerConnection);
  EXPECT_FALSE(call.callee->isVideoCapturing);
  call.callee->close();
  call.callee->addIceCandidate(candidates.first());
  call.callee->removeIceCandidates(candidates);
  call.callee->checkStats();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(log.count("RTCPeerController addIceCandidate(_:) "), 2);
  EXPECT_EQ(call.callee->signalingState(), rtc::SignalingState::Closed);
  EXPECT_EQ(call.callee->iceConnectionState(), rtc::IceConnectionState::Closed);
  EXPECT_FALSE(call.callee->peerReady());
  // Tracks and capturer outlive close.
  EXPECT_TRUE(call.callee->localVideoTrack);
  EXPECT_TRUE(call.callee->videoCapturer);
  EXPECT_FALSE(call.callee->videoCapturer->isCapturing());
}
