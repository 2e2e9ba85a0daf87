// The ICE server entries in webrtcbin's URI forms, and SDP for the log.
#include "core/rtc/IceServerUris.h"
#include "core/rtc/PeerConnection.h"

#include <gtest/gtest.h>

TEST(IceServerUris, TurnUrlsCarryEncodedCredentialsAndTheirTransport) {
  struct Case {
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
  };
  const Case cases[] = {
      {"turn:1.2.3.4:3478?transport=udp", "u", "p", "turn://u:p@1.2.3.4:3478?transport=udp"},
      {"turns:relay.example:443?transport=tcp", "u", "p", "turns://u:p@relay.example:443?transport=tcp"},
      {"turn:[2001:db8::1]:3478", "u", "p", "turn://u:p@[2001:db8::1]:3478"},
      {"turn:1.2.3.4:3478", "1700000000:alice", "a/b@c:d%", "turn://1700000000%3Aalice:a%2Fb%40c%3Ad%25@1.2.3.4:3478"},
      {"turn:1.2.3.4:3478", "", "", "turn://1.2.3.4:3478"},
      {"turn://old:creds@1.2.3.4:3478", "u", "p", "turn://u:p@1.2.3.4:3478"},
      {"stun:1.2.3.4:3478", "u", "p", ""},
      {"turn:", "u", "p", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rtc::webrtcbinTurnUri(QString::fromUtf8(c.url), QString::fromUtf8(c.user), QString::fromUtf8(c.password)),
              QString::fromUtf8(c.expected))
        << c.url;
}

TEST(IceServerUris, OnlyTheFirstStunServerIsUsedAndEveryTurnServerKept) {
  const QList<rtc::IceServer> servers{
      {{QStringLiteral("stun:stun.one:3478"), QStringLiteral("turn:t1:3478")},
       QStringLiteral("u"),
       QStringLiteral("p"),
       false},
      {{QStringLiteral("stun:stun.two:3478"), QStringLiteral("turns:t2:443"), QStringLiteral("http://nope")},
       {},
       {},
       false}};
  const auto uris = rtc::webrtcbinIceServers(servers);
  EXPECT_EQ(uris.stunServer, QStringLiteral("stun://stun.one:3478"));
  EXPECT_EQ(uris.turnServers, QStringList({QStringLiteral("turn://u:p@t1:3478"), QStringLiteral("turns://t2:443")}));
  EXPECT_EQ(rtc::iceUrlForLog(QStringLiteral("turn://u:secret@t1:3478?transport=udp")), QStringLiteral("turn:t1:3478"));
}

TEST(SdpForLog, DropsOnlyIcePasswordLines) {
  const QString sdp = QStringLiteral(
      "v=0\r\na=ice-ufrag:abcd\r\na=ice-pwd:supersecret\r\nm=audio 9 UDP 111\r\n"
      "a=ice-pwd:second\r\na=candidate:1 1 UDP 1 1.2.3.4 5 typ host\r\n");
  EXPECT_EQ(rtc::sdpForLog(sdp), QStringLiteral("v=0\r\na=ice-ufrag:abcd\r\nm=audio 9 UDP 111\r\n"
                                                "a=candidate:1 1 UDP 1 1.2.3.4 5 typ host\r\n"));
  EXPECT_EQ(rtc::sdpForLog(QStringLiteral("a=ice-pwd:x")), QString());
}
