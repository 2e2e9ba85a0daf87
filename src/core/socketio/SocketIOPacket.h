#pragma once
// The two wire formats the client speaks over one WebSocket text frame: Engine.IO v4 packets
// (a type digit and its data) and, inside Engine.IO messages, Socket.IO v5 packets (a type
// digit, the namespace, an acknowledgement id and a JSON value). Binary packets are not
// spoken: they decode as errors.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace socketio {

enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
  EnginePacketType type = EnginePacketType::Noop;
  QString data;
};

// None for an empty frame or an unknown type digit.
std::optional<EnginePacket> decodeEnginePacket(const QString& frame);
QString encodeEnginePacket(EnginePacketType type, const QString& data = {});

// The open packet's data: {"sid", "pingInterval", "pingTimeout", ...}.
struct EngineOpen {
  QString sid;
  int pingIntervalMs = 0;
  int pingTimeoutMs = 0;
};
// None when the data is not such an object (missing sid or times, or times out of range).
std::optional<EngineOpen> decodeEngineOpen(const QString& data);

enum class PacketType {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6
};

struct Packet {
  PacketType type = PacketType::Event;
  QString nsp = QStringLiteral("/");
  std::optional<qint64> id;                             // the acknowledgement id
  QJsonValue data = QJsonValue(QJsonValue::Undefined);  // undefined: no payload
};

// Decodes a Socket.IO packet; none with the reason in `error` when it is malformed, binary, or
// its payload does not fit its type (an event must be a list starting with its name, an
// acknowledgement a list, a connect an object, a connect error an object or a text).
std::optional<Packet> decodePacket(const QString& text, QString* error);
QString encodePacket(const Packet& packet);

}  // namespace socketio
