// Relay-only calls through a real TURN server on loopback, and what their log holds.
#include "CallPeers.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "TurnServer.h"

#include <gtest/gtest.h>

using namespace rtctest;

namespace {

// Characters that must survive the TURN URL's user information.
const QString kUser = QStringLiteral("caller-1");
const QString kPassword = QStringLiteral("s3cr&t/p@ss+word%");

rtc::Configuration relayOnly(const testturn::TurnServer& server) {
  rtc::Configuration configuration;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  configuration.iceTransportPolicy = rtc::IceTransportPolicy::Relay;
  configuration.iceServers.append(rtc::IceServer{{server.url()}, kUser, kPassword, false});
  return configuration;
}

std::optional<rtc::StatsReport> activePair(const CallPeer& peer) {
  for (const auto& r : peer.stats())
    if (r.type == QLatin1String("googCandidatePair") &&
        r.values.value(QStringLiteral("googActiveConnection")) == QLatin1String("true"))
      return r;
  return std::nullopt;
}

bool startServer(testturn::TurnServer& server) {
  if (server.start(kUser, kPassword)) return true;
  if (!server.missing()) ADD_FAILURE() << server.error().toStdString();
  return false;
}

}  // namespace

TEST(RelayCall, MediaFlowsOverRelayCandidates) {
  testturn::TurnServer server;
  if (!startServer(server)) GTEST_SKIP() << server.error().toStdString();
  CallPeers peers(relayOnly(server));
  ASSERT_TRUE(peers.connect()) << peers.failure.toStdString()
                               << "; the TURN server's log: " << server.logFile().toStdString();
  ASSERT_FALSE(peers.caller.localCandidates.isEmpty());
  for (const auto& candidate : peers.caller.localCandidates)
    EXPECT_TRUE(candidate.candidate.contains(QStringLiteral(" typ relay"))) << candidate.candidate.toStdString();
  ASSERT_TRUE(peers.mediaFlowsBothWays());
  for (const CallPeer* peer : {&peers.caller, &peers.callee}) {
    const auto pair = activePair(*peer);
    ASSERT_TRUE(pair) << peer->name.toStdString();
    EXPECT_EQ(pair->values.value(QStringLiteral("googLocalCandidateType")), QStringLiteral("relay"));
    EXPECT_EQ(pair->values.value(QStringLiteral("googRemoteCandidateType")), QStringLiteral("relay"));
  }
}

// The whole call's log, with a TURN server and its credentials configured, holds neither the
// TURN password nor any ICE password.
TEST(RelayCall, TheLogHoldsNoTurnOrIcePassword) {
  testturn::TurnServer server;
  if (!startServer(server)) GTEST_SKIP() << server.error().toStdString();
  testlog::LogCapture log;
  rtc::Configuration configuration = relayOnly(server);
  configuration.iceTransportPolicy = rtc::IceTransportPolicy::All;
  QStringList icePasswords;
  {
    CallPeers peers(configuration);
    ASSERT_TRUE(peers.connect()) << peers.failure.toStdString();
    ASSERT_TRUE(peers.mediaFlowsBothWays(3));
    peers.caller.stats();
    for (const QString& sdp : peers.descriptions)
      for (const QString& line : sdp.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("a=ice-pwd:"))) icePasswords.append(line.mid(10));
    peers.close();
  }
  ASSERT_FALSE(icePasswords.isEmpty());
  const QStringList lines = log.lines();
  // The descriptions and the TURN server are logged, cleaned.
  ASSERT_FALSE(lines.filter(QStringLiteral("RTC created offer")).isEmpty());
  ASSERT_FALSE(
      lines.filter(QStringLiteral("RTC ICE server ") + server.url().section(QLatin1Char('?'), 0, 0)).isEmpty());
  const QString encodedPassword = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
    EXPECT_FALSE(line.contains(encodedPassword)) << line.toStdString();
    for (const QString& pwd : icePasswords) EXPECT_FALSE(line.contains(pwd)) << line.toStdString();
  }
}
