// Two real webrtcbin connections of one process call each other over host candidates.
#include "CallPeers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace rtctest;

TEST(LoopbackCall, OfferAnswerConnectsAndMediaFlowsBothWays) {
  rtc::Configuration configuration;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  CallPeers peers(configuration);
  ASSERT_TRUE(peers.failure.isEmpty()) << peers.failure.toStdString();
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
  EXPECT_FALSE(peers.caller.localCandidates.isEmpty());
  EXPECT_FALSE(peers.callee.localCandidates.isEmpty());
  ASSERT_TRUE(peers.mediaFlowsBothWays());
  peers.caller.stats();
}
