// Both ICE configuration builders, the deployment's STUN list, the TURN list reply, the
// constraints, state names and transceiver lookup.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "LogCapture.h"
#include "core/calls/BVRTCUtil.h"
#include "core/calls/TurnServerModel.h"

using calls::BVRTCUtil;

namespace {

// Checks how relay and STUN records from the service become an rtc::Configuration. Two builders
// are covered, one taking SignalICEServer records with a relay-only switch and one taking
// TurnServerModel records; both put the six default STUN servers first and the accepted records
// after them in their given order. Small helpers build the inputs and flatten the added servers to
// text, so one list comparison covers selection, order, credentials and TLS policy. Fake
// transceivers and a stub peer connection serve the lookup by media kind.
calls::SignalICEServer record(const QString& url, const QString& username = {}, const QString& password = {}) {
  calls::SignalICEServer server;
  server.url = url;
  server.username = username;
  server.password = password;
  return server;
}

// Takes the record as JSON so that missing and mistyped keys can be tested, which a filled struct
// could not express.
calls::TurnServerModel turn(const char* json) {
  return calls::TurnServerModel(QJsonDocument::fromJson(json).object());
}

// The servers after the default STUN entries, as "url user credential secure" texts.
QStringList addedServers(const rtc::Configuration& configuration) {
  QStringList added;
  // Skips the six defaults. Empty fields keep their blanks and the flag prints as 1 or 0, so a
  // STUN server without credentials reads "stun:stun.example.net:3478   0" with three blanks.
  for (const rtc::IceServer& s : configuration.iceServers.mid(6))
    added << QStringLiteral("%1 %2 %3 %4").arg(s.urls.join(','), s.username, s.credential).arg(s.secureTlsPolicy);
  return added;
}

// Both builders must agree on these fields. The defaults are compared by URL and position, so an
// added record placed before them would fail here.
void expectCommonFields(const rtc::Configuration& configuration) {
  EXPECT_EQ(configuration.iceServers.mid(0, 6).size(), 6);
  for (qsizetype i = 0; i < 6; ++i)
    EXPECT_EQ(configuration.iceServers.at(i).urls, BVRTCUtil::getDefaultStunServers().at(i).urls);
  EXPECT_TRUE(configuration.unifiedPlan);
  EXPECT_TRUE(configuration.allNetworks);
  EXPECT_TRUE(configuration.gatherContinually);
  EXPECT_FALSE(configuration.tcpCandidates);
  EXPECT_EQ(configuration.bundlePolicy, rtc::BundlePolicy::MaxBundle);
}

// Knows only its kind and mid. Sender and receiver are null, so a lookup has to decide by
// mediaType() and must not reach through to a track.
class FakeTransceiver : public rtc::RtpTransceiver {
 public:
  FakeTransceiver(rtc::MediaKind kind, QString mid) : kind_(kind), mid_(std::move(mid)) {}
  rtc::MediaKind mediaType() const override { return kind_; }
  QString mid() const override { return mid_; }
  rtc::RtpSenderPtr sender() const override { return nullptr; }
  rtc::RtpReceiverPtr receiver() const override { return nullptr; }

 private:
  rtc::MediaKind kind_;
  QString mid_;
};

// Only the transceiver list is asked of it.
class TransceiverList : public rtc::PeerConnection {
 public:
  // Set directly by the test. An empty list stands for a connection that has no transceivers yet.
  QList<rtc::RtpTransceiverPtr> list;
  QList<rtc::RtpTransceiverPtr> transceivers() const override { return list; }
  rtc::RtpSenderPtr addTrack(const rtc::MediaStreamTrackPtr&, const QStringList&) override { return nullptr; }
  QList<rtc::RtpSenderPtr> senders() const override { return {}; }
  // The completion is dropped without being called, here and in the stubs below, so this class
  // cannot serve code that waits for one.
  void createOffer(const rtc::MediaConstraints&, rtc::DescriptionCompletion) override {}
  void createAnswer(const rtc::MediaConstraints&, rtc::DescriptionCompletion) override {}
  void setLocalDescription(const rtc::SessionDescription&, rtc::ErrorCompletion) override {}
  void setRemoteDescription(const rtc::SessionDescription&, rtc::ErrorCompletion) override {}
  void addIceCandidate(const rtc::IceCandidate&) override {}
  void removeIceCandidates(const QList<rtc::IceCandidate>&) override {}
  void getStats(rtc::StatsCompletion) override {}
  void close() override {}
  rtc::SignalingState signalingState() const override { return rtc::SignalingState::Stable; }
  rtc::IceConnectionState iceConnectionState() const override { return rtc::IceConnectionState::New; }
  rtc::IceGatheringState iceGatheringState() const override { return rtc::IceGatheringState::New; }
  rtc::PeerConnectionState connectionState() const override { return rtc::PeerConnectionState::New; }
  void setObserver(rtc::PeerConnectionObserver*) override {}
};

}  // namespace

// Six public STUN servers from the deployment: one "stun:" URL each, two with a port, no
// credentials.
TEST(IceConfigurationTest, DefaultStunServersComeFromTheDeployment) {
  const QList<rtc::IceServer> servers = BVRTCUtil::getDefaultStunServers();
  ASSERT_EQ(servers.size(), 6);
  int withPort = 0;
  for (const rtc::IceServer& s : servers) {
    ASSERT_EQ(s.urls.size(), 1);
    EXPECT_TRUE(s.urls.first().startsWith("stun:")) << s.urls.first().toStdString();
    EXPECT_TRUE(s.username.isEmpty() && s.credential.isEmpty());
    // A URL with a port has two colons, as in "stun:host:3478", and one without a port has a
    // single colon.
    withPort += s.urls.first().count(':') == 2 ? 1 : 0;
  }
  EXPECT_EQ(withPort, 2);
}

// Of the seven records the first three survive. A relay needs a URL, a user name and a password,
// and its prefix must be in lower case.
TEST(IceConfigurationTest, OlderBuilderKeepsUsableRecordsInOrder) {
  // Has to exist before the builder runs, or lines logged while building would be missed by the
  // check at the end.
  testlog::LogCapture log;
  const QList<calls::SignalICEServer> records{
      record("turns:relay.example.net:443?transport=tcp", "u1", "tls-secret"),
      record("turn:relay.example.net:3478", "u2", "plain-secret"),
      record("stun:stun.example.net:3478", "u3", "stun-secret"),
      record("turn:relay.example.net:3479", "u4"),        // no password
      record("turns:relay.example.net:5349", {}, "p5"),   // no user name
      record(QString(), "u6", "p6"),                      // no URL
      record("TURN:relay.example.net:3478", "u7", "p7"),  // prefixes are case-sensitive
  };
  // The STUN record is kept but loses its user name and password, and its TLS flag is 0. Both
  // relay records have the flag set, whether their prefix is "turn:" or "turns:".
  const QStringList expected{
      "turns:relay.example.net:443?transport=tcp u1 tls-secret 1",  // a TLS relay stays one
      "turn:relay.example.net:3478 u2 plain-secret 1",
      "stun:stun.example.net:3478   0",
  };
  // The switch changes only the transport policy. The server list stays the same, STUN entries
  // included, even when only relays may be used.
  for (bool relayOnly : {false, true}) {
    const rtc::Configuration configuration = BVRTCUtil::createConfigutaionWithIceServers(records, relayOnly);
    expectCommonFields(configuration);
    EXPECT_EQ(configuration.iceTransportPolicy,
              relayOnly ? rtc::IceTransportPolicy::Relay : rtc::IceTransportPolicy::All);
    EXPECT_EQ(addedServers(configuration), expected);
  }
  // With no records the six defaults remain, so a call can still gather candidates through STUN.
  EXPECT_EQ(BVRTCUtil::createConfigutaionWithIceServers({}, false).iceServers.size(), 6);
  // The captured lines may mention the servers but must not contain a password, including that of
  // the STUN record whose credentials were dropped.
  for (const QString& line : log.lines())
    for (const char* secret : {"tls-secret", "plain-secret", "stun-secret"}) EXPECT_FALSE(line.contains(secret));
}

// The rule differs from the older builder: the prefix plays no part, but a URL and a credential
// holding both a user name and a password as text are required.
TEST(IceConfigurationTest, NewerBuilderNeedsATextUserNameAndPassword) {
  testlog::LogCapture log;
  // Records one, seven and eight qualify. The others lack the credential, one of its keys or the
  // URL, or, in the fourth, give the user name as a number.
  const QList<calls::TurnServerModel> models{
      turn(R"({"url":"turns:relay.example.net:443","credential":{"username":"u1","password":"tls-secret"}})"),
      turn(R"({"url":"turn:relay.example.net:3478","credential":{}})"),
      turn(R"({"url":"turn:relay.example.net:3478","credential":{"username":"u3"}})"),
      turn(R"({"url":"turn:relay.example.net:3478","credential":{"username":7,"password":"p4"}})"),
      turn(R"({"credential":{"username":"u5","password":"p5"}})"),
      turn(R"({"url":"turn:relay.example.net:3478"})"),
      turn(R"({"url":"stun:stun.example.net","credential":{"username":"u7","password":"stun-secret"}})"),
      turn(R"({"url":"turn:second.example.net:3478","credential":{"username":"u8","password":"p8","extra":1}})"),
  };
  const rtc::Configuration configuration = calls::createRTCConfigurationWithTurnServers(models);
  expectCommonFields(configuration);
  EXPECT_EQ(configuration.iceTransportPolicy, rtc::IceTransportPolicy::All);
  // Here the STUN record keeps its credentials and gets the same TLS flag as the relays, unlike in
  // the older builder. The unknown key "extra" in the last record does no harm.
  EXPECT_EQ(addedServers(configuration),
            (QStringList{"turns:relay.example.net:443 u1 tls-secret 1", "stun:stun.example.net u7 stun-secret 1",
                         "turn:second.example.net:3478 u8 p8 1"}));
  EXPECT_EQ(calls::createRTCConfigurationWithTurnServers({}).iceServers.size(), 6);
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("tls-secret"));
}

TEST(IceConfigurationTest, TurnListReply) {
  // Returns an optional: unset means that the reply held no usable list, which is not the same as
  // a list with no entries.
  const auto list = [](const char* json) { return calls::ResponseDataModel::fromJSONString(json).turnServerList; };
  EXPECT_FALSE(list(R"({})"));
  EXPECT_FALSE(list(R"({"data":{}})"));
  EXPECT_FALSE(list(R"({"data":{"turnServerList":{"url":"turn:a"}}})"));
  // An array whose element is not an object gives no list at all, whereas the objects with bad
  // fields further down are kept.
  EXPECT_FALSE(list(R"({"data":{"turnServerList":["turn:a"]}})"));
  // The list counts only inside "data"; at the top level it is ignored.
  EXPECT_FALSE(list(R"({"turnServerList":[]})"));
  EXPECT_FALSE(list("not json"));
  const auto models =
      list(R"({"data":{"turnServerList":[{"url":"turn:a:3478","credential":{"username":"u","password":"p"}},
                                                          {"credential":{"username":"u","password":"p"}},
                                                          {"url":5,"credential":"text"}]}})");
  ASSERT_TRUE(models);
  // Incomplete entries keep their place in the list. Dropping them is left to the builder.
  ASSERT_EQ(models->size(), 3);
  EXPECT_EQ(models->at(0).url, "turn:a:3478");
  EXPECT_EQ(models->at(0).credential->value("password").toString(), "p");
  EXPECT_FALSE(models->at(1).url);  // then skipped by the builder
  EXPECT_FALSE(models->at(2).url);
  EXPECT_FALSE(models->at(2).credential);
  // Six defaults plus the one complete record make seven.
  EXPECT_EQ(calls::createRTCConfigurationWithTurnServers(*models).iceServers.size(), 7);
}

TEST(IceConfigurationTest, ConstraintsStateNamesAndTransceivers) {
  // The values are the text "true", since constraints are held as a map from string to string.
  const QMap<QString, QString> receiveBoth{{"OfferToReceiveAudio", "true"}, {"OfferToReceiveVideo", "true"}};
  EXPECT_EQ(BVRTCUtil::defaultOfferConstraints().mandatory, receiveBoth);
  EXPECT_EQ(BVRTCUtil::defaultAnswerConstraints().mandatory, receiveBoth);
  EXPECT_TRUE(BVRTCUtil::defaultOfferConstraints().optional.isEmpty());
  EXPECT_EQ(BVRTCUtil::defaultMediaAudioConstraints().mandatory,
            (QMap<QString, QString>{{"googAutoGainControl", "true"},
                                    {"googEchoCancellation", "true"},
                                    {"googHighpassFilter", "true"},
                                    {"googNoiseSuppression", "true"},
                                    {"googTypingNoiseDetection", "true"},
                                    {"levelControl", "true"}}));

  // Each row holds the raw state number, its connection name and its gathering name. Gathering has
  // names only for 0 to 2, and a number outside the range, such as 8 or -1, gives an empty text in
  // both columns.
  const std::tuple<int, const char*, const char*> names[] = {
      {0, "RTCIceConnectionStateNew", "RTCIceGatheringStateNew"},
      {1, "RTCIceConnectionStateChecking", "RTCIceGatheringStateGathering"},
      {2, "RTCIceConnectionStateConnected", "RTCIceGatheringStateComplete"},
      {3, "RTCIceConnectionStateCompleted", ""},
      {4, "RTCIceConnectionStateFailed", ""},
      {5, "RTCIceConnectionStateDisconnected", ""},
      {6, "RTCIceConnectionStateClosed", ""},
      {7, "RTCIceConnectionStateCount", ""},
      {8, "", ""},
      {-1, "", ""},
  };
  for (const auto& [state, connection, gathering] : names) {
    EXPECT_EQ(BVRTCUtil::getRTCIceConnectionStateString(state), connection) << state;
    EXPECT_EQ(BVRTCUtil::getRTCIceGatheringState(state), gathering) << state;
  }

  TransceiverList peer;
  // With no match the lookup returns a null pointer, so callers have to test it before use.
  EXPECT_FALSE(BVRTCUtil::audioTransceiver(peer));
  EXPECT_FALSE(BVRTCUtil::videoTransceiver(peer));
  // Each kind appears twice and the two are interleaved. The first audio entry is second in the
  // list, so a lookup that took the first entry of any kind, or the last match, would fail.
  peer.list = {std::make_shared<FakeTransceiver>(rtc::MediaKind::Video, "v1"),
               std::make_shared<FakeTransceiver>(rtc::MediaKind::Audio, "a1"),
               std::make_shared<FakeTransceiver>(rtc::MediaKind::Audio, "a2"),
               std::make_shared<FakeTransceiver>(rtc::MediaKind::Video, "v2")};
  EXPECT_EQ(BVRTCUtil::audioTransceiver(peer)->mid(), "a1");
  EXPECT_EQ(BVRTCUtil::videoTransceiver(peer)->mid(), "v1");
}
