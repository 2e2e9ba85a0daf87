// The engine's Socket.IO connection: configuration, the event handlers, room information and
// the room requests. Every send goes through the reliable emit (DNMRRTCClientEmit.cpp).
#include "core/api/DomainConfig.h"
#include "core/api/UrlSession.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/socketio/SocketIOClient.h"
#include "platform/Numbers.h"

#include <QUrl>

namespace calls {

namespace {

// Only a JSON string equal to the name, letter case included, matches. A missing "to", a number or
// an object yields false, and the two handlers that use this then drop the payload.
bool addressedTo(const QJsonObject& dict, const QString& name) {
  const QJsonValue to = dict.value(QStringLiteral("to"));
  return to.isString() && to.toString() == name;
}

}  // namespace

// Prepares the connection without opening it; socketIOConnect does that afterwards. With an empty
// room ID or user name it returns before manager and socket are touched, so they keep what they
// held. An empty token does not stop the setup.
void DNMRRTCClient::configSocketIOWithRoomID(const QString& roomID, const QString& token, const QString& userName) {
  DLogInfo("%s %@", __func__, roomID);
  if (roomID.isEmpty() || userName.isEmpty()) {
    DLogWarn("Config socket io fail, roomid = nil");
    return;
  }
  socketio::SocketManagerOptions options;
  options.log = false;
  options.compress = true;
  // These values identify the client to the signalling host. The "character" value is the reverse
  // of callDirect: 0 is sent as 1, and any other value as 0.
  options.connectParams = QVariantMap{
      {QStringLiteral("token"), token},
      {QStringLiteral("userId"), userName},
      {QStringLiteral("roomId"), roomID},
      {QStringLiteral("character"), callDirect == 0 ? 1 : 0},
      {QStringLiteral("device"), QStringLiteral("ios")},
      {QStringLiteral("uuid"), uuid},
      {QStringLiteral("client_ver"), DetectUtil::appVersion()},
  };
  options.forcePolling = true;
  options.forceWebsockets = true;
  // The service's own trust (the emulator's test CA in tests), never an unverified connection.
  options.sslConfiguration = api::UrlSession::sslConfiguration();
  // Assigning a new manager destroys the previous one, so the socket must be taken again from the
  // new manager straight away.
  manager = std::make_unique<socketio::SocketManager>(QUrl(url), options);
  socket = manager->defaultSocket();
  // The handlers are attached before socketIOConnect can run on this socket, so the first
  // "connect" event already finds its handler.
  configSocketIOCallback();
}

void DNMRRTCClient::configSocketIOCallback() {
  if (!socket) {
    DLogError("%s error, socket nil", __func__);
    return;
  }
  // A handler may run after the engine is gone. QPointer becomes null when its QObject is
  // destroyed, so each handler that uses the engine tests it first.
  QPointer<DNMRRTCClient> self(this);
  socket->on(QStringLiteral("connect"), [self](const QJsonArray&, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket IO connected");
    // The first successful connect counts too: a call that connected once has 1 here, not 0. The
    // value ends up in the saved call record.
    self->socketReconnectcount += 1;
    self->getCurrentRoomInfo();
    self->sendHello();
  });
  socket->on(QStringLiteral("disconnect"),
             [](const QJsonArray&, const socketio::SocketAckEmitter&) { DLogInfo("socket IO disconnect"); });
  // Only the hello is repeated here; the room state is requested from the "connect" handler.
  socket->on(QStringLiteral("reconnect"), [self](const QJsonArray&, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket IO reconnect");
    self->sendHello();
  });
  socket->on(QStringLiteral("hangup"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive hangup");
    // first() must not be called on an empty array, so an event without arguments is logged and
    // then ignored.
    if (!data.isEmpty()) self->handleReceiveHangUP(data.first());
  });
  socket->on(QStringLiteral("remoteRtcData"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive D_REMOTE_RTC_DATA_KEY %@", payloadForLog(data));
    if (data.isEmpty()) return;
    // A first element that is not an object becomes an empty object, which the address test below
    // rejects.
    const QJsonObject dict = data.first().toObject();
    // The address comes before the emit check so that a payload meant for another name never
    // reaches it. When that check answers true, handling ends here.
    if (!addressedTo(dict, self->callerName)) return;
    if (self->emit_checkExitAndStoreEmitIsProcess(dict)) return;
    self->handleRTCData(dict);
  });
  socket->on(QStringLiteral("timeout"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive room Timeout");
    if (!data.isEmpty()) self->handleReceiveRoomTimeOut(data.first());
  });
  socket->on(QStringLiteral("remotePeerInfo"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive D_REMOTE_PEER_INFO %@", payloadForLog(data));
    // The whole array is passed on, and handleRemotePeerInfo takes its first element without
    // testing again, so this emptiness test is its precondition.
    if (!data.isEmpty()) self->handleRemotePeerInfo(data);
  });
  socket->on(QStringLiteral("msg"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive msg %@", payloadForLog(data));
    if (!data.isEmpty()) self->handleReceiveMsg(data.first());
  });
  socket->on(QStringLiteral("remoteMsg"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogInfo("socket io receive remote msg %@", payloadForLog(data));
    if (!data.isEmpty()) self->handleReceiveRemoteMsg(data.first());
  });
  socket->on(QStringLiteral("error"), [self](const QJsonArray& data, const socketio::SocketAckEmitter&) {
    if (!self) return;
    DLogWarn("socket IO receive error %@", payloadForLog(data));
    // An error whose first argument is not text is only logged; it neither ends the call nor
    // changes the host.
    if (data.isEmpty() || !data.first().isString()) return;
    // Only this exact text ends the call. Any other error text leaves it running and changes the
    // host instead.
    if (data.first().toString() == QLatin1String("Authentication error")) {
      self->handleReceiveRoomForceDisconnect(data.first());
    } else {
      // Later calls try the next signalling host; this one relies on reconnection.
      api::DomainConfig::instance().switchSignalingServerDomain(QString());
    }
  });
}

// The check timer starts even when there is no socket yet.
void DNMRRTCClient::socketIOConnect() {
  if (socket) socket->connect();
  startSocketIOCheckTimer();
}

// Both objects are kept after disconnecting, so socketIOReconnect can still use the same manager.
void DNMRRTCClient::socketIODisconnect() {
  if (socket) socket->disconnect();
  if (manager) manager->disconnect();
}

void DNMRRTCClient::socketIOReconnect() {
  DLogInfo("socket Reconnect");
  if (manager) manager->reconnect();
}

// A socket that is still connecting counts as not connected, and so does a missing one.
bool DNMRRTCClient::socketConnected() const {
  return socket && socket->status() == socketio::SocketIOStatus::Connected;
}

void DNMRRTCClient::getCurrentRoomInfo() {
  emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), QStringLiteral("currentRoomType")},
                                  {QStringLiteral("msg"), QStringLiteral("")}},
                      QStringLiteral("msg"), false, 1);
}

// Type 3 is also the number under which handleRemotePeerInfo passes an incoming hello to
// emit_handleHelloMsg. The message carries the current serial numbers of both directions, sent and
// received.
void DNMRRTCClient::sendHello() {
  emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), 3},
                                  {QStringLiteral("to"), remoteUserId},
                                  {QStringLiteral("msg"), QStringLiteral("Conected hello")},
                                  {QStringLiteral("sentId"), currentSendEmitSN},
                                  {QStringLiteral("receivedId"), currentReceiveEmitSN}},
                      QStringLiteral("remotePeerInfo"), false, 1);
}

void DNMRRTCClient::handleReceiveHangUP(const QJsonValue& data) {
  DLogInfo("%s %@", __func__, payloadForLog(data));
  // The end type depends on who acted first: 4 if userHanguped was already set when the event
  // came, otherwise 0.
  endCallByType(userHanguped ? 4 : 0);
}

// Ends the call with type 1, the same type that handleReceiveRemoteMsg uses when the room is
// closed.
void DNMRRTCClient::handleReceiveRoomForceDisconnect(const QJsonValue& data) {
  DLogInfo("%s %@", __func__, payloadForLog(data));
  endCallByType(1);
}

void DNMRRTCClient::handleReceiveRoomTimeOut(const QJsonValue& data) {
  DLogInfo("%s %@", __func__, payloadForLog(data));
  endCallByType(2);
}

// The event changes no state; its payload is already in the log from the handler.
void DNMRRTCClient::handleReceiveMsg(const QJsonValue&) {
  DLogInfo("%s", __func__);
}

void DNMRRTCClient::handleRemotePeerInfo(const QJsonArray& data) {
  const QJsonObject dict = data.first().toObject();
  if (!addressedTo(dict, callerName)) return;
  DLogInfo("%@", payloadForLog(dict));
  const QJsonValue type = dict.value(QStringLiteral("type"));
  // The emit check runs before the type is tested, so messages with a missing or unknown type pass
  // through it as well. A type sent as text is dropped.
  if (emit_checkExitAndStoreEmitIsProcess(dict) || !type.isDouble()) return;
  // toInt gives 0 for a number that is not whole, so a type of 2.5 lands in the default case.
  switch (type.toInt()) {
    case 1: {
      if (!acceptOfferSerialNumber(dict)) return;
      const QList<rtc::IceCandidate> candidates = candidatesFromJSON(dict.value(QStringLiteral("candidates")));
      if (!candidates.isEmpty()) removeIceCandidates(candidates);
      break;
    }
    case 2: {
      if (!acceptOfferSerialNumber(dict)) return;
      const QList<rtc::IceCandidate> candidates = candidatesFromJSON(dict.value(QStringLiteral("candidates")));
      if (!candidates.isEmpty()) addIceCandidates(candidates);
      // The acknowledgement is sent even if no candidate could be read from the message, but not
      // when the offer serial number was refused above. Type 1 sends none.
      handleSendAckMsg(dict, true);
      break;
    }
    case 3:
      emit_handleHelloMsg(dict);
      break;
    case 4:
      handleSubPeerData(dict);
      break;
    case 5:
      emit_handleGetMsg(dict);
      break;
    case 7:
      DLogInfo("RTC>>>Candidate Check (%@) [Ack]: %@", MiscUtil::ObjToString(dict.value(QStringLiteral("peerNum"))),
               MiscUtil::ObjToString(dict.value(QStringLiteral("candidateId"))));
      break;
    default:
      break;
  }
}

// Expects an object "data" with a numeric "code". Code 0 carries room state, code 2 says the room
// is closed, and other codes change nothing.
void DNMRRTCClient::handleReceiveRemoteMsg(const QJsonValue& payload) {
  DLogInfo("%s", __func__);
  DLogInfo("%@", payloadForLog(payload));
  const QJsonValue dataValue = payload.toObject().value(QStringLiteral("data"));
  if (!dataValue.isObject()) return;
  const QJsonObject data = dataValue.toObject();
  const QJsonValue code = data.value(QStringLiteral("code"));
  if (!code.isDouble()) return;
  if (code.toDouble() == 0) {
    const QJsonValue roomUUID = data.value(QStringLiteral("uuid"));
    // isSameUUID must stay last in this condition: it can end the call, so it may run only when
    // callDirect is 0 and the room names a non-empty uuid.
    if (callDirect == 0 && roomUUID.isString() && !roomUUID.toString().isEmpty() && !isSameUUID(roomUUID.toString())) {
      return;  // another device took the call: isSameUUID ended this one
    }
    // A flag that is absent leaves the stored state alone. One that is present but not a boolean
    // is read as false.
    if (data.contains(QStringLiteral("isCalleeJoinRoom"))) {
      setIsCalleeJoinRoom(data.value(QStringLiteral("isCalleeJoinRoom")).toBool());
    }
    if (data.contains(QStringLiteral("isCallerJoinRoom"))) {
      setIsCallerJoinRoom(data.value(QStringLiteral("isCallerJoinRoom")).toBool());
    }
    if (data.contains(QStringLiteral("isCalleeAcceptCall"))) {
      setIsCalleeAcceptCall(data.value(QStringLiteral("isCalleeAcceptCall")).toBool());
    }
    const QJsonValue closeTime = data.value(QStringLiteral("roomCloseTime"));
    // The time is in milliseconds since the epoch, UTC. If it is not a number or does not convert
    // to a 64-bit integer, the earlier roomCloseTime stays.
    if (const std::optional<qint64> ms = closeTime.isDouble() ? platform::checkedInt64(closeTime) : std::nullopt) {
      roomCloseTime = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    }
    if (data.value(QStringLiteral("callType")).isString()) {
      // "video" maps to 1 and any other text to 0.
      const int roomCallType = data.value(QStringLiteral("callType")).toString() == QLatin1String("video") ? 1 : 0;
      if (roomCallType != callType) {
        // The new type is stored before the delegate is called, so the delegate already sees it.
        // Repeating the same message finds no difference and does not notify again.
        callType = roomCallType;
        if (DNMRRTCClientDelegate* d = delegate()) d->appClientCallTypeCahngeFromRemote(this);
      }
    }
  } else if (code.toDouble() == 2) {
    DLogInfo("receive Remote Msg code:2 Room Close, forece disconnect call");
    endCallByType(1);
  }
}

}  // namespace calls
