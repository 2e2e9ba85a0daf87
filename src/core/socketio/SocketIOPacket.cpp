/*
 * Turns text frames into packets and back in two layers: the engine functions strip or add one
 * leading type digit, and the packet functions read or write what a message carries behind it.
 * Decoding walks the text from left to right and then checks the payload against the packet type,
 * so a caller gets a consistent packet or none. Encoding makes no such check. No state is kept
 * between calls.
 */
#include "SocketIOPacket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace socketio {

namespace {

// Ack ids beyond this many digits cannot be ours and would overflow.
constexpr int kMaxIdDigits = 15;

// Parses any JSON value (Qt's reader takes only objects and arrays at the top).
std::optional<QJsonValue> parseValue(const QString& text) {
  QJsonParseError parseError;
  // The added brackets make a lone string or number acceptable to the reader: "abc" becomes
  // ["abc"] and is taken out again below.
  const QJsonDocument document = QJsonDocument::fromJson(('[' + text + ']').toUtf8(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  const QJsonArray wrapped = document.array();
  // The text 1,2 is valid once wrapped but gives two elements, and an empty text gives none; both
  // are refused.
  if (wrapped.size() != 1) return std::nullopt;
  return wrapped.at(0);
}

QString compact(const QJsonValue& value) {
  if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  // A scalar is written as a one-element array whose outer brackets are then cut off, which leaves
  // quoting and escaping to Qt.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

bool fitsType(const Packet& packet, QString* error) {
  const QJsonValue& data = packet.data;
  switch (packet.type) {
    case PacketType::Connect:
      if (data.isUndefined() || data.isObject()) return true;
      *error = QStringLiteral("connect payload is not an object");
      return false;
    case PacketType::Disconnect:
      return true;
    case PacketType::Event:
      // The emptiness test has to come before at(0), which needs an existing element.
      if (data.isArray() && !data.toArray().isEmpty() && data.toArray().at(0).isString()) return true;
      *error = QStringLiteral("event payload is not a list starting with its name");
      return false;
    case PacketType::Ack:
      // Unlike an event, an acknowledgement may carry an empty list, but without its id it could
      // not be matched to a call.
      if (data.isArray() && packet.id) return true;
      *error = QStringLiteral("acknowledgement without id or list");
      return false;
    case PacketType::ConnectError:
      if (data.isObject() || data.isString()) return true;
      *error = QStringLiteral("connect error payload is neither an object nor a text");
      return false;
    case PacketType::BinaryEvent:
    case PacketType::BinaryAck:
      break;
  }
  *error = QStringLiteral("binary packets are not supported");
  return false;
}

}  // namespace

std::optional<EnginePacket> decodeEnginePacket(const QString& frame) {
  if (frame.isEmpty()) return std::nullopt;
  const QChar first = frame.at(0);
  if (first < QLatin1Char('0') || first > QLatin1Char('6')) return std::nullopt;
  // The frame 42["hi"] gives type 4, Message, and the data 2["hi"], which decodePacket can read.
  return EnginePacket{static_cast<EnginePacketType>(first.unicode() - '0'), frame.mid(1)};
}

QString encodeEnginePacket(EnginePacketType type, const QString& data) {
  return QString::number(static_cast<int>(type)) + data;
}

std::optional<EngineOpen> decodeEngineOpen(const QString& data) {
  const QJsonObject open = QJsonDocument::fromJson(data.toUtf8()).object();
  const QJsonValue sid = open.value(QStringLiteral("sid"));
  // A missing or non-numeric time reads as -1 and fails the same test as zero. Malformed JSON
  // gives an empty object and fails on the sid.
  const double interval = open.value(QStringLiteral("pingInterval")).toDouble(-1);
  const double timeout = open.value(QStringLiteral("pingTimeout")).toDouble(-1);
  // A day is far beyond any server's setting; larger values would overflow the timers.
  constexpr double kMaxMs = 24.0 * 3600 * 1000;
  if (!sid.isString() || sid.toString().isEmpty() || interval <= 0 || timeout <= 0 || interval > kMaxMs ||
      timeout > kMaxMs) {
    return std::nullopt;
  }
  return EngineOpen{sid.toString(), static_cast<int>(interval), static_cast<int>(timeout)};
}

std::optional<Packet> decodePacket(const QString& text, QString* error) {
  QString ignored;
  // A null `error` is pointed at a local string, so the code below can write the reason without
  // testing.
  if (!error) error = &ignored;
  if (text.isEmpty() || text.at(0) < QLatin1Char('0') || text.at(0) > QLatin1Char('6')) {
    *error = QStringLiteral("unknown packet type");
    return std::nullopt;
  }
  Packet packet;
  packet.type = static_cast<PacketType>(text.at(0).unicode() - '0');
  if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck) {
    *error = QStringLiteral("binary packets are not supported");
    return std::nullopt;
  }
  qsizetype at = 1;
  // In 2/chat,7["hi"] the comma is at index 6: the namespace is /chat and reading resumes at 7.
  // Without a comma the namespace takes the rest of the text. Without a slash it stays "/".
  if (at < text.size() && text.at(at) == QLatin1Char('/')) {
    const qsizetype comma = text.indexOf(QLatin1Char(','), at);
    const qsizetype end = comma < 0 ? text.size() : comma;
    packet.nsp = text.mid(at, end - at);
    at = comma < 0 ? end : comma + 1;
  }
  // isDigit() also accepts the digits of other scripts, so the bound of 128 limits the id to
  // ASCII.
  const qsizetype idStart = at;
  while (at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128) ++at;
  if (at > idStart) {
    if (at - idStart > kMaxIdDigits) {
      *error = QStringLiteral("acknowledgement id too long");
      return std::nullopt;
    }
    packet.id = text.mid(idStart, at - idStart).toLongLong();
  }
  // With no text left the data stays undefined, which fitsType accepts only for a connect or a
  // disconnect.
  if (at < text.size()) {
    const std::optional<QJsonValue> data = parseValue(text.mid(at));
    if (!data) {
      *error = QStringLiteral("payload is not JSON");
      return std::nullopt;
    }
    packet.data = *data;
  }
  if (!fitsType(packet, error)) return std::nullopt;
  return packet;
}

QString encodePacket(const Packet& packet) {
  QString text = QString::number(static_cast<int>(packet.type));
  // The root namespace is left out because decodePacket assumes it: id 7 gives 27["hi"] on "/" and
  // 2/chat,7["hi"] on /chat.
  if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/")) text += packet.nsp + QLatin1Char(',');
  if (packet.id) text += QString::number(*packet.id);
  if (!packet.data.isUndefined()) text += compact(packet.data);
  return text;
}

}  // namespace socketio
