// The legacy statistics of a running loopback call, as the statistics builder reads them.
#include "CallPeers.h"
#include "TestSupport.h"
#include "core/rtc/GstPeerConnection.h"
#include "core/rtc/StatsMapping.h"

#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

using namespace rtctest;

namespace {

std::optional<rtc::StatsReport> ssrcReport(const QList<rtc::StatsReport>& reports, const QString& media,
                                           const QString& direction) {
  for (const auto& r : reports)
    if (r.type == QLatin1String("ssrc") && r.reportId.endsWith(direction) &&
        r.values.value(QStringLiteral("mediaType")) == media)
      return r;
  return std::nullopt;
}

qint64 value(const rtc::StatsReport& report, const char* key) {
  bool ok = false;
  const qint64 v = report.values.value(QString::fromLatin1(key)).toLongLong(&ok);
  return ok ? v : -1;
}

}  // namespace

TEST(LegacyStats, RunningCallGivesTheKeysTheStatisticsBuilderReads) {
  rtc::Configuration configuration;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  CallPeers peers(configuration);
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
  ASSERT_TRUE(peers.mediaFlowsBothWays(20));
  // Levels and sizes come from the media itself: wait until each has been measured once.
  QList<rtc::StatsReport> reports;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        reports = peers.caller.stats();
        auto recvAudio = ssrcReport(reports, QStringLiteral("audio"), QStringLiteral("_recv"));
        auto recvVideo = ssrcReport(reports, QStringLiteral("video"), QStringLiteral("_recv"));
        bool rtt = false;  // known once the peers have exchanged RTCP reports
        for (const auto& r : reports)
          rtt = rtt || (r.type == QLatin1String("googCandidatePair") && r.values.contains(QStringLiteral("googRtt")));
        return rtt && recvAudio && recvAudio->values.contains(QStringLiteral("audioOutputLevel")) && recvVideo &&
               recvVideo->values.contains(QStringLiteral("googFrameWidthReceived"));
      },
      20000));

  const auto sendAudio = ssrcReport(reports, QStringLiteral("audio"), QStringLiteral("_send"));
  ASSERT_TRUE(sendAudio);
  EXPECT_TRUE(sendAudio->reportId.startsWith(QLatin1String("ssrc_")));
  EXPECT_EQ(sendAudio->values.value(QStringLiteral("googCodecName")), QStringLiteral("opus"));
  EXPECT_GT(value(*sendAudio, "bytesSent"), 0);
  EXPECT_GT(value(*sendAudio, "packetsSent"), 0);
  const qint64 inputLevel = value(*sendAudio, "audioInputLevel");
  EXPECT_GT(inputLevel, 0);  // the test tone is not silent
  EXPECT_LE(inputLevel, 32767);

  const auto sendVideo = ssrcReport(reports, QStringLiteral("video"), QStringLiteral("_send"));
  ASSERT_TRUE(sendVideo);
  EXPECT_EQ(sendVideo->values.value(QStringLiteral("googCodecName")), QStringLiteral("VP8"));
  EXPECT_EQ(value(*sendVideo, "googFrameWidthSent"), 640);
  EXPECT_EQ(value(*sendVideo, "googFrameHeightSent"), 480);
  EXPECT_GT(value(*sendVideo, "googFrameRateSent"), 0);
  // Frames per second of a 30 fps source: a loaded machine's encoder catches up in bursts, which
  // a one-second window shows as up to twice the rate; a count or a rate per millisecond would not fit.
  EXPECT_LE(value(*sendVideo, "googFrameRateSent"), 60);
  EXPECT_GT(value(*sendVideo, "framesEncoded"), 20);
  EXPECT_GT(value(*sendVideo, "bytesSent"), 0);

  const auto recvAudio = ssrcReport(reports, QStringLiteral("audio"), QStringLiteral("_recv"));
  ASSERT_TRUE(recvAudio);
  EXPECT_EQ(recvAudio->values.value(QStringLiteral("googCodecName")), QStringLiteral("opus"));
  EXPECT_GT(value(*recvAudio, "bytesReceived"), 0);
  EXPECT_GT(value(*recvAudio, "packetsReceived"), 0);
  EXPECT_GE(value(*recvAudio, "packetsLost"), 0);
  EXPECT_GE(value(*recvAudio, "googJitterReceived"), 0);
  EXPECT_GT(value(*recvAudio, "audioOutputLevel"), 0);
  const qint64 delay = value(*recvAudio, "googCurrentDelayMs");
  EXPECT_GT(delay, 0);
  EXPECT_LT(delay, 5000);

  const auto recvVideo = ssrcReport(reports, QStringLiteral("video"), QStringLiteral("_recv"));
  ASSERT_TRUE(recvVideo);
  EXPECT_EQ(recvVideo->values.value(QStringLiteral("googCodecName")), QStringLiteral("VP8"));
  EXPECT_EQ(value(*recvVideo, "googFrameWidthReceived"), 640);
  EXPECT_EQ(value(*recvVideo, "googFrameHeightReceived"), 480);
  EXPECT_GT(value(*recvVideo, "bytesReceived"), 0);

  std::optional<rtc::StatsReport> pair;
  for (const auto& r : reports)
    if (r.type == QLatin1String("googCandidatePair") &&
        r.values.value(QStringLiteral("googActiveConnection")) == QLatin1String("true"))
      pair = r;
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->values.value(QStringLiteral("googLocalCandidateType")), QStringLiteral("local"));
  EXPECT_EQ(pair->values.value(QStringLiteral("googRemoteCandidateType")), QStringLiteral("local"));
  EXPECT_EQ(pair->values.value(QStringLiteral("googTransportType")), QStringLiteral("udp"));
  QStringList callerAddresses, calleeAddresses;
  for (const auto& c : peers.caller.localCandidates) callerAddresses.append(rtc::candidateAddress(c.candidate));
  for (const auto& c : peers.callee.localCandidates) calleeAddresses.append(rtc::candidateAddress(c.candidate));
  EXPECT_TRUE(callerAddresses.contains(pair->values.value(QStringLiteral("googLocalAddress"))));
  EXPECT_TRUE(calleeAddresses.contains(pair->values.value(QStringLiteral("googRemoteAddress"))));
  EXPECT_GT(value(*pair, "bytesSent"), value(*sendAudio, "bytesSent"));
  EXPECT_GT(value(*pair, "bytesReceived"), 0);
  EXPECT_GE(value(*pair, "googRtt"), 0);

  std::optional<rtc::StatsReport> bwe;
  for (const auto& r : reports)
    if (r.type == QLatin1String("VideoBwe")) bwe = r;
  ASSERT_TRUE(bwe);
  EXPECT_GT(value(*bwe, "googTargetEncBitrate"), 0);
  EXPECT_FALSE(bwe->values.contains(QStringLiteral("googAvailableSendBandwidth")));  // not known here
}

TEST(LegacyStats, SenderParametersCapTheEncoders) {
  rtc::Configuration configuration;
  CallPeers peers(configuration);
  ASSERT_TRUE(peers.failure.isEmpty());
  for (const auto& sender : peers.caller.connection->senders()) {
    auto* native = dynamic_cast<rtc::GstRtpSender*>(sender.get());
    ASSERT_NE(native, nullptr);
    rtc::RtpParameters parameters = sender->parameters();
    ASSERT_EQ(parameters.encodings.size(), 1);
    const bool audio = sender->track()->kind() == rtc::MediaKind::Audio;
    parameters.encodings[0].maxBitrateBps = audio ? 1'000'000 : 2'048'000;
    parameters.encodings[0].minBitrateBps = 12'288;
    EXPECT_TRUE(sender->setParameters(parameters));
    // opusenc's range ends at 650 kbit/s.
    EXPECT_EQ(native->targetBitrate(), audio ? 650'000 : 2'048'000);
    EXPECT_EQ(sender->parameters().encodings[0].minBitrateBps, 12'288);
    parameters.encodings[0].maxBitrateBps = 0;
    EXPECT_FALSE(sender->setParameters(parameters));
    EXPECT_EQ(native->targetBitrate(), audio ? 650'000 : 2'048'000);
  }
}

namespace {

GstStructure* inbound(guint ssrc, const char* kind, guint64 packets) {
  return gst_structure_new("application/x-webrtc-stats", "type", GST_TYPE_WEBRTC_STATS_TYPE,
                           GST_WEBRTC_STATS_INBOUND_RTP, "ssrc", G_TYPE_UINT, ssrc, "kind", G_TYPE_STRING, kind,
                           "packets-received", G_TYPE_UINT64, packets, "bytes-received", G_TYPE_UINT64, packets * 80,
                           nullptr);
}

}  // namespace

// webrtcbin lists a receiving stream for an SSRC that never sends beside the one that does: the
// idle one is left out next to a live stream of its kind (the builder would read the pair as one
// counter falling back to 0), and kept while it is the only one of its kind.
TEST(LegacyStats, ReceivingStreamThatNeverReceivedIsLeftOutBesideALiveOne) {
  gst_init(nullptr, nullptr);
  GstStructure* stats = gst_structure_new_empty("application/x-webrtc-stats");
  const std::pair<const char*, GstStructure*> entries[] = {
      {"inbound-live-audio", inbound(11, "audio", 50)},
      {"inbound-idle-audio", inbound(12, "audio", 0)},
      {"inbound-idle-video", inbound(13, "video", 0)},
  };
  for (const auto& [name, entry] : entries) {
    gst_structure_set(stats, name, GST_TYPE_STRUCTURE, entry, nullptr);
    gst_structure_free(entry);
  }
  QStringList ids;
  for (const rtc::StatsReport& report : rtc::legacyReports(stats, {}))
    if (report.type == QLatin1String("ssrc")) ids << report.reportId;
  gst_structure_free(stats);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"ssrc_11_recv", "ssrc_13_recv"}));
}
