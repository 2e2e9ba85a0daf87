// Kanban notices (900 to 909): most stay as chat rows with the notice steps; an assignee notice
// and a shared kanban become entries of the notification list and leave no chat row.
#include <QJsonObject>
#include <QStringList>

#include "core/database/MessageHooks.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"

using namespace receiving::media;

namespace {

using foundation::kTypeKanbanDelegateSet;
using foundation::kTypeKanbanShared;

// The device code of the account's own web client, whose notices do not move the last message.
constexpr int kWebDeviceCode = 4;
// Stands in for an unset last message id, so an unset id and a stored -1 both count as a group
// without a last message.
constexpr qint64 kNoGroupLastMessage = -1;
const QString kDelegates = QStringLiteral("delegates");

// Shared path of the notices that stay as chat rows. The row is filled in memory, written, made
// the last message of its group or room, announced, handed on and then acknowledged. The later
// steps rely on the earlier ones: the last message and the notification both use the text and read
// state that prepareNotice sets.
void handleKanbanRow(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                     const QJsonObject& info, database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  const bool mine = prepareNotice(servicer, row, info);
  const bool ownWebNotice = row->fromDevice.value_or(0) == kWebDeviceCode && row->sender == servicer.userName();

  QString roomKey;
  if (row->isGroup()) {
    record.updateSendStatusAndTextAndShow(db);
    // prepareNotice can set the count to 1 when another device has already read the message. The
    // status write above is a separate call, so that value gets its own write; other counts are
    // not written here.
    if (row->readCount.value_or(0) == 1) record.updateReadCount(db);
    const GroupInfoPtr group = servicer.getGroupInfoFromCacheOrDB(row->chatroomId, db);
    // By now the row is stored; only the group's last message is left alone. With a last message
    // id of 57 the function stops here, while with an unset id or -1 the notice goes on to become
    // the last message.
    if (ownWebNotice && group && group->lastReceiveMessageId.value_or(kNoGroupLastMessage) != kNoGroupLastMessage)
      return;
    if (group) {
      group->updateLastMessageID(record.group, db);
      // The key is set only when the group was found. Left empty, it holds back the notification
      // further down.
      roomKey = group->getServerChatroomFormat();
    }
  } else {
    record.chat->hashID.reset();
    record.updateSendStatusAndTextAndShow(db);
    if (row->readCount.value_or(0) == 1) record.updateReadCount(db);
    const ChatRoomPtr room = servicer.getChatroomFromCacheOrDB(row->chatroomId, db);
    // Same rule as for groups, but a room is asked for its last message object instead of an id.
    if (ownWebNotice && room && room->lastMessage) return;
    if (room) {
      room->updateLastMessageID(record.chat, db);
      roomKey = row->sender;
    }
  }

  // Remembers whether a local notification was scheduled, because the in-app one below must follow
  // the same decision.
  bool notified = false;
  if (!mine && !roomKey.isEmpty()) {
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(
        notificationFor(*row, roomKey, row->messageType.value_or(0), row->text(), servicer.userName()), db);
    notified = true;
  }
  // With the interface active the boards reload before the row is queued. The other branch does
  // not go through handOver, since that would show the in-app notification even for the account's
  // own notices.
  if (servicer.needUIUpdate()) {
    reloadKanbanBoards(servicer.userName());
    handOver(servicer, row);
  } else {
    MessageHooks::postMessageReadUpdate();
    if (notified) servicer.showInAppNotification(row);
  }
  servicer.decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
}

// Copies what the notification list needs out of the row, so it has to run before the row is
// deleted.
receiving::NotificationListEntry listEntry(DNMRIMMessageReceiveServicer& servicer,
                                           const DNMRIMMessageReceiveServicer::RowPtr& row, int type,
                                           const QJsonObject& info) {
  receiving::NotificationListEntry entry;
  entry.type = type;
  entry.sender = row->sender;
  entry.globalId = row->global_id;
  // A one-to-one row gets group id 0, not an empty value, and so does a group row that has no
  // chatroom id.
  entry.groupId = row->isGroup() && row->chatroomId ? std::optional<qint64>(*row->chatroomId) : qint64(0);
  entry.time = row->server_time;
  entry.content = MiscUtil::dictionaryToString(info);
  entry.dbAccountName = servicer.userName();
  return entry;
}

}  // namespace

// The three handlers from here share one path; the row's own message type is what tells them apart
// in the notification.
void DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess(const RowPtr& row,
                                                                                  const QJsonObject& info,
                                                                                  database::Connection& db) {
  handleKanbanRow(*this, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleCardShareMessageDeocdeSuccess(const RowPtr& row,
                                                                                     const QJsonObject& info,
                                                                                     database::Connection& db) {
  handleKanbanRow(*this, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleMoveAllCardMessageDeocdeSuccess(const RowPtr& row,
                                                                                       const QJsonObject& info,
                                                                                       database::Connection& db) {
  handleKanbanRow(*this, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageSetDelegateDeocdeSuccess(const RowPtr& row,
                                                                                             const QJsonObject& info,
                                                                                             database::Connection& db) {
  if (!row) return;
  // A null sender never counts as the account itself, even if the account name is null too.
  const bool mine = !row->sender.isNull() && row->sender == userName();
  // An array of assignees is read elsewhere and names nobody here; pieces are compared untrimmed.
  const QJsonValue delegates = info.value(kDelegates);
  // Whole pieces are compared: "ann, bob" splits into "ann" and " bob", so account "ann" is found
  // and account "bob" is not.
  const QStringList names = delegates.isString() ? delegates.toString().split(QLatin1Char(',')) : QStringList();
  // The test for an empty account name matters because "ann,,bob" yields an empty piece, which
  // would otherwise match it.
  if (!mine && !userName().isEmpty() && names.contains(userName())) {
    receiving::ReceiveNotifications::createNotificaionMessage(listEntry(*this, row, kTypeKanbanDelegateSet, info), db);
  } else {
    DLogInfo("receive kanban delegate msg but no self");
  }
  // Runs whether or not an entry was made, and after it, because the entry takes its sender, id
  // and time from this row.
  deleteChat(row, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageShareDeocdeSuccess(const RowPtr& row,
                                                                                       const QJsonObject& info,
                                                                                       database::Connection& db) {
  if (!row) return;
  const bool mine = !row->sender.isNull() && row->sender == userName();
  // Kanbans shared in a group, or by the account itself, make no entry; their rows are still
  // deleted below.
  if (!mine && !row->isGroup()) {
    receiving::ReceiveNotifications::createNotificaionMessage(listEntry(*this, row, kTypeKanbanShared, info), db);
  }
  deleteChat(row, db);
}
