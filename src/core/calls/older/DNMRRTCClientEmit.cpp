// The older engine's reliable emit: every payload gets the device record and peer number, the
// acknowledged kind a serial id and a place among the last 50 kept for resending; received ids
// are filtered once seen, and gaps and hellos ask for or resend what the other side missed.
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/JsonText.h"
#include "core/foundation/Log.h"
#include "core/socketio/SocketIOClient.h"

namespace calls {

namespace {

constexpr int kSendBufferSize = 50;
const QString kSendDictKey = QStringLiteral("sendDict");
const QString kEventKey = QStringLiteral("key");
const QString kToKey = QStringLiteral("to");
const QString kIdKey = QStringLiteral("id");
const QString kTypeKey = QStringLiteral("type");
const QString kPeerInfoEvent = QStringLiteral("remotePeerInfo");

std::mutex& tapMutex() {
  static std::mutex mutex;
  return mutex;
}

DNMRRTCClient::EmitTap& storedTap() {
  static DNMRRTCClient::EmitTap tap;
  return tap;
}

DNMRRTCClient::EmitTap currentTap() {
  std::lock_guard lock(tapMutex());
  return storedTap();
}

bool isCandidateKind(const QString& key, const QJsonObject& payload) {
  if (key == QLatin1String("candidate")) return true;
  if (key != kPeerInfoEvent) return false;
  const int type = payload.value(kTypeKey).toInt();
  if (type == 2) return true;
  if (type != 4) return false;
  const QJsonValue realType = payload.value(QStringLiteral("realType"));
  return (realType.isString() && realType.toString() == QLatin1String("candidate")) ||
         (realType.isDouble() && realType.toInt() == 2);
}

QJsonValue withoutIcePasswords(const QJsonValue& value) {
  if (value.isArray()) {
    QJsonArray list;
    for (const QJsonValue& item : value.toArray()) list.append(withoutIcePasswords(item));
    return list;
  }
  if (!value.isObject()) return value;
  QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == QLatin1String("sdp") && it.value().isString()) {
      it.value() = rtc::sdpForLog(it.value().toString());
    } else if (it.value().isObject() || it.value().isArray()) {
      it.value() = withoutIcePasswords(it.value());
    }
  }
  return object;
}

}  // namespace

void DNMRRTCClient::setEmitTapForTesting(EmitTap tap) {
  std::lock_guard lock(tapMutex());
  storedTap() = std::move(tap);
}

QString DNMRRTCClient::payloadForLog(const QJsonValue& payload) {
  const QString text = foundation::jsonText(withoutIcePasswords(payload));
  return text.isNull() ? QStringLiteral("(unwritable)") : text;
}

QJsonObject DNMRRTCClient::deviceInfo() const {
  return {{QStringLiteral("device"), QStringLiteral("ios")},
          {QStringLiteral("uuid"), uuid},
          {QStringLiteral("client_ver"), DetectUtil::appVersion()},
          {QStringLiteral("userName"), callerName}};
}

void DNMRRTCClient::emit_emitToSockerIO(const QJsonValue& payload, const QString& key, bool needAck, int peerNum) {
  std::lock_guard lock(emitLock);
  const EmitTap tap = currentTap();
  if (!socket && !tap) {
    DLogError("%s error, socket nil", __func__);
    return;
  }
  DLogInfo("socketIO emit %@ key %@", payloadForLog(payload), key);
  if (!payload.isObject()) return;
  QJsonObject dict = payload.toObject();
  dict.insert(QStringLiteral("device_info"), deviceInfo());
  dict.insert(QStringLiteral("peerNum"), peerNum);
  if (needAck) {
    ++currentSendEmitSN;
    if (isCandidateKind(key, dict)) DLogInfo("RTC>>>Candidate Check (%@) [Send]: %d", peerNum, currentSendEmitSN);
    dict.insert(kIdKey, currentSendEmitSN);
    const QString idText = QString::number(currentSendEmitSN);
    emitSendDicts.insert(idText, QJsonObject{{kSendDictKey, dict}, {kEventKey, key}});
    emitSendSNArray.append(idText);
    while (emitSendSNArray.size() > kSendBufferSize) emitSendDicts.remove(emitSendSNArray.takeFirst());
  }
  if (tap) tap(this, key, dict);
  if (socket) socket->emitEvent(key, QJsonArray{dict});
}

bool DNMRRTCClient::emit_checkExitAndStoreEmitIsProcess(const QJsonObject& dict) {
  std::lock_guard lock(checkExistLock);
  const QJsonValue to = dict.value(kToKey);
  if (!to.isString() || to.toString() != callerName) return false;
  const QJsonValue idValue = dict.value(kIdKey);
  // Only numbered payloads count; another kind of "id" is processed unfiltered.
  if (!idValue.isDouble()) return false;
  const int id = idValue.toInt();
  const QString idText = QString::number(id);
  if (emitAckDicts.contains(idText)) return true;
  emitAckDicts.insert(idText, id);
  if (id > currentReceiveEmitSN) {
    if (currentReceiveEmitSN >= 1 && id - currentReceiveEmitSN >= 2) emit_getMessage(currentReceiveEmitSN + 1, id - 1);
    currentReceiveEmitSN = id;
  }
  return false;
}

void DNMRRTCClient::emit_getMessage(int from, int to) {
  if (from <= 0 || to < from) return;
  QJsonObject request{{kTypeKey, 5}, {kToKey, remoteUserId}, {QStringLiteral("receivedId"), from}};
  if (to != from) request.insert(QStringLiteral("untilId"), to);
  emit_emitToSockerIO(request, kPeerInfoEvent, false, 1);
}

void DNMRRTCClient::emit_handleGetMsg(const QJsonObject& dict) {
  const QJsonValue received = dict.value(QStringLiteral("receivedId"));
  if (!received.isDouble()) return;
  const QJsonValue until = dict.value(QStringLiteral("untilId"));
  int last = 0;
  if (until.isDouble()) {
    last = until.toInt();
  } else {
    std::lock_guard lock(emitLock);
    last = currentSendEmitSN;
  }
  doResendMessage(received.toInt(), last);
}

void DNMRRTCClient::emit_handleHelloMsg(const QJsonObject& dict) {
  // Engines of this kind carry the sender's record in the envelope ("device_info"); taking
  // only "deviceInfo" would leave every hello between them without effect.
  QJsonValue info = dict.value(QStringLiteral("deviceInfo"));
  if (!info.isObject()) info = dict.value(QStringLiteral("device_info"));
  if (!info.isObject() || info.toObject().value(QStringLiteral("userName")).toString() != remoteUserId) return;
  const int sentId = dict.value(QStringLiteral("sentId")).toInt();
  const int receivedId = dict.value(QStringLiteral("receivedId")).toInt();
  int highestReceived = 0;
  {
    std::lock_guard lock(checkExistLock);
    highestReceived = currentReceiveEmitSN;
  }
  if (sentId > 0 && sentId > highestReceived) emit_getMessage(highestReceived + 1, sentId);
  int lastSent = 0;
  {
    std::lock_guard lock(emitLock);
    lastSent = currentSendEmitSN;
  }
  if (receivedId > 0 && receivedId < lastSent) doResendMessage(receivedId, lastSent);
}

void DNMRRTCClient::doResendMessage(int from, int to) {
  if (from < 1) return;
  QList<QJsonObject> entries;
  {
    std::lock_guard lock(emitLock);
    // The buffer is in id order; walking it (not the asked range) keeps a wide range cheap.
    for (const QString& idText : std::as_const(emitSendSNArray)) {
      const int id = idText.toInt();
      if (id < from || id > to) continue;
      const auto it = emitSendDicts.constFind(idText);
      if (it != emitSendDicts.constEnd()) entries.append(*it);
    }
  }
  for (const QJsonObject& entry : entries) {
    emit_emitToSockerIO(entry.value(kSendDictKey), entry.value(kEventKey).toString(), false, 1);
  }
}

}  // namespace calls
