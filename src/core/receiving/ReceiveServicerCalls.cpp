// DNMRIMMessageReceiveServicer, decodeSuccess_: conference-call notices of groups and the call
// histories that the service posts into one-to-one chats after a call. A call history either
// completes the call record that the call engine made for the same call or becomes that record.
#include <QJsonObject>
#include <QJsonValue>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/StringUtil.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Format.h"

namespace {

using foundation::kTypeConference;

constexpr int kFromDeviceOwnEcho = 4;
constexpr qint64 kNoLastMessage = -1;
constexpr int kStatusOwnShown = 2;
constexpr int kStatusPeerShown = 0;

// Call status by answer, hang-up and side.
constexpr int kCallAnswered = 4;
constexpr int kCallOwnUnanswered = 3;
constexpr int kCallPeerUnanswered = 2;
constexpr int kCallOwnHungUpByAccount = 0;
constexpr int kCallPeerDeclined = 1;

const QString kRoomId = QStringLiteral("roomId");
const QString kCallTime = QStringLiteral("callTime");
const QString kAccepted = QStringLiteral("isCalleeAcceptCall");
const QString kDuration = QStringLiteral("duration");
const QString kHangup = QStringLiteral("hangup");
const char* const kCallKeyFormat = "%@-%lld";

bool present(const QJsonObject& payload, const QString& key) {
  return !foundation::objectExistForKey(payload, key).isUndefined();
}

int callStatus(bool answered, const QString& hangup, bool ownCall, const QString& account) {
  if (answered) return kCallAnswered;
  if (!hangup.isEmpty() && hangup == account) return ownCall ? kCallOwnHungUpByAccount : kCallPeerDeclined;
  return ownCall ? kCallOwnUnanswered : kCallPeerUnanswered;
}

}  // namespace

QString DNMRIMMessageReceiveServicer::getTimeStringByDuration(int seconds) {
  return foundation::durationClockText(seconds);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleConferenceCallDeocdeSuccess(const RowPtr& row,
                                                                                   const QJsonObject& info,
                                                                                   database::Connection& db) {
  if (!row) return;
  if (info.isEmpty() || !present(info, conferenceattendance::kKey)) {
    deleteChat(row, db);
    return;
  }
  const auto chat = std::dynamic_pointer_cast<GroupChat>(row);
  if (!chat) return;
  const QString account = userName();
  const bool own = !chat->sender.isNull() && chat->sender == account;
  chat->setText(MiscUtil::dictionaryToString(info));
  chat->show = 1;
  chat->sendStatus = own ? kStatusOwnShown : kStatusPeerShown;
  chat->updateSendStatusAndTextAndShowWithDB(db);

  const GroupInfoPtr group = getGroupInfoFromCacheOrDB(chat->groupID(), db);
  // This device's own notice: the group already shows it.
  if (chat->fromDevice == kFromDeviceOwnEcho && own && group &&
      group->lastReceiveMessageId.value_or(kNoLastMessage) != kNoLastMessage) {
    return;
  }
  if (group) group->updateLastMessageID(chat, db);
  if (needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
  } else {
    MessageHooks::postMessageReadUpdate();
  }
  decodeSuccess_sendAckWithGlobalId(chat->global_id, chat->sender);

  const std::optional<qint64> attendance = foundation::integerExistForKey(info, conferenceattendance::kKey);
  if (attendance == conferenceattendance::kJoined && !own && chat->readCount.value_or(0) == 0 && group) {
    const auto note = receiving::media::notificationFor(*chat, group->getServerChatroomFormat(), kTypeConference,
                                                        chat->text(), account);
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  }
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleServerCallHistroydMessageDeocdeSuccess(
    const RowPtr& row, const QJsonObject& info, database::Connection& db) {
  if (!row) return;
  const auto chat = std::dynamic_pointer_cast<Chat>(row);
  if (!chat || info.isEmpty()) {
    deleteChat(row, db);
    return;
  }
  for (const QString& key : {kRoomId, kCallTime, kAccepted, kDuration, kHangup}) {
    if (!present(info, key)) {
      deleteChat(row, db);
      return;
    }
  }
  const QString account = userName();
  const bool ownCall = !chat->sender.isNull() && chat->sender == account;
  const QString roomId = foundation::stringExistForKey(info, kRoomId);
  const qint64 callTime = foundation::integerExistForKey(info, kCallTime).value_or(0);
  const bool answered = foundation::boolExistForKey(info, kAccepted);
  const qint64 durationMs = foundation::integerExistForKey(info, kDuration).value_or(0);
  QString hangup = foundation::stringExistForKey(info, kHangup);
  if (hangup.isNull()) hangup = QStringLiteral("");

  const QString callKey = platform::stringWithFormat(kCallKeyFormat, roomId, callTime);
  const int status = callStatus(answered, hangup, ownCall, account);
  const QString durationText = getTimeStringByDuration(static_cast<int>(durationMs / 1000));

  const ChatRoomPtr room = getChatroomFromCacheOrDB(chat->chatroomId, db);
  const ContactPtr contact = room ? room->ownContact : nullptr;
  if (!contact || !contact->isFriend || contact->isBlock) {
    deleteChat(row, db);
    return;
  }

  const auto fill = [&](Chat& record) {
    record.hashContentKey = callKey;
    record.setText(durationText);
    record.sendStatus = status;
    record.show = 1;
    record.hashID.reset();
    record.messageType = Chat::kTypeCall;
  };

  if (const ChatPtr existing = Chat::getCallHistory(callKey, db)) {
    fill(*existing);
    existing->server_time = chat->server_time;
    existing->time = chat->time;
    existing->send_time = chat->send_time;
    existing->global_id = chat->global_id;
    if (!existing->updateWithDB(db)) {
      // The carrier row stays stored, still encrypted, and the next retry of undecoded rows
      // applies it again.
      DLogWarn("call history %@ not updated; message %@ waits for a retry", existing->chatId().value_or(0),
               receiving::idArg(chat->global_id));
      return;
    }
    IMManager::instance().pushMessageNeedUpdateInQueue(existing);
    deleteChat(row, db);
    return;
  }

  fill(*chat);
  chat->updateMsgTypeAndTextAndShowAndSendStatusAndHashContentKeyWithDB(db);
  if (ownCall && chat->readCount.value_or(0) == 0) {
    chat->readCount = 1;
  } else if (!ownCall && chat->readCount.value_or(0) == 1 && answered) {
    chat->readCount = 0;
  }
  chat->updateReadCountWithDB(db);
  room->updateLastMessageID(chat, db);
  if (needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
  } else {
    MessageHooks::postMessageReadUpdate();
  }
  decodeSuccess_sendAckWithGlobalId(chat->global_id, chat->sender);
}
