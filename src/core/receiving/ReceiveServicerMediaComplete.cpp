// Finishing received photo, video and voice rows once their media part is in place: shown,
// final status, read check, last message, hand-over to the interface, desktop notification.
#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"

using namespace receiving::media;

namespace {

struct MediaKind {
  int messageType;
  int ownThreshold;  // an own row's status is raised when at most this
  int ownRaised;
  bool savesText;  // status, text and show; else status and show
};

constexpr MediaKind kPhoto{2, 2, 3, true};
constexpr MediaKind kVideo{6, 3, 4, true};
constexpr MediaKind kVoice{3, 1, 2, false};

void finish(DNMRIMMessageReceiveServicer& servicer, const MediaKind& kind,
            const DNMRIMMessageReceiveServicer::RowPtr& row, database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid() || row->messageType != kind.messageType) return;

  const bool groupRow = row->isGroup();
  GroupInfoPtr group;
  ChatRoomPtr room;
  QString ownName = servicer.userName();
  if (groupRow) {
    group = servicer.getGroupInfoFromCacheOrDB(row->chatroomId, db);
    if (!group) {
      DLogDebug(kGroupCloseLog);
      servicer.deleteChat(row, db);
      return;
    }
    ownName = ownNameInAnonymousGroup(servicer.userName(), group);
  } else {
    room = servicer.getChatroomFromCacheOrDB(row->chatroomId, db);
    if (!room) return;
  }
  const bool mine = !row->sender.isNull() && row->sender == ownName;

  row->show = 1;
  bool askedReadState = false;
  if (mine) {
    if (row->sendStatus.value_or(0) <= kind.ownThreshold) row->sendStatus = kind.ownRaised;
  } else {
    row->sendStatus = 0;
    if (record.noReadToDelete()) {
      row->readCount =
          readOnOtherDevice(servicer.userName(), *row, groupRow ? groupTopic(*row) : userTopic(*row)) ? 1 : 0;
      askedReadState = true;
    }
  }
  if (row->readCount.value_or(0) == 1 && (groupRow || askedReadState)) record.updateReadCount(db);

  if (kind.savesText) {
    record.updateSendStatusAndTextAndShow(db);
  } else {
    record.updateSendStatusAndShow(db);
  }
  if (group) {
    group->updateLastMessageID(record.group, db);
  } else {
    room->updateLastMessageID(record.chat, db);
  }

  if (servicer.needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
  } else {
    MessageHooks::postMessageReadUpdate();
  }

  if (!mine && row->readCount.value_or(0) == 0) {
    const QString roomKey = groupRow ? group->getServerChatroomFormat() : row->sender;
    const auto note = notificationFor(*row, roomKey, kind.messageType, QString(), servicer.userName());
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  }
}

}  // namespace

void DNMRIMMessageReceiveServicer::downloadSuccess_receiveThumbPhotDownloadCompleteChat(const RowPtr& row,
                                                                                        database::Connection& db) {
  finish(*this, kPhoto, row, db);
}

void DNMRIMMessageReceiveServicer::downloadSuccess_receiveVideoThumbPhotoDownloadCompleteChat(
    const RowPtr& row, database::Connection& db) {
  finish(*this, kVideo, row, db);
}

void DNMRIMMessageReceiveServicer::downloadSuccess_receiveVoiceDownloadCompleteChat(const RowPtr& row,
                                                                                    database::Connection& db) {
  finish(*this, kVoice, row, db);
}
