// The signalling service's reply to an invitation or incoming-call query, and its ICE entries.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "LogCapture.h"
#include "core/calls/SignalInviteResponse.h"

using calls::SignalICEServer;
using calls::SignalInviteResponse;

namespace {
// Checks how the JSON reply and HTTP status become a SignalInviteResponse, and how a single server
// entry is read, archived and restored. The reply's code and the presence of iceServers decide how
// much gets filled in. Caller, callee and data key are derived from the msg text and the start
// time.
QJsonObject json(const char* text) {
  return QJsonDocument::fromJson(text).object();
}
}  // namespace

TEST(InviteResponseTest, RepliesThatCannotBeUsed) {
  testlog::LogCapture log;
  // With no reply body the response sets its own code 500, while the status passed in is kept
  // separately as it was.
  const SignalInviteResponse none(std::nullopt, 1002);
  EXPECT_EQ(none.code, 500);
  EXPECT_EQ(none.msg, "Dict is nill response set 404");
  EXPECT_EQ(none.httpStatusCode, 1002);
  EXPECT_TRUE(log.waitFor("Dict is nill response set 404"));

  // The reply's own code 1 is replaced by 1001 because the server list is null. The two names are
  // still taken from msg, but no data key is built.
  const SignalInviteResponse noServers(json(R"({"code":1,"msg":"a-b","iceServers":null})"), 200);
  EXPECT_EQ(noServers.code, 1001);
  EXPECT_EQ(noServers.msg, "Dict not nill but iceServers is nsnull");
  EXPECT_EQ(noServers.caller, "a");
  EXPECT_EQ(noServers.callee, "b");
  EXPECT_TRUE(noServers.signalDataKey.isNull());
  // A missing key counts the same as an explicit null.
  EXPECT_EQ(SignalInviteResponse(json(R"({"code":1,"msg":"a-b"})"), 200).code, 1001);

  // With any code other than 1 the msg is plain text and not a pair of names. The servers are
  // ignored even though the reply lists one.
  const SignalInviteResponse busy(json(R"({"code":3,"msg":"busy","iceServers":[{"url":"stun:x"}]})"), 200);
  EXPECT_EQ(busy.code, 3);
  EXPECT_EQ(busy.msg, "busy");
  EXPECT_TRUE(busy.caller.isNull());
  EXPECT_TRUE(busy.iceServers.isEmpty());
  EXPECT_FALSE(busy.callTime);
}

TEST(InviteResponseTest, SuccessfulReply) {
  // An empty server list is still a list, so the reply stays successful, unlike null or a missing
  // key.
  const SignalInviteResponse empty(
      json(R"({"code":1,"msg":"a-b","iceServers":[],"iceServers2":[],"startTime":123,"callType":"video"})"), 200);
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.signalDataKey, "a-b-123");
  // The start time is in milliseconds and the call time in seconds, so 123 becomes 0.123.
  EXPECT_DOUBLE_EQ(*empty.callTime, 0.123);
  EXPECT_TRUE(empty.iceServers.isEmpty());
  // An empty second list is left unset, while the first simply stays empty.
  EXPECT_FALSE(empty.iceServers2);
  EXPECT_EQ(empty.callType, "video");

  const SignalInviteResponse full(json(R"({"code":1,"msg":"x-y-b","startTime":1700000000123,"callType":"audio",
      "iceServers":[{"url":"turn:10.0.0.1:3478","urls":"turns:10.0.0.2:443","credential":{"username":"u","password":"p"},"value":"v"},
                    {"url":"stun:stun.example.net"}],
      "iceServers2":[{"url":"turn:10.0.0.3:3478"}]})"),
                                  200);
  EXPECT_EQ(full.caller, "x");
  EXPECT_EQ(full.callee, "y");
  // The key uses the whole msg, including the part after the callee, followed by a dash and the
  // start time. That number does not fit in 32 bits.
  EXPECT_EQ(full.signalDataKey, "x-y-b-1700000000123");
  ASSERT_EQ(full.iceServers.size(), 2);
  // When an entry has both keys, "urls" wins over "url".
  EXPECT_EQ(full.iceServers.at(0).url, "turns:10.0.0.2:443");
  EXPECT_EQ(full.iceServers.at(0).username, "u");
  EXPECT_EQ(full.iceServers.at(0).password, "p");
  EXPECT_EQ(full.iceServers.at(0).value, "v");
  EXPECT_TRUE(full.iceServers.at(1).username.isNull());
  ASSERT_TRUE(full.iceServers2);
  EXPECT_EQ(full.iceServers2->at(0).url, "turn:10.0.0.3:3478");

  const SignalInviteResponse copied = full.copy();
  EXPECT_EQ(copied.msg, full.msg);
  EXPECT_EQ(copied.iceServers.size(), 2);
  EXPECT_EQ(copied.callType, "audio");
  // A copy is not complete: the data key and the second server list are not carried over.
  EXPECT_TRUE(copied.signalDataKey.isNull());
  EXPECT_FALSE(copied.iceServers2);
}

TEST(InviteResponseTest, IceServerAddressAndArchive) {
  // The address is the part after the first colon, up to the next one if there is one. Text
  // without a colon gives an empty address.
  const std::pair<const char*, const char*> addresses[] = {
      {"turn:10.0.0.1:3478", "10.0.0.1"}, {"stun:stun.example.net", "stun.example.net"}, {"no-colon", ""}};
  for (const auto& [url, ip] : addresses)
    EXPECT_EQ(SignalICEServer(json(("{\"url\":\"" + std::string(url) + "\"}").c_str())).getIP(), ip);
  EXPECT_EQ(SignalICEServer().getIP(), "");

  SignalICEServer server(
      json(R"({"urls":"turn:10.0.0.1:3478","credential":{"username":"u","password":"p"},"value":"v"})"));
  // Ping and time stamp are set by hand so that the round trip through the archive covers them
  // too.
  server.pingMs = 12.5;
  server.timestemp = 1700000000.0;
  const SignalICEServer back = SignalICEServer::initWithCoder(server.encodeWithCoder());
  EXPECT_EQ(back.url, server.url);
  EXPECT_EQ(back.username, "u");
  EXPECT_EQ(back.password, "p");
  EXPECT_EQ(back.value, "v");
  EXPECT_EQ(back.pingMs, 12.5);
  EXPECT_EQ(back.timestemp, 1700000000.0);
  // A ping that was never measured must come back unset, not as 0, which would read as a very fast
  // server.
  EXPECT_FALSE(SignalICEServer::initWithCoder(SignalICEServer().encodeWithCoder()).pingMs);
}
