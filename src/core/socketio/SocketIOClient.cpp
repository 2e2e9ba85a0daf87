// One namespace of a manager's connection: joining and leaving it, the event handlers, and
// acknowledgements both ways.
#include "SocketIOClient.h"

#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

#include "SocketIOPrivate.h"
#include "core/foundation/Log.h"

namespace socketio {

namespace {

const QJsonArray& noAck() {
  static const QJsonArray value{QStringLiteral("NO ACK")};
  return value;
}

// The text of a refusal: {"message": text, "data"?} (Socket.IO v5) or a bare text.
QString refusalText(const QJsonValue& data) {
  if (data.isString()) return data.toString();
  return data.toObject().value(QStringLiteral("message")).toString();
}

}  // namespace

SocketIOClient::Private::Private(SocketIOClient* owner, SocketManager* m, const QString& name)
    : q(owner), manager(m), nsp(name) {}

void SocketIOClient::Private::sendConnect() {
  Packet packet;
  packet.type = PacketType::Connect;
  packet.nsp = nsp;
  manager->d->send(packet);
}

void SocketIOClient::Private::engineOpened(int reconnectAttempt) {
  if (!wantsConnection) return;
  pendingReconnect = reconnectAttempt;
  sendConnect();
}

void SocketIOClient::Private::packet(const Packet& packet) {
  switch (packet.type) {
    case PacketType::Connect:
      if (wantsConnection && status != SocketIOStatus::Connected) joined(packet);
      return;
    case PacketType::ConnectError: {
      if (!wantsConnection) return;
      const QString text = refusalText(packet.data);
      DLogWarn("socketio namespace refused: %@", text);
      wantsConnection = false;
      const QPointer<SocketManager> owner(manager);
      if (setStatus(SocketIOStatus::Disconnected)) dispatch(QStringLiteral("error"), QJsonArray{text});
      if (owner) owner->d->socketLeft();
      return;
    }
    case PacketType::Disconnect: {
      if (status != SocketIOStatus::Connected) return;
      wantsConnection = false;
      const QPointer<SocketManager> owner(manager);
      left(QStringLiteral("io server disconnect"), SocketIOStatus::Disconnected);
      if (owner) owner->d->socketLeft();
      return;
    }
    case PacketType::Event:
      if (status != SocketIOStatus::Connected) {
        DLogInfo("socketio event before the namespace was joined dropped");
        return;
      }
      dispatchEvent(packet);
      return;
    case PacketType::Ack:
      acknowledged(packet);
      return;
    case PacketType::BinaryEvent:
    case PacketType::BinaryAck:
      return;
  }
}

bool SocketIOClient::Private::joined(const Packet& packet) {
  sid = packet.data.toObject().value(QStringLiteral("sid")).toString();
  if (!setStatus(SocketIOStatus::Connected)) return false;
  if (!dispatch(QStringLiteral("connect"), QJsonArray{nsp})) return false;
  const int attempt = std::exchange(pendingReconnect, 0);
  if (attempt > 0) return dispatch(QStringLiteral("reconnect"), QJsonArray{attempt});
  return true;
}

bool SocketIOClient::Private::left(const QString& reason, SocketIOStatus next) {
  const bool wasConnected = status == SocketIOStatus::Connected;
  sid.clear();
  if (!failPendingAcks() || !setStatus(next)) return false;
  if (wasConnected) return dispatch(QStringLiteral("disconnect"), QJsonArray{reason});
  return true;
}

void SocketIOClient::Private::engineClosed(const QString& reason, bool reconnecting) {
  if (!wantsConnection) return;
  left(reason, reconnecting ? SocketIOStatus::Connecting : SocketIOStatus::Disconnected);
}

void SocketIOClient::Private::connectFailed(const QString& reason, bool reconnecting) {
  if (!wantsConnection) return;
  if (!setStatus(reconnecting ? SocketIOStatus::Connecting : SocketIOStatus::Disconnected)) return;
  dispatch(QStringLiteral("error"), QJsonArray{reason});
}

void SocketIOClient::Private::reconnectAttempt(int attempt) {
  if (!wantsConnection) return;
  if (!setStatus(SocketIOStatus::Connecting)) return;
  dispatch(QStringLiteral("reconnectAttempt"), QJsonArray{attempt});
}

void SocketIOClient::Private::managerDisconnected() {
  pendingReconnect = 0;
  left(QStringLiteral("io client disconnect"), SocketIOStatus::Disconnected);
}

void SocketIOClient::Private::gaveUp() {
  wantsConnection = false;
  setStatus(SocketIOStatus::Disconnected);
}

bool SocketIOClient::Private::setStatus(SocketIOStatus next) {
  if (status == next) return true;
  status = next;
  return dispatch(QStringLiteral("statusChange"), QJsonArray{static_cast<int>(next)});
}

bool SocketIOClient::Private::dispatch(const QString& event, const QJsonArray& data, const SocketAckEmitter& ack) {
  const QPointer<SocketIOClient> alive(q);
  const SocketAckEmitter emitter = ack ? ack : SocketAckEmitter([](const QJsonArray&) {});
  const QList<Handler> snapshot = handlers;
  for (const Handler& entry : snapshot) {
    if (entry.event != event) continue;
    // One removed by an earlier handler of this event does not run.
    const auto& now = alive->d->handlers;
    if (std::none_of(now.begin(), now.end(), [&](const Handler& h) { return h.id == entry.id; })) continue;
    entry.handler(data, emitter);
    if (!alive) return false;
  }
  return true;
}

bool SocketIOClient::Private::dispatchEvent(const Packet& packet) {
  const QJsonArray list = packet.data.toArray();
  const QString event = list.at(0).toString();
  QJsonArray data;
  for (qsizetype i = 1; i < list.size(); ++i) data.append(list.at(i));
  SocketAckEmitter ack;
  if (packet.id) {
    auto sent = std::make_shared<bool>(false);
    const QPointer<SocketIOClient> self(q);
    ack = [self, sent, id = *packet.id](const QJsonArray& items) {
      if (*sent || !self) return;
      *sent = true;
      if (self->d->status != SocketIOStatus::Connected) {
        DLogInfo("socketio acknowledgement not sent: not connected");
        return;
      }
      Packet answer;
      answer.type = PacketType::Ack;
      answer.nsp = self->d->nsp;
      answer.id = id;
      answer.data = items;
      self->d->manager->d->send(answer);
    };
  }
  return dispatch(event, data, ack);
}

bool SocketIOClient::Private::acknowledged(const Packet& packet) {
  const auto found = pendingAcks.find(*packet.id);
  if (found == pendingAcks.end()) {
    DLogInfo("socketio acknowledgement %@ without a waiting emit ignored", *packet.id);
    return true;
  }
  PendingAck pending = std::move(found->second);
  pendingAcks.erase(found);
  if (pending.timer) pending.timer->deleteLater();
  const QPointer<SocketIOClient> alive(q);
  pending.done(packet.data.toArray());
  return !alive.isNull();
}

bool SocketIOClient::Private::failPendingAcks() {
  if (pendingAcks.empty()) return true;
  const auto pending = std::exchange(pendingAcks, {});
  const QPointer<SocketIOClient> alive(q);
  for (const auto& [id, entry] : pending) {
    if (entry.timer) entry.timer->deleteLater();
    entry.done(noAck());
  }
  return !alive.isNull();
}

SocketIOClient::SocketIOClient(SocketManager* manager, const QString& nsp)
    : QObject(manager), d(std::make_unique<Private>(this, manager, nsp)) {}

// A socket deleted on its own leaves its manager; the manager's own destructor takes its sockets
// out of its table before deleting them.
SocketIOClient::~SocketIOClient() {
  auto& sockets = d->manager->d->sockets;
  const auto found = sockets.find(d->nsp);
  if (found == sockets.end() || found->second != this) return;
  sockets.erase(found);
  if (d->wantsConnection) d->manager->d->socketLeft();
}

int SocketIOClient::on(const QString& event, SocketEventHandler handler) {
  const int id = d->nextHandlerId++;
  d->handlers.append({id, event, std::move(handler)});
  return id;
}

void SocketIOClient::off(int handlerId) {
  d->handlers.removeIf([handlerId](const Private::Handler& h) { return h.id == handlerId; });
}

void SocketIOClient::off(const QString& event) {
  d->handlers.removeIf([&event](const Private::Handler& h) { return h.event == event; });
}

void SocketIOClient::connect() {
  d->wantsConnection = true;
  if (d->status == SocketIOStatus::Connected) return;
  SocketManager::Private& manager = *d->manager->d;
  if (manager.isOpen()) {
    if (d->status == SocketIOStatus::Connecting) return;  // its connect packet is on its way
    if (!d->setStatus(SocketIOStatus::Connecting)) return;
    d->sendConnect();
    return;
  }
  if (!d->setStatus(SocketIOStatus::Connecting)) return;
  manager.open();
}

void SocketIOClient::disconnect() {
  const bool wanted = std::exchange(d->wantsConnection, false);
  d->pendingReconnect = 0;
  const QPointer<SocketManager> owner(d->manager);
  if (d->status == SocketIOStatus::Connected) {
    Packet packet;
    packet.type = PacketType::Disconnect;
    packet.nsp = d->nsp;
    owner->d->send(packet);
  }
  d->left(QStringLiteral("io client disconnect"), SocketIOStatus::Disconnected);
  if (wanted && owner) owner->d->socketLeft();
}

SocketIOStatus SocketIOClient::status() const {
  return d->status;
}

QString SocketIOClient::sid() const {
  return d->sid;
}

void SocketIOClient::emitEvent(const QString& event, const QJsonArray& items) {
  if (d->status != SocketIOStatus::Connected) {
    DLogInfo("socketio %@ dropped: not connected", event);
    return;
  }
  QJsonArray list{event};
  for (const QJsonValue& item : items) list.append(item);
  Packet packet;
  packet.type = PacketType::Event;
  packet.nsp = d->nsp;
  packet.data = list;
  d->manager->d->send(packet);
}

void SocketIOClient::emitEventWithAck(const QString& event, const QJsonArray& items, int timeoutMs,
                                      std::function<void(const QJsonArray& data)> done) {
  if (!done) done = [](const QJsonArray&) {};
  if (d->status != SocketIOStatus::Connected) {
    DLogInfo("socketio %@ dropped: not connected", event);
    // Answered from the event loop, as a late answer would be.
    QTimer::singleShot(0, this, [done] { done(noAck()); });
    return;
  }
  const qint64 id = d->nextAckId++;
  Private::PendingAck pending;
  pending.done = std::move(done);
  if (timeoutMs > 0) {
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    QObject::connect(pending.timer, &QTimer::timeout, this, [this, id] {
      const auto found = d->pendingAcks.find(id);
      if (found == d->pendingAcks.end()) return;
      Private::PendingAck expired = std::move(found->second);
      d->pendingAcks.erase(found);
      expired.timer->deleteLater();
      DLogInfo("socketio acknowledgement %@ timed out", id);
      expired.done(noAck());
    });
    pending.timer->start(timeoutMs);
  }
  d->pendingAcks.emplace(id, std::move(pending));
  QJsonArray list{event};
  for (const QJsonValue& item : items) list.append(item);
  Packet packet;
  packet.type = PacketType::Event;
  packet.nsp = d->nsp;
  packet.id = id;
  packet.data = list;
  d->manager->d->send(packet);
}

}  // namespace socketio
