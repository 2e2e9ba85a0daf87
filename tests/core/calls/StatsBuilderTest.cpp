// The bit-rate tracker's rates and texts, and what the statistics builder takes from each kind
// of report: routing, the figures, the delay samples.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/calls/ARDStatsBuilder.h"

using calls::ARDBitrateTracker;
using calls::ARDStatsBuilder;

namespace {

struct ManualClock {
  std::shared_ptr<double> now = std::make_shared<double>(50.0);
  calls::MediaClock clock() const {
    return [n = now] { return *n; };
  }
};

rtc::StatsReport audioReceiving(const QString& delayMs) {
  return {"ssrc_2_recv", "ssrc", {{"audioOutputLevel", "3"}, {"googCurrentDelayMs", delayMs}}};
}

}  // namespace

TEST(BitrateTrackerTest, RateTexts) {
  const std::pair<double, const char*> cases[] = {
      {0, "0bps"},       {800, "800bps"},       {1000, "1000bps"},     {1001, "1Kbps"},
      {64000, "64Kbps"}, {1000000, "1000Kbps"}, {1000001, "1.00Mbps"}, {2500000, "2.50Mbps"},
  };
  for (const auto& [bitrate, text] : cases) EXPECT_EQ(ARDBitrateTracker::bitrateStringForBitrate(bitrate), text);
}

// The first update divides by the whole clock reading; later ones by the interval since the
// previous one; a counter that goes back restarts from 0 and says so.
TEST(BitrateTrackerTest, RateOverTheIntervalAndResetOnAFallingCounter) {
  ManualClock clock;
  ARDBitrateTracker tracker(clock.clock());
  EXPECT_EQ(tracker.bitrate(), 0);
  tracker.updateBitrateWithCurrentByteCount(1000);
  EXPECT_DOUBLE_EQ(tracker.bitrate(), 1000 * 8 / 50.0);
  *clock.now += 2;
  tracker.updateBitrateWithCurrentByteCount(1250);
  EXPECT_DOUBLE_EQ(tracker.bitrate(), 1000);
  EXPECT_EQ(tracker.bitrateString(), "1000bps");

  testlog::LogCapture log;
  *clock.now += 4;
  tracker.updateBitrateWithCurrentByteCount(500);
  EXPECT_DOUBLE_EQ(tracker.bitrate(), 500 * 8 / 4.0);
  EXPECT_TRUE(log.waitFor("Do reset bitrate check"));

  // Two readings within one clock tick keep the last rate instead of dividing by zero.
  tracker.updateBitrateWithCurrentByteCount(900);
  EXPECT_DOUBLE_EQ(tracker.bitrate(), 1000);
}

// Each report kind lands in its own figures; reports that pick no kind change nothing.
TEST(StatsBuilderTest, ReportsAreRoutedByTypeIdAndKey) {
  ManualClock clock;
  ARDStatsBuilder builder(clock.clock());
  const QString before = builder.statsString().section('\n', 1);
  const rtc::StatsReport ignored[] = {
      {"Conn-0", "googCandidatePair", {{"googActiveConnection", "false"}, {"googRtt", "9"}}},
      {"Conn-1", "googCandidatePair", {{"googRtt", "9"}}},
      {"ssrc_1", "ssrc", {{"audioInputLevel", "1"}, {"packetsSent", "5"}}},
      {"ssrc_1_send", "ssrc", {{"packetsSent", "5"}}},  // neither video nor audio
      {"track_1_send", "ssrc", {{"audioInputLevel", "1"}, {"packetsSent", "5"}}},
      {"bwe", "VideoBweX", {{"googAvailableSendBandwidth", "5000"}}},
  };
  for (const rtc::StatsReport& r : ignored) builder.parseStatsReport(r);
  EXPECT_EQ(builder.statsString().section('\n', 1), before);
  EXPECT_TRUE(builder.sendPackets.isNull());
  EXPECT_TRUE(builder.connRtt.isNull());

  builder.parseStatsReport({"Conn-2",
                            "googCandidatePair",
                            {{"googActiveConnection", "true"},
                             {"googRtt", "42"},
                             {"googLocalCandidateType", "srflx"},
                             {"googRemoteCandidateType", "relay"},
                             {"googTransportType", "udp"},
                             {"googLocalAddress", "198.51.100.2:4000"},
                             {"googRemoteAddress", "203.0.113.9:3478"},
                             {"bytesSent", "1000"}}});
  builder.parseStatsReport({"bweforvideo",
                            "VideoBwe",
                            {{"googAvailableSendBandwidth", "2500000"},
                             {"googAvailableReceiveBandwidth", "64000"},
                             {"googActualEncBitrate", "800"},
                             {"googTargetEncBitrate", "1000001"}}});
  builder.parseStatsReport({"ssrc_3_send",
                            "ssrc",
                            {{"googFrameRateSent", "30"},
                             {"googCodecName", "VP8"},
                             {"googFrameWidthSent", "640"},
                             {"googFrameHeightSent", "480"},
                             {"qpSum", "100"},
                             {"framesEncoded", "10"}}});
  builder.parseStatsReport(
      {"ssrc_3_send", "ssrc", {{"googFrameRateSent", "30"}, {"qpSum", "160"}, {"framesEncoded", "14"}}});
  // An id with both words is taken as both a sending and a receiving report.
  builder.parseStatsReport({"ssrc_4_send_recv",
                            "ssrc",
                            {{"audioInputLevel", "2"},
                             {"audioOutputLevel", "5"},
                             {"googCodecName", "opus"},
                             {"packetsSent", "120"},
                             {"packetsReceived", "118"},
                             {"googJitterReceived", "7"}}});
  builder.parseStatsReport(
      {"ssrc_5_recv", "ssrc", {{"googFrameWidthReceived", "320"}, {"googFrameRateReceived", "15"}}});

  EXPECT_EQ(builder.connRtt, "42");
  EXPECT_EQ(builder.localCandidateType(), "srflx");
  EXPECT_EQ(builder.remoteCandidateType(), "relay");
  EXPECT_EQ(builder.rtpType(), "udp");
  EXPECT_EQ(builder.localAddress, "198.51.100.2:4000");
  EXPECT_EQ(builder.remoteAddress, "203.0.113.9:3478");
  EXPECT_EQ(builder.connSendBitrate, "160bps");  // 1000 bytes over the first 50 s
  EXPECT_EQ(builder.availableSendBw, "2.50Mbps");
  EXPECT_EQ(builder.availableRecvBw, "64Kbps");
  EXPECT_EQ(builder.actualEncBitrate, "800bps");
  EXPECT_EQ(builder.targetEncBitrate, "1.00Mbps");
  EXPECT_EQ(builder.videoSendCodec, "VP8");
  EXPECT_EQ(builder.calculateAvgQP(), 15);  // (160 - 100) / (14 - 10)
  EXPECT_EQ(builder.localAudioCodec(), "opus");
  EXPECT_EQ(builder.remoteAudioCodec(), "opus");
  EXPECT_EQ(builder.sendPackets, "120");
  EXPECT_EQ(builder.receivePackets, "118");
  EXPECT_EQ(builder.sendJitter, 7);
  EXPECT_EQ(builder.receiveJitter, 7);
  EXPECT_EQ(builder.audioOutputLevel, 5);
  EXPECT_EQ(builder.videoRecvWidth, "320");
  EXPECT_TRUE(builder.videoSendBitrate.isNull());

  const QStringList lines = builder.statsString().split('\n');
  ASSERT_EQ(lines.size(), 10);
  EXPECT_TRUE(lines.at(0).startsWith("(cpu)")) << lines.at(0).toStdString();
  EXPECT_EQ(lines.at(1), "CN 42ms | srflx->relay/udp | (s)160bps | (r)(null)");
  EXPECT_EQ(lines.at(2), "VS (input) (null)x(null)@(null)fps | (sent) 640x480@30fps");
  EXPECT_EQ(lines.at(4), "AvgQP (past 4 encoded frames) = 15");
  EXPECT_EQ(lines.at(9), "AudioOutputLevel:5");
}

// The delay figures of the samples; none gives zeros.
TEST(StatsBuilderTest, DelayFigures) {
  struct Case {
    QStringList samples;
    int max, min, over;
    double avg, stdDev;
  };
  const Case cases[] = {
      {{}, 0, 0, 0, 0, 0},
      {{"100", "200", "600"}, 600, 100, 1, 300, 216.02468994692867},
      {{"500"}, 500, 500, 0, 500, 0},
      {{"501", "501"}, 501, 501, 2, 501, 0},
  };
  for (const Case& c : cases) {
    ARDStatsBuilder builder;
    for (const QString& s : c.samples) builder.parseStatsReport(audioReceiving(s));
    EXPECT_EQ(builder.delaySecArray.size(), c.samples.size());
    EXPECT_EQ(builder.maxDelay(), c.max) << c.samples.join(',').toStdString();
    EXPECT_EQ(builder.minDelay(), c.min);
    EXPECT_EQ(builder.overDelayCount(), c.over);
    EXPECT_DOUBLE_EQ(builder.avgDelay(), c.avg);
    EXPECT_NEAR(builder.stdDelay(), c.stdDev, 1e-9);
  }
  EXPECT_FALSE(ARDStatsBuilder::meanOf({}));
  EXPECT_FALSE(ARDStatsBuilder::standardDeviationOf({}));
}
