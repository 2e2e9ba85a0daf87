// The wire forms of Socket.IO packets as the npm server writes them, and what the client writes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "core/socketio/SocketIOPacket.h"

using socketio::Packet;
using socketio::PacketType;

namespace {

// Checks the packet codec on fixed strings, without a network: decoding, refusal, encoding and the
// engine's open packet. The tables pair a wire text with the fields it must give, and this helper
// turns the expected data into a JSON value. It wraps the text in brackets and takes the first
// element because QJsonDocument parses a whole object or array, not a bare string such as "Not
// authorized".
QJsonValue json(const char* text) {
  return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(SocketIOPacketTest, DecodesTheServersPackets) {
  struct Case {
    const char* wire;
    PacketType type;
    const char* nsp;
    // Needs a marker outside the valid range, since 0 is a real id, as in 3/admin,0[].
    qint64 id;         // -1: none
    const char* data;  // nullptr: none
  };
  // The parts follow in a fixed order: type digit, namespace up to a comma, id, data. So
  // 2/admin,12["q",1,"x",null] is type 2, namespace /admin, id 12 and then the list, while 37[...]
  // is type 3 with id 7 in the default namespace.
  const Case cases[] = {
      {R"(0{"sid":"abc"})", PacketType::Connect, "/", -1, R"({"sid":"abc"})"},
      {R"(0/admin,{"sid":"abc"})", PacketType::Connect, "/admin", -1, R"({"sid":"abc"})"},
      {"1", PacketType::Disconnect, "/", -1, nullptr},
      {"1/admin,", PacketType::Disconnect, "/admin", -1, nullptr},
      {"1/admin", PacketType::Disconnect, "/admin", -1, nullptr},
      {R"(2["remoteMsg",{"data":{"code":0}}])", PacketType::Event, "/", -1, R"(["remoteMsg",{"data":{"code":0}}])"},
      {R"(2/admin,12["q",1,"x",null])", PacketType::Event, "/admin", 12, R"(["q",1,"x",null])"},
      {R"(37[{"a":[1,2]}])", PacketType::Ack, "/", 7, R"([{"a":[1,2]}])"},
      {"3/admin,0[]", PacketType::Ack, "/admin", 0, "[]"},
      {R"(4{"message":"Authentication error"})", PacketType::ConnectError, "/", -1,
       R"({"message":"Authentication error"})"},
      {R"(4"Not authorized")", PacketType::ConnectError, "/", -1, R"("Not authorized")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    QString error;
    const std::optional<Packet> packet = socketio::decodePacket(QString::fromUtf8(c.wire), &error);
    ASSERT_TRUE(packet) << error.toStdString();
    EXPECT_EQ(packet->type, c.type);
    EXPECT_EQ(packet->nsp, QString::fromUtf8(c.nsp));
    EXPECT_EQ(packet->id.value_or(-1), c.id);
    if (c.data) {
      EXPECT_EQ(packet->data, json(c.data));
    } else {
      // Absent data is undefined, which differs from a JSON null.
      EXPECT_TRUE(packet->data.isUndefined());
    }
  }
}

TEST(SocketIOPacketTest, RefusesMalformedAndBinaryPackets) {
  // The long id has 16 digits and would fit into 64 bits, so it is refused by a tighter limit than
  // overflow.
  const char* const cases[] = {
      "",
      "9",
      "x[]",
      R"(51-["upload",{"_placeholder":true,"num":0}])",  // binary event
      R"(61-[{"_placeholder":true,"num":0}])",           // binary acknowledgement
      "2[]",                                             // an event without its name
      R"(2[1,"a"])",                                     // a name that is not text
      R"(2["open")",                                     // cut short
      R"(2{"event":"x"})",                               // not a list
      "3[]",                                             // an acknowledgement without id
      R"(0["sid"])",                                     // a connect that is not an object
      "4",                                               // a refusal without its reason
      R"(21234567890123456["x"])",                       // an id no client gave
  };
  for (const char* wire : cases) {
    SCOPED_TRACE(wire);
    QString error;
    EXPECT_FALSE(socketio::decodePacket(QString::fromUtf8(wire), &error));
    // A refusal must also say why, since callers get no packet to look at.
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(SocketIOPacketTest, EncodesWhatTheClientSends) {
  Packet connect;
  connect.type = PacketType::Connect;
  // The default namespace is left out on the wire; any other is written and closed with a comma,
  // even when nothing follows.
  EXPECT_EQ(socketio::encodePacket(connect), "0");
  connect.nsp = QStringLiteral("/admin");
  EXPECT_EQ(socketio::encodePacket(connect), "0/admin,");

  Packet event;
  event.type = PacketType::Event;
  event.id = 3;
  event.data = QJsonArray{QStringLiteral("sdp"), QJsonObject{{QStringLiteral("sdp"), QStringLiteral("v=0\r\n")}}};
  // Type 2 and id 3 stand side by side as "23", with no separator.
  EXPECT_EQ(socketio::encodePacket(event), R"(23["sdp",{"sdp":"v=0\r\n"}])");
  // The error pointer is optional: null is accepted.
  const std::optional<Packet> back = socketio::decodePacket(socketio::encodePacket(event), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, event.data);

  Packet ack;
  ack.type = PacketType::Ack;
  ack.nsp = QStringLiteral("/admin");
  // An id of 0 must still be written, so the encoder has to test whether an id is present, not
  // whether it is nonzero.
  ack.id = 0;
  ack.data = QJsonArray{};
  EXPECT_EQ(socketio::encodePacket(ack), "3/admin,0[]");
}

TEST(SocketIOPacketTest, ReadsTheEngineOpenPacket) {
  // The fields not checked below, such as upgrades, do not stop the packet from being read.
  const auto open = socketio::decodeEngineOpen(
      QStringLiteral(R"({"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->sid, "s1");
  EXPECT_EQ(open->pingIntervalMs, 25000);
  EXPECT_EQ(open->pingTimeoutMs, 20000);
  // In turn: no sid, an interval of zero, an interval of 1e12 that exceeds a 32-bit integer, and
  // text that is not JSON.
  for (const char* bad : {R"({"pingInterval":1,"pingTimeout":1})", R"({"sid":"s","pingInterval":0,"pingTimeout":1})",
                          R"({"sid":"s","pingInterval":1e12,"pingTimeout":1})", "not json"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(socketio::decodeEngineOpen(QString::fromUtf8(bad)));
  }
}

}  // namespace
