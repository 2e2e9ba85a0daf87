// What the socket servicer does with each pushed frame: message-box triggers and read receipts,
// user notifies, typing notices, announcements, kanban events, drafts and tunnelled replies.
#include <QJsonArray>
#include <QJsonDocument>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using engine::TextNumbers;

std::mutex registrationsMutex;
std::shared_ptr<engine::SocketCallSignals> callSignals;
engine::SocketSessionActions sessionActions;

std::shared_ptr<engine::SocketCallSignals> currentCallSignals() {
  std::lock_guard lock(registrationsMutex);
  return callSignals;
}

engine::SocketSessionActions currentSessionActions() {
  std::lock_guard lock(registrationsMutex);
  return sessionActions;
}

std::optional<qint64> integerOf(const QJsonValue& value) {
  return engine::checkedInt64(value, TextNumbers::Accept);
}

// The "time" of a receipt (milliseconds) plus 1, in seconds since 1970.
double readTimeOf(const QJsonObject& payload) {
  return static_cast<double>(integerOf(payload.value(QStringLiteral("time"))).value_or(0) + 1) / 1000.0;
}

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    const auto number = integerOf(value);
    return number ? QString::number(*number) : QString();
  }
  return {};
}

std::shared_ptr<engine::SocketReadReceipts> readReceiptsOf(const QString& account) {
  return std::dynamic_pointer_cast<engine::SocketReadReceipts>(
      DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account));
}

std::shared_ptr<engine::SocketRetainedMessages> retainedOf(const QString& account) {
  return std::dynamic_pointer_cast<engine::SocketRetainedMessages>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
}

void postMessageBoxTrigger(const QString& account) {
  platform::NotificationCenter::defaultCenter().post(foundation::kReceiveMessageBoxNotification, account);
}

// A message-box push names its topic: the check it starts asks for that topic's page beside it.
void postMessageBoxTrigger(const QString& account, const QString& topic) {
  if (!DNMRIMWebServicer::useNewGetMessage()) {
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      web->noteTriggeredTopic(topic);
  }
  postMessageBoxTrigger(account);
}

}  // namespace

void BVSocketServicer::setCallSignals(std::shared_ptr<engine::SocketCallSignals> signalsOfCalls) {
  std::lock_guard lock(registrationsMutex);
  callSignals = std::move(signalsOfCalls);
}

void BVSocketServicer::setSessionActions(engine::SocketSessionActions actions) {
  std::lock_guard lock(registrationsMutex);
  sessionActions = std::move(actions);
}

void BVSocketServicer::receiveMQTTMessagePayload(const QString& payload, const QString& topic) {
  const auto parse = [&payload](QJsonValue& into) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return false;
    into = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return true;
  };
  QJsonValue parsed;
  // Frames are logged by topic and kind only: their payloads are the user's.
  const auto logFrame = [&topic, &parsed] {
    const auto type = parsed.toObject().value(QStringLiteral("type"));
    DLogDebug("From MQTT %@ => %@", topic, type.isString() ? type.toString() : textOf(type));
  };
  const Frame frame{QJsonValue(), payload, topic};
  if (topic.startsWith(QLatin1String("user/")) && topic.endsWith(QLatin1String("/MessageBox"))) {
    if (!parse(parsed)) return;
    logFrame();
    receiveMessageBoxPreCheck({parsed, payload, topic});
  } else if (topic.startsWith(QLatin1String("chatroom/"))) {
    if (!parse(parsed)) return;
    logFrame();
    receiveChatroomPreCheck({parsed, payload, topic});
  } else if (topic.startsWith(QLatin1String("anonymous/"))) {
    if (!parse(parsed)) return;
    logFrame();
    receiveAnonymousChatroomPreCheck({parsed, payload, topic});
  } else if (topic == QLatin1String("ws/user/topic")) {
    if (!parse(parsed)) return;
    logFrame();
    recieveUserNotify(parsed.toObject());
  } else if (topic == QLatin1String("/announcement")) {
    if (!parse(parsed)) return;
    logFrame();
    receiveAnnouncement(parsed.toObject());
  } else if (topic == QLatin1String("ws/user/typing")) {
    if (!parse(parsed)) return;
    logFrame();
    receiveTypingNotice(parsed.toObject());
  } else if (topic == QLatin1String("/kanban")) {
    if (!parse(parsed)) return;
    logFrame();
    if (!parsed.isObject()) return;
    const QVariantMap event = parsed.toObject().toVariantMap();
    platform::DispatchQueue::main()->async([event] {
      platform::NotificationCenter::defaultCenter().post(foundation::kKanbanWebSocketNotification, event);
    });
  } else if (topic == QLatin1String("/user/draft")) {
    if (!parse(parsed)) return;
    logFrame();
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(userName()))
      web->draft_handleDraftWSEvent(parsed);
  } else if (topic == QLatin1String("proxy-data")) {
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
    if (document.isObject()) receiveProxyData(document.object());
  }
}

void BVSocketServicer::receiveProxyData(const QJsonObject& frame) {
  std::weak_ptr<BVSocketServicer> weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak, frame] {
    const auto self = weak.lock();
    if (!self) return;
    DLogDebug("From MQTT %@ => %@", QStringLiteral("proxy-data"), frame.value(QStringLiteral("requestId")).toString());
    self->handleProxyData(frame);
  });
}

void BVSocketServicer::receiveMessageBoxPreCheck(const Frame& frame) {
  const QJsonObject payload = frame.payload.toObject();
  if (integerOf(payload.value(QStringLiteral("type"))) != 11) {
    DLogInfo("Trigger message api get -- topic: %@", frame.topic);
    postMessageBoxTrigger(userName(), frame.topic);
    return;
  }
  const double readTime = readTimeOf(payload);
  const QString reader = textOf(payload.value(QStringLiteral("user_id")));
  const auto receipts = readReceiptsOf(userName());
  if (reader == userName()) {
    const QString uuid = payload.value(QStringLiteral("uuid")).toString();
    if (uuid == AccountPreferenceManager::instance().getUUIDByAccountName(userName())) return;  // this very device
    if (receipts)
      receipts->processMessage_syncReadCountByTime(readTime, textOf(payload.value(QStringLiteral("receiver"))), true);
    return;
  }
  if (receipts) receipts->processMessage_processRceiveReadTime(readTime, reader);
}

void BVSocketServicer::receiveChatroomPreCheck(const Frame& frame) {
  receiveGroupPreCheck(frame);
}

void BVSocketServicer::receiveAnonymousChatroomPreCheck(const Frame& frame) {
  receiveGroupPreCheck(frame);
}

void BVSocketServicer::receiveGroupPreCheck(const Frame& frame) {
  const QStringList parts = frame.topic.split(QLatin1Char('/'));
  if (parts.size() < 3 || parts[2] != QLatin1String("MessageBox")) return;
  const QJsonObject payload = frame.payload.toObject();
  if (integerOf(payload.value(QStringLiteral("type"))) != 11) {
    DLogInfo("Trigger message api get -- MessageBox -- topic: %@", frame.topic);
    postMessageBoxTrigger(userName(), frame.topic);
    return;
  }
  bool ok = false;
  const qint64 groupId = parts[1].toLongLong(&ok);
  if (!ok) return;
  const QString sender = textOf(payload.value(QStringLiteral("user_id")));
  const auto group = GroupInfo::readByGroupID(groupId);
  const QString ownName = group && !group->anonymous_name.isEmpty() ? group->anonymous_name : userName();
  const double readTime = readTimeOf(payload);
  const auto receipts = readReceiptsOf(userName());
  if (sender != ownName) {
    if (!receipts) return;
    receipts->processGroupMessage_processRceiveReadTime(readTime, sender, groupId);
    receipts->processGroupMessage_processBurnMsgRceiveReadTime(readTime, groupId, ownName);
    return;
  }
  const QString uuid = payload.value(QStringLiteral("uuid")).toString();
  if (uuid == AccountPreferenceManager::instance().getUUIDByAccountName(userName())) return;
  if (receipts) receipts->processGroupMessage_syncReadCountByTime(readTime, groupId, true, ownName);
}

bool BVSocketServicer::isThisDevice(const QJsonObject& notify) const {
  const QString deviceId = textOf(notify.value(QStringLiteral("deviceId")));
  if (deviceId.isEmpty()) return false;
  const auto actions = currentSessionActions();
  return actions.getWebLoginDeviceId && deviceId == actions.getWebLoginDeviceId();
}

void BVSocketServicer::recieveUserNotify(const QJsonObject& notify) {
  const auto type = integerOf(notify.value(QStringLiteral("type")));
  const auto actions = currentSessionActions();
  switch (type.value_or(0)) {
    case 5: {
      const auto calls = currentCallSignals();
      if (!calls) {
        DLogInfo("incoming call announced; no call service to take it");
        return;
      }
      const QJsonObject payload = notify.value(QStringLiteral("payload")).toObject();
      if (integerOf(payload.value(QStringLiteral("version"))) == 2) {
        calls->bvCallIncomingCallFromPushWithDict(notify);
        return;
      }
      std::weak_ptr<engine::SocketCallSignals> weakCalls = calls;
      calls->getIncomingCallWithUserId(userName(), LoginManager::instance().token(),
                                       [weakCalls](qint64 code, const QString& msg, const QVariant& reply) {
                                         const auto handler = weakCalls.lock();
                                         if (code == 1 && handler) {
                                           handler->handleSingnalInviteResponse(reply);
                                         } else if (!msg.isEmpty()) {
                                           DLogWarn("getIncomingCallWithUserId code error %d msg:%@", code, msg);
                                         } else {
                                           DLogWarn("Signaling Get Incoming code error %d", code);
                                         }
                                       });
      return;
    }
    case 6:
      if (const auto retained = retainedOf(userName())) retained->remoteControl_getPersonalRemoteControl();
      return;
    case 11:
      DLogInfo("Desktop device: device clear");
      if (!isThisDevice(notify)) return;
      if (actions.serverLogout) actions.serverLogout(userName());
      if (actions.brokenLinkAccount) actions.brokenLinkAccount(userName(), true);
      return;
    case 12:
      DLogInfo("Desktop device: device logout");
      if (!isThisDevice(notify)) return;
      if (actions.serverLogout) actions.serverLogout(LoginManager::instance().loginAccountName());
      return;
    case 13:
      DLogInfo("Desktop device: permission update");
      isThisDevice(notify);
      return;
    case 400:
      return;
    default:
      postMessageBoxTrigger(userName());
  }
}

void BVSocketServicer::receiveTypingNotice(const QJsonObject& notice) {
  const QJsonValue from = notice.value(QStringLiteral("from"));
  const QJsonValue target = notice.value(QStringLiteral("target"));
  if (from.isUndefined() || from.isNull() || target.isUndefined() || target.isNull()) return;
  const QString type = notice.value(QStringLiteral("type")).toString();
  auto& center = platform::NotificationCenter::defaultCenter();
  if (type == QLatin1String("user")) {
    if (integerOf(target) != user_id()) return;
    const auto contact = Contact::readByUserID(integerOf(from));
    if (!contact) return;
    center.post(foundation::kUserTypingNotification, QVariant(),
                QVariantMap{{QStringLiteral("userName"), QVariant(contact->accountName)}});
  } else if (type == QLatin1String("chatroom") || type == QLatin1String("anonymous")) {
    if (integerOf(from) == LoginManager::instance().user_id()) return;
    center.post(foundation::kGroupTypingNotification, QVariant(),
                {{QStringLiteral("groupID"), target.toVariant()}, {QStringLiteral("K_USER_ID"), from.toVariant()}});
  }
}

void BVSocketServicer::receiveAnnouncement(const QJsonObject& announcement) {
  if (announcement.value(QStringLiteral("type")).toString() != QLatin1String("anonymous")) return;
  const QJsonValue target = announcement.value(QStringLiteral("target"));
  if (!target.isDouble()) return;
  const QJsonObject payload = announcement.value(QStringLiteral("payload")).toObject();
  if (integerOf(payload.value(QStringLiteral("remoteControlType"))) != 97) return;
  const auto group = GroupInfo::readByGroupID(integerOf(target));
  const auto retained = retainedOf(userName());
  if (group && retained) retained->getChatRoomMemberListAndUpdateByObject(group);
}
